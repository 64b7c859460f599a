#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.  Idempotent: only
# missing packages are installed, and a busy dpkg lock is waited for.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev libglib2.0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xfonts-base gettext imagemagick xdotool
  openbox x11-utils
  # the icon theme the toolbar and menu pictures come from
  adwaita-icon-theme
  liblnk-utils
  clang-14 libclang-rt-14-dev
  perl man-db desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl dpkg-dev file
  cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev poppler-utils
  samba smbclient libsmbclient-dev libsecret-1-dev  # file servers without a mount; tests run a private smbd
  jq python3-jsonschema  # the console runner's JSON lines: queried and validated in the tests
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
APT=($SUDO apt-get -o DPkg::Lock::Timeout=900 -y --no-install-recommends)
echo "setup: installing ${missing[*]}"
if ! "${APT[@]}" install "${missing[@]}"; then
  "${APT[@]}" update
  "${APT[@]}" install "${missing[@]}"
fi
