# Sourced by ./run, ./test and .ci/run: the Debian packages the project needs, and the one step that installs
# those that are missing (with sudo when not root), saying so first.

# Compilers, the graphics libraries the firmware images link statically, generators and their fonts.
SETUP_BUILD_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config clang-format clang-tidy
  libcairo2-dev libpixman-1-dev libfreetype-dev libpng-dev zlib1g-dev liblzma-dev libbrotli-dev libsodium-dev
  musl-dev uthash-dev
  python3 python3-pil python3-fonttools python3-yaml python3-pefile
  fonts-open-sans fonts-droid-fallback fonts-wqy-microhei libharfbuzz-bin librsvg2-bin
  mtools ovmf
)
# The machine: QEMU with its display modules (a window when there is a display).
SETUP_MACHINE_PACKAGES=(qemu-system-x86 qemu-system-gui ovmf mtools)
# The tests: GoogleTest for the host programs, QEMU for the VM scenarios.
# libjpeg-turbo and stb_image are the independent decoders that the JPEG tests and the benchmark compare with;
# dosfstools checks the USB stick's file system after the scenarios that write to it.
SETUP_TEST_PACKAGES=(libgtest-dev googletest libjpeg62-turbo-dev libstb-dev dosfstools "${SETUP_MACHINE_PACKAGES[@]}")
# The benchmarks: the JPEG decoders their figures stand beside (never linked into the driver).
SETUP_BENCH_PACKAGES=(libjpeg62-turbo-dev libstb-dev)
# The fuzzers: Clang with its runtimes (libFuzzer and the sanitizers are only a recommendation of Clang's,
# which the install leaves out); their build configures the test programs as well, which need GoogleTest.
SETUP_FUZZ_PACKAGES=(clang libclang-rt-14-dev cmake ninja-build libgtest-dev googletest)
# Network peers that the update scenarios start in a namespace of their own: DHCP and DNS, a web server, a
# PPPoE concentrator, and the dissector that checks the PPP frames.
SETUP_NETWORK_PACKAGES=(iproute2 dnsmasq-base nginx-light pppoe socat slirp tshark)

# setup_install_packages PACKAGE...: installs the missing ones; returns at once when none is missing.
setup_install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages: ${missing[*]}; install them as root." >&2; return 1; }
    sudo=(sudo)
  fi
  echo "Installing missing Debian packages${sudo:+ with sudo}: ${missing[*]}"
  # Without a terminal (CI) nothing may stop to ask a question.
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q || return 1
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null || return 1
}
