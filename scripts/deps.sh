# Debian packages the build, the program and the tests need. Sourced by
# ./run and ./test: ensure_packages LIST... installs what is missing when
# running as root, and otherwise says exactly what to run.

RUN_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools \
libgl-dev libxkbcommon-dev libxcb1-dev libssl-dev openssl fonts-3270 fonts-dejavu-core fontconfig"
TEST_PACKAGES="$RUN_PACKAGES libqt6test6 libgtest-dev libgmock-dev googletest libbenchmark-dev \
xvfb xauth xdotool xclip x11-utils openbox imagemagick poppler-utils hercules clang libclang-rt-14-dev"

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing Debian packages: ${missing[*]}"
        apt-get update &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" ||
            { echo "Installing packages failed." >&2; exit 1; }
    else
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root with:" >&2
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
}

# Configures (once) and builds the given targets in the one build folder.
build_targets() {
    local top build
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build="$top/build"
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
            { echo "Configuring the build failed." >&2; exit 1; }
    fi
    cmake --build "$build" -j"$(nproc)" "$@" || { echo "The build failed." >&2; exit 1; }
}
