# Sourced by the build scripts: makes sure Debian packages are installed, reads the project's
# version, and copies the source as the Debian build takes it.

# What every build of the program on Debian needs: CMake and make, g++, pkgconf (bookworm's
# pkg-config is only a transitional package for it), through which CMake finds libedit and
# ncurses' tinfo (libedit-dev brings libncurses-dev), and Boost's headers for the notebook's
# exact arithmetic. debian/control names the same.
base_packages=(cmake make g++ pkgconf libedit-dev libboost-dev)

# need_base_packages [EXTRA...]: need_packages for the base list and a script's own extras.
need_base_packages() {
  need_packages "${base_packages[@]}" "$@"
}

# need_packages PACKAGE...: installs those that are missing when run as root; otherwise names
# them and stops.
need_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are needed: ${missing[*]}" >&2
    echo "Install them (sudo apt-get install ${missing[*]}) and run this again." >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  # Another apt or dpkg may be running (an unattended upgrade, a parallel build): wait for its
  # lock for up to ten minutes rather than fail at once.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${wait_for_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}" >&2
}

# project_version BUILD_DIR: the version in CMakeLists.txt's project(), as CMake recorded it when
# it configured BUILD_DIR. The one place the version is written is project().
project_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
  if [ -z "$version" ]; then
    echo "$1/CMakeCache.txt names no CMAKE_PROJECT_VERSION; configure $1 first." >&2
    return 1
  fi
  echo "$version"
}

# copy_tracked_source DIR: the source as the Debian build takes it, in DIR: the files git tracks,
# as they are in the working tree, and no other. dpkg-source packs the modes and times it finds,
# so each file gets the mode git records for it (0644, or 0755 for an executable), each folder
# 0755 and everything the time SOURCE_DATE_EPOCH: the source tarball then depends neither on the
# checkout nor on the umask of the checkout or of the build.
copy_tracked_source() {
  local dir=$1
  mkdir -p "$dir"
  git ls-files -z | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
    | tar -c --null -T - | tar -x -C "$dir"
  find "$dir" -type d -exec chmod 0755 {} +
  find "$dir" -type f -exec chmod 0644 {} +
  git ls-files -z --stage | while IFS= read -r -d '' entry; do
    if [ "${entry%% *}" = 100755 ] && [ -f "$dir/${entry#*$'\t'}" ]; then
      printf '%s\0' "$dir/${entry#*$'\t'}"
    fi
  done | xargs -0 -r chmod 0755
  find "$dir" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# start_wine_prefix DIR: a wine prefix of the script's own in DIR, so that nothing of the user's
# wine is used or changed, without a display (wine shows no dialogs, and the console programs need
# none). A persistent server keeps wine's own services running from here on, started with their
# output away from any pipe: a service started by a test would hold the test's pipe open, and the
# test would wait for its end forever.
start_wine_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$WINEPREFIX"
  wineserver -p && wineboot -i </dev/null >/dev/null 2>&1
}

# stop_wine_prefix: ends the server of the prefix start_wine_prefix made, and waits for it.
stop_wine_prefix() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
