#!/usr/bin/env bash
# From a fresh clone: installs what is needed, builds, and runs the demo game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# Without arguments the demo runs ten seconds of real time; any player options replace that.
if [ $# -eq 0 ]; then set -- --seconds 10; fi
if [ -x "$root/build/kavra-player" ] && [ -d "$root/build/demo-app" ]; then
  exec "$root/build/kavra-player" "$root/build/demo-app" "$@"
fi
echo "demo: the player is not built yet" >&2
exit 1
