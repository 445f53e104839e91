#!/usr/bin/env bash
# The layer check passes on the source tree and fails, naming the line, on a
# copy of it with an upward include planted in a lower folder.
set -euo pipefail
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/src" "$tmp/src"

"$root/tools/check-layers" "$tmp/src" >"$tmp/clean.out" || { echo "check fails on the tree itself:"; cat "$tmp/clean.out"; exit 1; }

expect_failure() {  # file, planted line
  local file=$1 line=$2
  mkdir -p "$(dirname "$tmp/src/$file")"
  touch "$tmp/src/$file"
  cp "$tmp/src/$file" "$tmp/saved"
  printf '%s\n' "$line" >>"$tmp/src/$file"
  if "$root/tools/check-layers" "$tmp/src" >"$tmp/out"; then
    echo "not refused: $line in $file"; exit 1
  fi
  grep -qF "$file:" "$tmp/out" || { echo "refusal does not name $file:"; cat "$tmp/out"; exit 1; }
  grep -qF "$line" "$tmp/out" || { echo "refusal does not show the include:"; cat "$tmp/out"; exit 1; }
  cp "$tmp/saved" "$tmp/src/$file"
}

expect_failure link/Connection.cpp '#include "window/InstrumentWindow.h"'
expect_failure strings/StringTable.cpp '#include "core/Global.h"'
expect_failure core/Global.h '#include "model/Models.h"'
# Folders of one level do not include each other.
expect_failure display/Plot.cpp '#include "files/Database.h"'
# The FFT window draws on the plot canvas; the plots do not reach up to it.
expect_failure display/Plot.cpp '#include "fft/Transform.h"'
echo ok
