#!/usr/bin/env bash
# The layer check passes on the source tree and fails, naming the line, on a
# copy of it with an upward include planted in a lower folder, room or floor.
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

expect_pass() {  # file, planted line
  local file=$1 line=$2
  cp "$tmp/src/$file" "$tmp/saved"
  printf '%s\n' "$line" >>"$tmp/src/$file"
  "$root/tools/check-layers" "$tmp/src" >"$tmp/out" || { echo "refused: $line in $file"; cat "$tmp/out"; exit 1; }
  cp "$tmp/saved" "$tmp/src/$file"
}

# A file of display/ outside its rooms is refused by name.
echo "// loose" >"$tmp/src/display/Loose.cpp"
if "$root/tools/check-layers" "$tmp/src" >"$tmp/out"; then echo "not refused: display/Loose.cpp"; exit 1; fi
grep -qF "display/Loose.cpp" "$tmp/out" || { echo "refusal does not name display/Loose.cpp:"; cat "$tmp/out"; exit 1; }
rm "$tmp/src/display/Loose.cpp"

expect_failure link/Connection.cpp '#include "window/InstrumentWindow.h"'
expect_failure strings/StringTable.cpp '#include "core/Global.h"'
expect_failure core/Global.h '#include "model/Models.h"'
# Folders of one level do not include each other.
expect_failure display/plot/Plot.cpp '#include "files/Database.h"'
# The FFT window draws on the plot canvas; the plots do not reach up to it.
expect_failure display/plot/Plot.cpp '#include "fft/Transform.h"'
# Inside display/, each room includes only the rooms below it: the canvas
# knows no plot, the column road no overview, and no room the plot.
expect_failure display/canvas/Canvas.cpp '#include "display/plot/PlotHost.h"'
expect_failure display/columns/Reduction.cpp '#include "display/overview/OverviewText.h"'
expect_failure display/overview/OverviewText.cpp '#include "display/plot/PlotFrame.h"'
expect_failure display/columns/Reduction.cpp '#include "display/Canvas.h"'
# Inside window/, a file includes only files of the floors below its own
# (src/README.md: PartWindow and ShadedButton on floor 1, ConnectionPanel on
# 2, WindowLink and WindowFiles on 3, WindowActions on 4, AutoRead on 5, the
# window itself on 7); a .cpp file stands on its header's floor.
expect_failure window/WindowLink.cpp '#include "window/InstrumentWindow.h"'
expect_failure window/WindowLink.h '#include "window/InstrumentWindow.h"'
expect_failure window/ConnectionPanel.h '#include "window/WindowActions.h"'
expect_failure window/ConnectionPanel.cpp '#include "window/WindowLink.h"  // the link.h'
expect_failure window/WindowLink.cpp '#include "window/WindowFiles.h"'
expect_failure window/PartWindow.h '#include "window/ShadedButton.h"'
expect_pass window/AutoRead.cpp '#include "window/WindowLink.h"'
# Every spelling the compiler takes is checked: a name beside the including
# file, a path through its folder's parent, and the angle form.
expect_failure window/WindowLink.cpp '#include "InstrumentWindow.h"'
expect_failure window/ConnectionPanel.h '#include "../window/WindowActions.h"'
expect_failure window/WindowLink.cpp '#include <window/InstrumentWindow.h>'
expect_failure link/Connection.cpp '#include <window/InstrumentWindow.h>'
expect_failure core/Global.h '#include "../settings/SettingsRecord.h"'
expect_failure display/canvas/Canvas.cpp '#include "../plot/PlotHost.h"'
expect_failure display/columns/Reduction.cpp '#include <display/overview/OverviewText.h>'
expect_pass window/AutoRead.cpp '#include "WindowLink.h"'
expect_pass window/AutoRead.cpp '#include <window/WindowLink.h>'
expect_pass display/plot/PlotHost.cpp '#include "../canvas/Canvas.h"'
expect_pass link/Connection.cpp '#include <QString>'
expect_pass link/Connection.cpp '#include <sys/stat.h>'
expect_pass window/WindowActions.h '#include "window/ConnectionPanel.h"'
expect_pass window/InstrumentWindow.cpp '#include "window/AutoRead.h"'

# A file of window/ that the map does not name is refused by name, and
# passes once the map gives it a floor.
echo '#include "window/PartWindow.h"' >"$tmp/src/window/Loose.cpp"
if "$root/tools/check-layers" "$tmp/src" >"$tmp/out"; then echo "not refused: window/Loose.cpp"; exit 1; fi
grep -qF "window/Loose.cpp" "$tmp/out" || { echo "refusal does not name window/Loose.cpp:"; cat "$tmp/out"; exit 1; }
sed -i 's/^| 2 | /| 2 | `Loose`, /' "$tmp/src/README.md"
"$root/tools/check-layers" "$tmp/src" >"$tmp/out" || { echo "refused with its floor in the map:"; cat "$tmp/out"; exit 1; }
expect_failure window/Loose.cpp '#include "window/WindowLink.h"'
rm "$tmp/src/window/Loose.cpp"
echo ok
