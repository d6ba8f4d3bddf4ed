#!/usr/bin/env bash
# Installs every package the build, the program and the tests need on a
# Debian 12 machine. Packages already present are left alone, so a second
# run costs only the check.
set -euo pipefail

# Plug-in packages the tests host and listen to: one a line in
# tools/plugin_packages, which the tests read too; lines starting with # are
# comments.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
plugin_packages=()
while IFS= read -r line || [ -n "$line" ]; do
  line="${line#"${line%%[![:space:]]*}"}"
  line="${line%"${line##*[![:space:]]}"}"
  case "$line" in
    "" | "#"*) ;;
    *) plugin_packages+=("$line") ;;
  esac
done < "$here/plugin_packages"
if [ ${#plugin_packages[@]} -eq 0 ]; then
  echo "$here/plugin_packages names no package" >&2
  exit 1
fi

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
