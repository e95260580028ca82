#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing (apt-get update only then); root or
# sudo is needed only in that case. Usage: scripts/install-packages.sh PURPOSE PACKAGE...
# PURPOSE names them in the one line printed before an install ("build", "Windows build", ...).
set -euo pipefail
purpose=$1
shift
missing=()
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0
echo "Installing missing packages for the $purpose: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
