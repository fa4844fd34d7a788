#!/bin/sh
# Sets up, builds and starts Pellox. Its clips live in the user's data
# directory, never in the build tree.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELLOX_TESTS=OFF -DPELLOX_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target pellox
# A clip file that an earlier version kept beside the program in the build
# tree moves to the data directory (unless one is there already), so that
# deleting the build directory deletes no clips.
case "${XDG_DATA_HOME:-}" in
  /*) data="$XDG_DATA_HOME/pellox" ;;
  *) data="$HOME/.local/share/pellox" ;;
esac
old=$(find build/app -maxdepth 1 -iname varnoth.man 2>/dev/null | head -n 1)
if [ -n "$old" ] && ! find "$data" -maxdepth 1 -iname varnoth.man 2>/dev/null | grep -q .; then
  mkdir -p "$data"
  mv "$old" "$data/Varnoth.Man"
  echo "run.sh: the clips in $old moved to $data/Varnoth.Man"
fi
exec build/app/pellox "$@"
