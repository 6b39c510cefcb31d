# Shared by the scripts: section headers, the install step, and starting
# scale-sim. Source it; it defines functions only.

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
# The 64-bit Windows cross build; clang and lld link a host as the Microsoft
# toolchain does against each import library.
VELTRAX_WIN64_PACKAGES=(
  "g++-mingw-w64-x86-64-posix:x86_64-w64-mingw32-g++-posix"
  "gcc-mingw-w64-x86-64-posix:x86_64-w64-mingw32-gcc-posix"
  "binutils-mingw-w64-x86-64:x86_64-w64-mingw32-objdump"
  "mingw-w64-x86-64-dev:"
  "clang:clang"
  "lld:lld-link"
)

# The bindings' tests: Debian's python3 with pip, mono's C# compiler and
# runtime, and Free Pascal.
VELTRAX_BINDING_PACKAGES=(
  "python3:"
  "python3-pip:"
  "mono-devel:mcs"
  "fpc:fpc"
)

# The fuzz build: clang and its libFuzzer and sanitizer runtimes.
VELTRAX_FUZZ_PACKAGES=(
  "clang:clang++"
  "libclang-rt-14-dev:"
)

# The release archives: dpkg-shlibdeps and file for the Debian package's
# dependencies.
VELTRAX_RELEASE_PACKAGES=(
  "dpkg-dev:dpkg-shlibdeps"
  "file:file"
)

# Wine runs both DLLs' tests (wine64 the 64-bit ones), Xvfb gives it a display
# (xvfb-run needs xauth). wine32 is an i386 package: the architecture is added first.
VELTRAX_WINE_PACKAGES=(
  "wine:wine"
  "wine64:wine64"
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

# Runs a preset's tests: those labelled "waits" (they sleep through time-outs
# and pauses and use little of the processor) with PER_CORE times as many
# CTest jobs as JOBS, then every other test with JOBS. Both halves run
# whatever the first gave; non-zero when either failed.
# usage: veltrax_ctest PRESET JOBS PER_CORE
veltrax_ctest() {
  local preset=$1 jobs=$2 per_core=$3 status=0
  ctest --preset "$preset" -L waits -j "$((jobs * per_core))" --output-on-failure \
    --no-tests=error || status=1
  ctest --preset "$preset" -LE waits -j "$jobs" --output-on-failure --no-tests=error || status=1
  return "$status"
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

# Starts scale-sim in the background with COUNT scales on ports the system
# chooses, its output in OUT, and waits until every scale listens. Sets
# veltrax_sim_pid and veltrax_sim_ports (the port of scale k at index k-1).
# Returns non-zero, with the output on standard error, when the scales do not
# all listen within 10 s; the caller stops the process (veltrax_stop_sim).
# usage: veltrax_start_sim PROGRAM OUT COUNT [more scale-sim arguments]
veltrax_start_sim() {
  local program=$1 out=$2 count=$3 k port
  shift 3
  "$program" --scales "$count" --base-port 0 "$@" >"$out" 2>&1 &
  veltrax_sim_pid=$!
  for _ in $(seq 100); do
    veltrax_sim_ports=()
    for ((k = 1; k <= count; k++)); do
      port=$(sed -n "s/^scale $k listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p" "$out")
      [[ -n $port ]] && veltrax_sim_ports+=("$port")
    done
    ((${#veltrax_sim_ports[@]} == count)) && return 0
    kill -0 "$veltrax_sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "scale-sim did not start:" >&2
  cat "$out" >&2
  return 1
}

# Stops the scale-sim that veltrax_start_sim started, if it still runs.
veltrax_stop_sim() {
  if [[ -n ${veltrax_sim_pid:-} ]] && kill -0 "$veltrax_sim_pid" 2>/dev/null; then
    kill -INT "$veltrax_sim_pid" 2>/dev/null || true
    wait "$veltrax_sim_pid" 2>/dev/null || true
  fi
  veltrax_sim_pid=
}

# Writes the ScaleAddress.ini of veltrax_sim_ports (8-bit text) to FILE:
# section [k] with IP and PORT for scale k.
veltrax_write_scale_addresses() {
  local file=$1 k
  for ((k = 1; k <= ${#veltrax_sim_ports[@]}; k++)); do
    printf '[%s]\r\nIP=127.0.0.1\r\nPORT=%s\r\n' "$k" "${veltrax_sim_ports[k - 1]}"
  done >"$file"
}
