#!/usr/bin/env bash
# Configures and builds Quillwright in build/, which leaves a runnable application folder in
# build/app (the executable, its databases, templates, reports, sound and help).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
