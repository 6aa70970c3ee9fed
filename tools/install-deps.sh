#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Corvane,
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    libcurl4-openssl-dev nlohmann-json3-dev libsimdjson-dev libcpp-httplib-dev libbenchmark-dev zlib1g-dev
    g++-mingw-w64-x86-64
    clang-14 libclang-rt-14-dev curl
    bootstrap-icons fonts-inter desktop-file-utils
    openssl dbus dbus-daemon
)
# Extra packages asked for by name on the command line (e.g. the test run's).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
