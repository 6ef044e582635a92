#!/usr/bin/env bash
# Installs what the build and the tests need from Debian, where it is missing.
set -euo pipefail
# The fourth line: the icon's SVG, the package (cpack -G DEB runs dpkg-shlibdeps and file) and the
# checks of the desktop entry, the AppStream file and the manual page. The fifth: a btrfs image for
# the test of clones, and io_uring for the search's reading of small files. The sixth: Qt's Wayland
# platform and a headless Wayland compositor for the test of a Wayland start, and the D-Bus daemon
# whose private session bus the notification test starts. The seventh: the desktop's own trash
# tool and its trash backend, which the trash test restores with on a session bus of its own
# (gio trash --restore). The last: clang with libFuzzer for the
# fuzz targets and the engine's second build, clang-tidy with its parallel runner, and ccache.
packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-qpa-plugins libgl-dev
          libgtest-dev libgmock-dev fonts-dejavu-core python3 clang-format git qt6-translations-l10n
          adwaita-icon-theme hicolor-icon-theme tango-icon-theme
          qt6-svg-dev dpkg-dev file desktop-file-utils appstream groff-base
          btrfs-progs pkg-config liburing-dev
          qt6-wayland weston dbus-daemon
          libglib2.0-bin gvfs
          clang clang-tidy clang-tools libclang-rt-14-dev ccache)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
