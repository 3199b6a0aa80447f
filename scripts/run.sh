#!/usr/bin/env bash
# Installs what is needed, builds, prepares build/app and starts Quillwright.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
bash "$here/build.sh"
exec "$here/../build/app/quillwright"
