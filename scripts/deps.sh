#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/deps.sh [run|test]   ("test" adds what only the test suites need)
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libpugixml-dev
          libsqlite3-dev libpq-dev libxlsxwriter-dev libsodium-dev fonts-noto-cjk
          libcpp-httplib-dev libssl-dev)
if [ "${1:-run}" = test ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth postgresql unzip
              poppler-utils)
    # The fuzz tree (scripts/fuzz.sh): clang, and the runtime that holds libFuzzer and the
    # sanitizers for clang (only recommended by clang-14, so named here).
    packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
