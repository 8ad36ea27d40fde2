#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are skipped, so repeated runs are quick.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config make
  # native libraries
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libbrotli-dev zlib1g-dev libicu-dev
  libzip-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  # the asset:// media source that WebKit's web processes load; H.264 playback in <video>
  libgstreamer1.0-dev gstreamer1.0-libav
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  ffmpeg xvfb xauth openbox webkit2gtk-driver x11-utils xclip minisign zip unzip
  # the end-to-end file drag drives the pointer through XTest
  libxtst-dev
  # the end-to-end shell operations: an X11 system tray, and clicks into GTK's pop-up menus
  trayer xdotool
  # The page's text: Chinese, the symbols (arrows, shapes, the gear, the bolt) and the emoji of its
  # texts and badges (🔋, 📊, ⏸); without these fonts they draw as empty boxes. ui/app/pageGlyphs.test.ts
  # checks every character the page's texts hold against these packages' fonts.
  fonts-wqy-microhei fonts-dejavu-core fonts-noto-color-emoji
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "[install-deps] installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
