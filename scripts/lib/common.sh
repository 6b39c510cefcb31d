# Shared by scripts/test.sh and scripts/demo.sh: section headers and the
# install step. Source it; it defines functions only.

# The Debian packages the native build and its tests use, and those the
# 32-bit Windows cross build adds. Each entry is "package:probe", where the
# probe is a command that the package provides (empty for a library), so a
# machine whose tools came another way does no apt work either.
VELTRAX_NATIVE_PACKAGES=(
  "cmake:cmake"
  "make:make"
  "g++:g++"
  "gcc:gcc"
  "binutils:nm"
  "pkg-config:pkg-config"
  "clang-format:clang-format"
  "libgtest-dev:"
)
VELTRAX_WIN32_PACKAGES=(
  "g++-mingw-w64-i686-posix:i686-w64-mingw32-g++-posix"
  "gcc-mingw-w64-i686-posix:i686-w64-mingw32-gcc-posix"
  "binutils-mingw-w64-i686:i686-w64-mingw32-objdump"
  "mingw-w64-i686-dev:"
)

# Wine runs the 32-bit DLL's tests, Xvfb gives it a display (xvfb-run needs
# xauth). wine32 is an i386 package: the architecture is added first.
VELTRAX_WINE_PACKAGES=(
  "wine:wine"
  "wine32:i386:"
  "xvfb:xvfb-run"
  "xauth:xauth"
)

veltrax_section() {
  printf '\n==== %s ====\n' "$*"
}

veltrax_package_present() {
  local package=$1 probe=$2
  if [[ -n $probe ]] && command -v "$probe" >/dev/null 2>&1; then
    return 0
  fi
  [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == "install ok installed" ]]
}

# veltrax_install_missing ENTRY...: installs the packages whose probe fails.
# As root it runs apt-get (update once, then install); otherwise it names what
# is missing and fails, since a developer's machine is theirs to change.
veltrax_install_missing() {
  local entry missing=()
  # The probe follows the last colon, so a package may name its architecture.
  for entry in "$@"; do
    veltrax_package_present "${entry%:*}" "${entry##*:}" || missing+=("${entry%:*}")
  done
  if ((${#missing[@]} == 0)); then
    echo "All build tools are present."
    return 0
  fi
  if [[ $(id -u) != 0 ]]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [[ -z ${VELTRAX_APT_UPDATED:-} ]]; then
    apt-get update -q || return 1
    VELTRAX_APT_UPDATED=1
  fi
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null || return 1
}

veltrax_jobs() {
  nproc 2>/dev/null || echo 2
}

# veltrax_install_wine: Wine with its 32-bit part and Xvfb. As root it adds
# the i386 architecture when wine32 is missing, which calls for a fresh
# package list.
veltrax_install_wine() {
  if ! veltrax_package_present wine32:i386 "" && [[ $(id -u) == 0 ]] &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture for wine32"
    dpkg --add-architecture i386 || return 1
    unset VELTRAX_APT_UPDATED
  fi
  veltrax_install_missing "${VELTRAX_WINE_PACKAGES[@]}"
}
