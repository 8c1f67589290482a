# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# BUILD_PACKAGES build and run the editor; TEST_PACKAGES add the oracle tools,
# the fuzzing compiler, fonts for screenshots and the X server of the smoke test.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg-dev libtiff-dev zlib1g-dev
                libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk qt6-translations-l10n)

# The sanitizer and fuzzer runtime of the clang on PATH, which must match its
# major version. Before clang is installed (or when apt has no runtime of that
# version) it is the runtime that goes with the distribution's default clang.
clang_runtime_package() {
  local major
  major=$(clang --version 2>/dev/null | sed -n 's/^.*clang version \([0-9][0-9]*\)\..*$/\1/p' | head -n 1)
  if [ -n "$major" ]; then
    local p=libclang-rt-$major-dev
    [ "$major" -lt 14 ] && p=libclang-common-$major-dev  # older clangs kept the runtime there
    if dpkg-query -W "$p" >/dev/null 2>&1 || apt-cache show "$p" >/dev/null 2>&1; then
      echo "$p"
      return
    fi
  fi
  echo libclang-rt-dev
}

TEST_PACKAGES=(clang "$(clang_runtime_package)" imagemagick netpbm libtiff-tools openimageio-tools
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

# ensure_locale NAME: makes a locale such as de_DE.UTF-8 available (the tests
# need one with a decimal comma to show that the program resets the C locale).
ensure_locale() {
  local name=$1
  locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}" && return 0
  install_missing locales || return 1
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Generating locale: $name"
  "${sudo[@]}" localedef -i "${name%%.*}" -f "${name#*.}" "$name"
}
