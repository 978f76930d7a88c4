#!/usr/bin/env bash
# From a fresh clone: installs what is needed, builds, and runs the demo game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -x "$root/build/kavra-player" ] && [ -d "$root/build/demo-app" ]; then
  exec "$root/build/kavra-player" "$root/build/demo-app" "$@"
fi
echo "demo: the player is not built yet" >&2
exit 1
