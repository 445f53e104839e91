#!/usr/bin/env bash
# cmake --install puts the program and its first-start marker into one
# program folder and links <prefix>/bin/trevio to the program, puts the
# simulator into <prefix>/bin, and the test D2XX library only when its
# component is asked for: into the program folder, on no library path. The
# installed program, started through its link, finds its marker, loads the
# test library with its configured devices and runs.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >"$tmp/install.out" || { cat "$tmp/install.out"; fail "install"; }

[ -L "$prefix/bin/trevio" ] || fail "no link $prefix/bin/trevio"
case $(readlink "$prefix/bin/trevio") in /*) fail "the link is absolute: $(readlink "$prefix/bin/trevio")";; esac
program=$(readlink -f "$prefix/bin/trevio")
[ -x "$program" ] || fail "the link does not reach the program"
folder=$(dirname "$program")
case $folder in "$prefix"/*) ;; *) fail "program folder $folder outside the prefix";; esac
[ -f "$folder/trevio.dat" ] || fail "no first-start marker beside the program in $folder"
[ -x "$prefix/bin/trevio-sim" ] || fail "no simulator in $prefix/bin"
# The help is read whole before it is searched: grep -q would end the pipe
# early and, under pipefail, fail the check on the simulator's broken pipe.
sim_help=$("$prefix/bin/trevio-sim" --help) || fail "the installed simulator does not run"
grep -q "QVDarvo" <<<"$sim_help" || fail "the installed simulator does not list its models"
if find "$prefix" -name 'libQVD2XX.so*' | grep -q .; then fail "test D2XX library installed unasked"; fi

cmake --install "$build" --prefix "$prefix" --component TestDriver >"$tmp/driver.out" ||
  { cat "$tmp/driver.out"; fail "install of the TestDriver component"; }
[ -f "$folder/libQVD2XX.so" ] || fail "no test D2XX library in the program folder"
others=$(find "$prefix" -name 'libQVD2XX.so*' ! -path "$folder/libQVD2XX.so")
[ -z "$others" ] || fail "test D2XX library also at $others"
[ "$folder" != "$prefix/lib" ] && [ "$folder" != "$prefix/lib64" ] || fail "program folder is a library folder"

# Started through its link in a fresh user environment, the program takes
# its instance lock, which it does only once it has found its marker and
# loaded the test D2XX library in its folder, here with a device of a model
# with logic channels as the README's example line gives it.
mkdir -m 700 "$tmp/run" "$tmp/home"
printf 'QVFosca;FS000001;Bench A\n' >"$tmp/devices.txt"
HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
  TREVIO_D2XX_CONFIG=$tmp/devices.txt QT_QPA_PLATFORM=offscreen "$prefix/bin/trevio" >"$tmp/program.out" 2>&1 &
program_pid=$!
for _ in $(seq 1 600); do
  [ -e "$tmp/run/trevio.lock" ] && exit 0
  kill -0 "$program_pid" 2>/dev/null || { cat "$tmp/program.out"; fail "the installed program ended"; }
  sleep 0.1
done
cat "$tmp/program.out"
fail "the installed program did not start"
