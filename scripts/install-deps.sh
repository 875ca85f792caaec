#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when missing.
set -euo pipefail

# With arguments: those packages instead of the build's.
packages=(
    build-essential cmake clang-format
    qtbase5-dev qtscript5-dev libqt5svg5-dev
    libstemmer-dev libcld2-dev python3 python3-unidecode
    libgtest-dev libbenchmark-dev libexpat1-dev acl xvfb x11-utils
    fonts-dejavu-core
)

[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
