#!/usr/bin/env bash
# Installs the Debian packages Steplog builds, runs and tests with. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libdeflate-dev libfmt-dev libicu-dev libutf8proc-dev
  libcurl4-openssl-dev libssl-dev libexpat1-dev rclone
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libopencv-dev libjpeg-dev libpng-dev libfreetype-dev libv4l-dev
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf fonts-noto-core
  fonts-cabin fonts-karla
  libfontconfig-dev fonts-noto-cjk fonts-symbola
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev clang-14 libclang-rt-14-dev clang-format-14
  tesseract-ocr xvfb xauth xdotool imagemagick
  dpkg-dev file desktop-file-utils appstream lintian
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
