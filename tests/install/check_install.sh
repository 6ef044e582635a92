#!/usr/bin/env bash
# Checks of the installed program:
#   metadata DESKTOP METAINFO MANUAL     the desktop entry, the AppStream file and the manual page
#   destdir CMAKE BUILD SOURCE           an install into a temporary DESTDIR, and a portable copy, start
#   wayland CMAKE BUILD                  the installed program under a headless Wayland compositor
#                                        (weston): every window opens, takes keys and closes
#   package CPACK CMAKE BUILD OUT        the .deb holds what the install lays out, with its dependencies
#   apt OUT                              (root, where CI or VANTOREL_THROWAWAY_ROOT is set) apt-get
#                                        installs the .deb, it starts, apt-get removes it
# A start runs on the offscreen platform with a fresh HOME; VANTOREL_START_REPORT makes the program
# write what it found once the main window is shown, and end.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# apt-get that waits for other users of dpkg.
apt_get=(apt-get -y -q -o DPkg::Lock::Timeout=600)

# The files (not folders) under a tree, relative to it, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# Starts the program with a fresh HOME and no XDG folders set; the report lands in $report.
start() {
  local home=$1
  shift
  mkdir -p "$home"
  report="$home.report"
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
    QT_QPA_PLATFORM=offscreen VANTOREL_START_REPORT="$report" timeout 120 "$@" </dev/null ||
    fail "the program ended with status $? ($*)"
  [ -f "$report" ] || fail "no start report from $*"
  cat "$report"
}

# The report says: main window shown; work and data folders as given; help and picture found.
expect_report() {
  local work=$1 data=$2 language=$3
  grep -qx "window: shown Vantorel \[.*" "$report" || fail "main window not shown"
  grep -qx "work: $work" "$report" || fail "work folder is not $work"
  grep -qx "data: $data" "$report" || fail "data folder is not $data"
  grep -qx "language: $language" "$report" || fail "language file is not $language"
  grep -qx "help: $data/Help/.*/About.txt found" "$report" || fail "help text not found"
  grep -qx "picture: $data/Pictures/About.jpg found" "$report" || fail "about picture not found"
  for made in Saved Restored Language/VR51_Rus.lvr Restored.txt; do
    [ -e "$work/$made" ] || fail "$work/$made was not made"
  done
}

check_metadata() {
  local desktop=$1 metainfo=$2 manual=$3
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
  grep -qx 'Categories=Utility;FileTools;' "$desktop" || fail "categories"
  # A file manager's "Open with" hands the folders over.
  grep -qx 'Exec=vantorel %F' "$desktop" || fail "Exec line"
  grep -qx 'MimeType=inode/directory;' "$desktop" || fail "MimeType line"
  for key in Name GenericName Comment; do
    for lang in ru fr de; do
      grep -q "^$key\[$lang\]=." "$desktop" || fail "$key[$lang] missing"
    done
  done
  local warnings
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$manual" 2>&1)
  [ -z "$warnings" ] || fail "manual page: $warnings"
}

check_destdir() {
  local cmake=$1 build=$2 source=$3 root="$scratch/root"
  DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
  local usr="$root/usr"
  for f in bin/vantorel share/applications/org.vantorel.Vantorel.desktop \
    share/metainfo/org.vantorel.Vantorel.metainfo.xml share/man/man1/vantorel.1.gz \
    share/icons/hicolor/scalable/apps/vantorel.svg share/vantorel/Pictures/About.jpg \
    share/vantorel/Pictures/TXT.jpg share/vantorel/Language/VR51_Eng.lvr share/vantorel/Language/VR51_Fra.lvr \
    share/vantorel/Language/VR51_Deu.lvr share/bash-completion/completions/vantorel; do
    [ -f "$usr/$f" ] || fail "not installed: $f"
  done
  # The command line, installed: its English from the shipped language file, no work folder made.
  local cli_home="$scratch/cli-home" said
  mkdir -p "$cli_home"
  if said=$(HOME="$cli_home" XDG_DATA_HOME="$cli_home/data" XDG_CONFIG_HOME="$cli_home/config" LANG=C \
    "$usr/bin/vantorel" find 2>&1 >/dev/null); then
    fail "find without a folder succeeded"
  fi
  [[ $said == *"no folder given"* ]] || fail "the command line's English: $said"
  [ ! -e "$cli_home/data" ] || fail "find made a work folder"
  for lang in Russian English France Deutsch; do
    for topic in About Interface Options; do
      [ -f "$usr/share/vantorel/Help/$lang/$topic.txt" ] || fail "not installed: Help/$lang/$topic.txt"
    done
  done
  for size in 16 22 24 32 48 64 128 256; do
    file "$usr/share/icons/hicolor/${size}x$size/apps/vantorel.png" | grep -q "PNG image data, $size x $size," ||
      fail "no $size pixel icon"
  done
  # The default language file is the program's own, written into the work folder.
  [ ! -e "$usr/share/vantorel/Language/VR51_Rus.lvr" ] || fail "the default language file is installed"

  find "$root" | LC_ALL=C sort >"$scratch/before"
  start "$scratch/home" "$usr/bin/vantorel"
  local work="$scratch/home/.local/share/Vantorel"
  expect_report "$work" "$usr/share/vantorel" "$work/Language/VR51_Rus.lvr"
  [ -f "$scratch/home/.config/Vantorel/registry.reg" ] || fail "no registry file"
  [ ! -e "$work/Help" ] || fail "a Help folder in the work folder"
  find "$root" | LC_ALL=C sort | diff "$scratch/before" - || fail "the program wrote into its install"

  # A language file of the shipped data stays chosen, and the help follows it.
  local shipped="$usr/share/vantorel/Language/VR51_Deu.lvr"
  sed -i "s|^\"Language\"=\".*\"|\"Language\"=\"$shipped\"|" "$scratch/home/.config/Vantorel/registry.reg"
  start "$scratch/home" "$usr/bin/vantorel"
  expect_report "$work" "$usr/share/vantorel" "$shipped"
  grep -qx "help: $usr/share/vantorel/Help/Deutsch/About.txt found" "$report" || fail "no German help"

  # The portable folder as the build lays it out: everything beside the executable.
  local portable="$scratch/portable"
  mkdir -p "$portable"
  cp "$build/Vantorel/vantorel" "$portable/"
  cp -r "$build/Vantorel/Pictures" "$source/resources/Help" "$source/resources/Language" "$portable/"
  start "$scratch/portable-home" "$portable/vantorel"
  expect_report "$portable" "$portable" "$portable/Language/VR51_Rus.lvr"
  [ ! -e "$scratch/portable-home/.local/share/Vantorel" ] || fail "the portable program made a user work folder"
}

# A tree with two copies and a work folder that shows something in every window: a copy list of
# the copies, junk in the store, a junk report line and a saved list.
prepare_every_window() {
  local work=$1 tree=$2
  mkdir -p "$work/Saved" "$work/Restored" "$tree"
  printf 'the same text' >"$tree/one.txt"
  printf 'the same text' >"$tree/two.txt"
  printf 'junk' >"$work/Restored/0000"
  printf '%s\r\n' "$tree/gone.old" >"$work/Restored/Restored.dll"
  printf '%s|4|01.02.2026|10:11:12|\r\n' "$tree/erased.old" >"$work/Restored.txt"
  printf '%s\r\n' "$tree/one.txt" >"$work/Saved/Earlier.vrl"
  printf '\r\n' >"$work/Saved/Earlier.txt"
  printf '%s\r\n' Vantorel "$tree" "" "*.*" "Проверено папок: 1" "Проверено файлов: 2" "" "" \
    "0|$tree/one.txt" "0|$tree/two.txt" >"$work/Report.txt"
  printf '%s\r\n' "$tree/one.txt" "$tree/two.txt" >"$work/Report.vrl"
}

check_wayland() {
  local cmake=$1 build=$2 root="$scratch/root"
  command -v weston >/dev/null || fail "weston is missing (scripts/setup.sh installs it)"
  DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
  local runtime="$scratch/runtime" home="$scratch/home"
  mkdir -p "$runtime" "$home"
  chmod 700 "$runtime"
  # The compositor of the test alone: its own runtime folder and socket, no X server.
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so \
    --socket=wayland-check --width=1920 --height=1080 --idle-time=0 --no-config \
    --log="$scratch/weston.log" </dev/null >/dev/null 2>&1 &
  weston_pid=$!
  trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
  local waited=0
  until [ -S "$runtime/wayland-check" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || { cat "$scratch/weston.log" >&2; fail "weston did not start"; }
  done
  prepare_every_window "$home/.local/share/Vantorel" "$scratch/tree"
  local report="$scratch/windows" status=0
  env -u DISPLAY -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY=wayland-check QT_QPA_PLATFORM=wayland VANTOREL_WINDOW_CHECK="$report" \
    timeout 240 "$root/usr/bin/vantorel" </dev/null >"$scratch/program.log" 2>&1 || status=$?
  cat "$report" 2>/dev/null || true
  # Exit ends the program with code 1, as the user's Exit does; anything else is a crash or a hang.
  [ $status -eq 1 ] || { cat "$scratch/program.log" >&2; fail "the program ended with status $status"; }
  grep -qx "MainWindow: shown .*" "$report" || fail "the main window was not shown"
  for window in SettingsWindow FileInfoWindow SaveNameWindow SavedListsWindow JunkReportViewer CleanupWindow \
    OverviewWindow FolderCopiesWindow RecoveryWindow DeletedFileWindow HelpWindow AboutWindow LanguageWindow; do
    grep -Eqx "$window: shown (un)?focused tab closed" "$report" || fail "$window: $(grep "^$window:" "$report")"
  done
  grep -qx end "$report" || fail "the check did not end"
  echo "every window opened, took keys and closed on Wayland"
}

check_package() {
  local cpack=$1 cmake=$2 build=$3 out=$4
  rm -rf "$out"
  mkdir -p "$out"
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
  local debs=("$out"/vantorel_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single vantorel_*.deb in $out"
  local deb=${debs[0]}
  echo "package: $deb ($(stat -c %s "$deb") bytes)"

  # The package holds exactly what the install lays out under /usr.
  DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr >/dev/null
  files_under "$scratch/root" >"$scratch/installed"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort >"$scratch/packaged"
  diff "$scratch/installed" "$scratch/packaged" || fail "the package's files differ from the install's"
  echo "files: $(wc -l <"$scratch/packaged")"
  dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | grep -v '^-rw-r--r-- root/root \|^drwxr-xr-x root/root \|^-rwxr-xr-x root/root ./usr/bin/vantorel$' &&
    fail "files with other owners or modes"

  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "depends: $depends"
  for needed in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-translations-l10n qt6-wayland hicolor-icon-theme \
    adwaita-icon-theme fonts-dejavu-core; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "$needed is not a dependency"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = vantorel ] || fail "package name"
  dpkg-deb -x "$deb" "$scratch/unpacked"
  file "$scratch/unpacked/usr/bin/vantorel" | grep -q ', stripped' || fail "the executable is not stripped"
}

check_apt() {
  local out=$1
  # On a user's own machine the package would replace or remove one the user installed.
  if [ -z "${CI:-}" ] && [ -z "${VANTOREL_THROWAWAY_ROOT:-}" ]; then
    echo "SKIP: installs system-wide only where CI or VANTOREL_THROWAWAY_ROOT is set"
    exit 77
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
  fi
  command -v apt-get >/dev/null || { echo "SKIP: no apt-get"; exit 77; }
  local debs=("$out"/vantorel_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in $out"
  local deb
  deb=$(realpath "${debs[0]}")
  # One install at a time on this machine; apt waits for other users of dpkg.
  exec 9>/tmp/vantorel-package-check.lock
  flock -w 900 9 || fail "another package check holds the lock"
  if dpkg-query -W -f='${Status}' vantorel 2>/dev/null | grep -q ' installed$'; then
    echo "SKIP: vantorel is installed on this machine; not replacing it"
    exit 77
  fi
  trap 'DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" remove vantorel >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" --no-install-recommends install "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt-get install $deb"; }
  dpkg-query -L vantorel | LC_ALL=C sort >"$scratch/listed"

  # Started by its desktop entry's command.
  local desktop=/usr/share/applications/org.vantorel.Vantorel.desktop
  local exec_line
  # Without files to open, a launcher drops the field codes (%F) of the command.
  exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ %[fFuU]//g')
  [ -n "$exec_line" ] || fail "no Exec line in $desktop"
  # shellcheck disable=SC2086 # the Exec line is a command with arguments
  start "$scratch/home" $exec_line
  local work="$scratch/home/.local/share/Vantorel"
  expect_report "$work" /usr/share/vantorel "$work/Language/VR51_Rus.lvr"

  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" remove vantorel >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt-get remove vantorel"; }
  trap 'rm -rf "$scratch"' EXIT
  # Without configuration files nothing of the package stays known to dpkg.
  local status
  status=$(dpkg-query -W -f='${Status}' vantorel 2>/dev/null || true)
  [[ -z $status || $status == *" not-installed" ]] || fail "after remove the package is: $status"
  local left=0
  while read -r path; do
    [ -f "$path" ] || [ -L "$path" ] || continue
    echo "left behind: $path" >&2
    left=1
  done <"$scratch/listed"
  [ $left -eq 0 ] || fail "files of the package are left"
  [ ! -e /usr/share/vantorel ] || fail "/usr/share/vantorel is left"
  [ -d "$work/Saved" ] || fail "the user's work folder went with the package"
  echo "installed $(wc -l <"$scratch/listed") paths, started, removed"
}

check=$1
shift
case "$check" in
  metadata) check_metadata "$@" ;;
  destdir) check_destdir "$@" ;;
  wayland) check_wayland "$@" ;;
  package) check_package "$@" ;;
  apt) check_apt "$@" ;;
  *) fail "unknown check $check" ;;
esac
