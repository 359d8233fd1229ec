#!/usr/bin/env bash
# Installs every Debian package VEMI needs to build, run and test.
# Idempotent: asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n
  qt6-webengine-dev
  libdcmtk-dev dcmtk libopenjp2-7-dev libopenjp2-tools libssl-dev
  libboost-dev libboost-date-time-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libsdl2-dev
  libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgdcm-tools
  xvfb xauth xdotool xclip imagemagick python3-pydicom tesseract-ocr tesseract-ocr-eng poppler-utils
  xorriso ffmpeg openbox
  fonts-dejavu-core fonts-ipafont-gothic
  locales libx11-dev libxrandr-dev
  clang-14 libclang-rt-14-dev
)

# Locales the tests format numbers in (a decimal comma); generated once the
# locales package is there.
locales_needed=(de_DE.UTF-8)

# The command that runs as root: nothing when this is root, else sudo.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  fi
fi

generate_locales() {
  local wanted name
  for wanted in "${locales_needed[@]}"; do
    name=$(echo "${wanted}" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
    if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "${name}"; then
      echo "setup: generating the ${wanted} locale"
      "${sudo_cmd[@]}" localedef -i "${wanted%%.*}" -f "${wanted##*.}" "${wanted}"
    fi
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  generate_locales
  exit 0
fi

echo "setup: installing ${#missing[@]} missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ] && [ ${#sudo_cmd[@]} -eq 0 ]; then
  echo "setup: error: not root and sudo is not available; install these packages: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
generate_locales
echo "setup: done"
