#!/usr/bin/env bash
# Installs every package the build, the program and the tests need on a
# Debian 12 machine. Packages already present are left alone, so a second
# run costs only the check.
set -euo pipefail

# Plug-in packages the tests host and listen to (any other plug-ins a machine
# has are hosted too, but their sound is theirs). The tests read this line.
plugin_packages=(dpf-plugins-vst zam-plugins amsynth)

packages=(
  g++ clang cmake ninja-build make pkg-config
  qt6-base-dev libgl-dev libxcb1-dev
  libasound2-dev alsa-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  python3 sox
  xvfb xauth xdotool imagemagick desktop-file-utils shared-mime-info libx11-6
  "${plugin_packages[@]}"
  openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
