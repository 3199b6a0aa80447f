#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. The tests run their windows offscreen; the
# few that need a real display and keyboard focus get a virtual X server.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
bash "$here/build.sh"
cd "$here/../build"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel "$jobs"
