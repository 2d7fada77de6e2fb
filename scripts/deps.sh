#!/usr/bin/env bash
# Installs the Debian packages the native build and tests need, when any is missing.
set -euo pipefail
# dnsmasq-base, frr and ppp check the dnsmasq section, ripd.conf and the PPP options the library writes;
# python3, valgrind and gnuplot-nox run scripts/bench.sh.
pkgs=(cmake make g++ pkg-config libsafec-dev nlohmann-json3-dev libgtest-dev libgmock-dev dnsmasq-base frr ppp
      python3 valgrind gnuplot-nox)
[ "${QV_WITH_CLANG:-0}" = 1 ] && pkgs+=(clang)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
