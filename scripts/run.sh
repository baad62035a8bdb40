#!/usr/bin/env bash
# Builds the product and starts the reference host. Installs missing Debian packages first.
# Extra arguments go to the host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
scripts/build.sh build -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Run it under a virtual display with:"
    echo "    xvfb-run -a scripts/run.sh"
    echo "or without any display (nothing to look at) with:"
    echo "    QT_QPA_PLATFORM=offscreen scripts/run.sh"
    exit 1
fi
exec build/bin/qzhost "$@"
