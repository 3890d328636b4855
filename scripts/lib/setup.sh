# Shared by scripts/run and scripts/test: installs what is missing and builds incrementally.
# shellcheck shell=bash

KELVANE_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# Paths inside the source folder are hashed relative to it, so a second checkout reuses what ccache built.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$KELVANE_SRC}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# Debian packages the build, the programs and the tests need.
KELVANE_PACKAGES=(
    g++ cmake ninja-build pkg-config ccache git
    qt6-base-dev libgl-dev libsodium-dev libxcb1-dev libxcb-ewmh-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    faketime python3 python3-dbfread xvfb xauth fonts-dejavu-core locales util-linux
    cups-client xdg-utils alsa-utils libnotify-bin
)

log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

kelvane_install_packages() {
    local missing=() p
    for p in "${KELVANE_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; exit 1; }
        sudo=(sudo)
    fi
    log "Installing ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kelvane_build BUILD_DIR [cmake options...]: configures once (again when the options change), then builds.
kelvane_build() {
    local dir="$1"
    shift
    local stamp="$dir/.kelvane-configure-args" args="$*"
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$args" ]; then
        log "Configuring $dir"
        cmake -S "$KELVANE_SRC" -B "$dir" -G Ninja "$@" >/dev/null
        printf '%s' "$args" >"$stamp"
    fi
    log "Building $dir"
    cmake --build "$dir" -j "$(nproc)"
}
