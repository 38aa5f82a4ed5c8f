#!/usr/bin/env bash
# Installs the Debian packages the build needs that are not there yet.
# Usage: scripts/packages.sh run|test
set -euo pipefail
run_pkgs=(build-essential cmake ninja-build ccache pkg-config qtbase5-dev libqt5serialport5-dev tzdata
          qttools5-dev-tools fonts-liberation fontconfig qttranslations5-l10n iproute2)
test_pkgs=(libbenchmark-dev clang libclang-rt-14-dev lld dnsmasq-base xvfb xauth libpcap-dev)
pkgs=("${run_pkgs[@]}")
[ "${1:-run}" = test ] && pkgs+=("${test_pkgs[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
