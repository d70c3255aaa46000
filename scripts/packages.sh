# Sourced by the build scripts: makes sure Debian packages are installed, reads the project's
# version, and copies the source as the Debian build takes it.

# Every Debian package the scripts need, in one place: the base list, which every build of the
# program needs, and each stage's extras. scripts/test installs all of them before anything else
# happens, so that no install later in the run can undo an earlier step (an install of libc6:i386
# upgrades the machine's own libc6, libc-bin and locales to its version, and the locales package
# rebuilds the system's locale archive on its way). Each script still installs its own lists, so
# that it can run alone.

# CMake and make, g++, pkgconf (bookworm's pkg-config is only a transitional package for it),
# through which CMake finds libedit and ncurses' tinfo (libedit-dev brings libncurses-dev), and
# Boost's headers and GMP, for the notebook's exact arithmetic. debian/control names the same.
base_packages=(cmake make g++ pkgconf libedit-dev libboost-dev libgmp-dev)

# The g++ build's tests (scripts/test --quick): GoogleTest; MPFR, for the comparison of the
# solver's two ways of extended precision; the locales' sources and charmaps, from which
# scripts/test makes the test locales with localedef; mount, which hides the conversion modules
# in a mount namespace of a test's own; ncurses-bin (infocmp) and ncurses-base, whose terminfo
# entries give the keys of each terminal the key tests type; tmux, the terminal that wraps its
# lines again at a resize, in which the tests of drawing at resizes run the program.
test_packages=(libgtest-dev libmpfr-dev locales mount ncurses-bin ncurses-base tmux)

# The clang++ build and its tests.
clang_packages=(clang libgtest-dev)

# scripts/test-tidy.
tidy_packages=(clang clang-tidy libmpfr-dev)

# scripts/test-sanitizers: Debian's clang, its sanitizer runtimes and llvm-symbolizer, by the
# version-free names, whatever LLVM release it ships.
sanitizer_packages=(clang libclang-rt-dev llvm libgtest-dev)

# scripts/package: dpkg-dev (dpkg-buildpackage), build-essential (which dpkg-checkbuilddeps asks
# for), debhelper (debian/rules), git (the list of the source's files), GoogleTest (the tests the
# package build runs), the mingw-w64 compiler and zip (the Windows zip).
package_packages=(dpkg-dev build-essential debhelper git libgtest-dev g++-mingw-w64-x86-64 zip)

# scripts/test-package: dpkg-dev (dpkg-parsechangelog), binutils (readelf and strings),
# binutils-mingw-w64-x86-64 (objdump for PE files), lintian, man-db and groff-base (groff and
# preconv: the manual pages), unzip, wine (the exe's usage) and help2man.
package_test_packages=(dpkg-dev binutils binutils-mingw-w64-x86-64 lintian man-db groff-base
  unzip wine wine64 help2man)

# scripts/test-windows: the mingw-w64 build, and the tests that run it under wine.
windows_packages=(libgtest-dev g++-mingw-w64-x86-64 wine wine64)

# scripts/test-cross: the foreign architectures dpkg must know first, Debian's cross compilers,
# qemu-user, and each architecture's -dev packages (pkgconf:ARCH gives ARCH's pkg-config,
# aarch64-linux-gnu-pkg-config, ...); dpkg-dev, build-essential, debhelper and git for the
# package's cross build, as scripts/package builds it, whose arm64 build dependencies are among
# the -dev packages here.
cross_architectures=(i386 arm64 armhf)
cross_packages=(libgtest-dev libmpfr-dev qemu-user-static g++-i686-linux-gnu g++-aarch64-linux-gnu
  g++-arm-linux-gnueabihf dpkg-dev build-essential debhelper git)
for cross_architecture in "${cross_architectures[@]}"; do
  cross_packages+=("libedit-dev:$cross_architecture" "libncurses-dev:$cross_architecture"
    "libgtest-dev:$cross_architecture" "libmpfr-dev:$cross_architecture"
    "libboost-dev:$cross_architecture" "libgmp-dev:$cross_architecture"
    "pkgconf:$cross_architecture")
done
unset cross_architecture

# scripts/page and scripts/test-web: emscripten, chromium (the tests drive it headless) and
# Node.js with npm, which installs xterm.js and playwright-core from web/package-lock.json. A
# Node.js of another origin than Debian's (NodeSource's) brings its own npm, which Debian's npm
# package cannot be installed beside.
web_packages=(emscripten chromium nodejs)

# need_web_packages: need_packages for the page's build and tests, npm among them where it is not
# there yet.
need_web_packages() {
  local packages=("${web_packages[@]}")
  command -v npm >/dev/null || packages+=(npm)
  need_packages "${packages[@]}"
}

# scripts/bench (not part of scripts/test), and strace, which counts the system calls of the
# program at a terminal; python3 runs bench/floors.py and bench/floor.py, and GNU time (time)
# gives the peak memory of each of their runs.
bench_packages=(libbenchmark-dev strace python3 time)

# need_base_packages [EXTRA...]: need_packages for the base list and a script's own extras.
need_base_packages() {
  need_packages "${base_packages[@]}" "$@"
}

# need_cross_architectures: adds the architectures of the cross builds to dpkg when run as root;
# otherwise names those it lacks and stops. need_packages then updates the package lists before
# it installs, which it will: nothing of a new architecture can be installed yet.
need_cross_architectures() {
  local missing=() architecture
  for architecture in "${cross_architectures[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$architecture" || missing+=("$architecture")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "dpkg lacks these architectures: ${missing[*]}" >&2
    echo "Add them (sudo dpkg --add-architecture ARCH) and run this again." >&2
    exit 1
  fi
  for architecture in "${missing[@]}"; do
    echo "Adding the architecture $architecture to dpkg" >&2
    dpkg --add-architecture "$architecture"
  done
}

# On a system without dpkg (Fedora, Arch, ...) the Debian names mean nothing: the scripts then say
# once, in plain words, what the build needs, and go on; CMake names whatever it cannot find.
told_what_the_build_needs=false
tell_what_the_build_needs() {
  $told_what_the_build_needs && return 0
  told_what_the_build_needs=true
  cat >&2 <<'EOF_NEEDS'
There is no dpkg here, so the Debian packages these scripts install are not checked. The build
needs CMake 3.25 or later, make, a C++20 compiler (g++ or clang++), pkg-config, and the
development files of Boost (its headers), GMP, libedit and ncurses; its tests need GoogleTest and
MPFR too. Install them with this system's own package manager. Going on.
EOF_NEEDS
}

# need_packages PACKAGE...: installs those that are missing when run as root; otherwise names
# them and stops. Without dpkg it says what the build needs instead, and goes on.
need_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    tell_what_the_build_needs
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    # The lists of several stages share packages; each is named once.
    [[ " ${missing[*]} " == *" $package "* ]] && continue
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

# The tests run under locales of several kinds: one whose decimal point is ",", and one of each
# codeset a terminal may use, with or without Cyrillic. localedef makes them in build/locales,
# where the tests find them through LOCPATH (the presets give the folder to CMake, which sets
# LOCPATH for every test): no root is needed, nothing of the machine changes, and no package
# upgrade or other program that rebuilds the system's locale archive can take them away.
# tests/support/locales.h names the same locales and codesets. Each entry: the source locale,
# the charmap, the name the tests use.
test_locale_dir=$PWD/build/locales
test_locales=(
  "ru_RU UTF-8 ru_RU.UTF-8"
  "ru_RU KOI8-R ru_RU.KOI8-R"
  "ru_RU ISO-8859-5 ru_RU.ISO-8859-5"
  "ru_RU IBM866 ru_RU.CP866"
  "ru_RU CP1251 ru_RU.CP1251"
  "de_DE ISO-8859-1 de_DE.ISO-8859-1"
  "en_US UTF-8 en_US.UTF-8"
)

# has_test_locale NAME CHARMAP: whether the locale NAME of build/locales has the codeset CHARMAP,
# as the program sees it there (`locale charmap`).
has_test_locale() {
  [ "$(LOCPATH=$test_locale_dir LC_ALL=$1 locale charmap 2>/dev/null)" = "$2" ]
}

# need_test_locales: makes each of the tests' locales that is missing in build/locales, or broken
# there, side by side; one that cannot be made stops the script, after localedef's own message,
# rather than as failing tests later. localedef's sources are in the locales package
# (test_packages).
need_test_locales() {
  local made=() pids=() entry source charmap name i
  mkdir -p "$test_locale_dir"
  for entry in "${test_locales[@]}"; do
    read -r source charmap name <<<"$entry"
    has_test_locale "$name" "$charmap" && continue
    rm -rf "${test_locale_dir:?}/$name"
    localedef --no-archive -i "$source" -f "$charmap" "$test_locale_dir/$name" &
    made+=("$name")
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "localedef could not make the locale ${made[$i]} in $test_locale_dir." >&2
      exit 1
    fi
  done
  for entry in "${test_locales[@]}"; do
    read -r source charmap name <<<"$entry"
    if ! has_test_locale "$name" "$charmap"; then
      echo "The locale $name, made in $test_locale_dir, has not the codeset $charmap." >&2
      exit 1
    fi
  done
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
