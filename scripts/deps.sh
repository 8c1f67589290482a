# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# BUILD_PACKAGES build and run the editor; TEST_PACKAGES add the oracle tools,
# the fuzzing compiler, fonts for screenshots and the X server of the smoke test.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg-dev libtiff-dev zlib1g-dev
                libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk qt6-translations-l10n)
TEST_PACKAGES=(clang libclang-rt-14-dev imagemagick netpbm libtiff-tools openimageio-tools
               pfstools octave python3-numpy xvfb xauth)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null || return 1
}
