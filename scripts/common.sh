# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run and scripts/test: install what is missing, then build.
# shellcheck shell=bash

VANTOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian/Ubuntu packages needed to build, test and run Vantor.
VANTOR_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libgl-dev
    fonts-dejavu-core fonts-liberation2
)
# Only for the tests: clang and libFuzzer for the fuzz targets, and a virtual
# display with a window manager and a way to type into it for the end-to-end
# tests, and ser2net for the remote port's tests; for the benchmarks, picocom
# in xterm to compare with and the X damage library to see the screen change.
VANTOR_TEST_PACKAGES=(clang libclang-rt-dev xvfb xauth xdotool openbox ser2net picocom xterm libxcb-damage0-dev)

vantor_install_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Missing packages (${missing[*]}) and no sudo to install them; please install them as root." >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq || return 1
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
    # The tests start ser2net themselves; the system service its package
    # enables would serve the PC's serial ports on TCP for no one.
    if [[ " ${missing[*]} " == *" ser2net "* ]] && [ -d /run/systemd/system ]; then
        "${sudo[@]}" systemctl disable --now ser2net >/dev/null 2>&1 || true
    fi
}

# vantor_build BUILD_DIR [extra cmake arguments...]
vantor_build() {
    local dir=$1
    shift
    cmake -S "$VANTOR_ROOT" -B "$dir" -G Ninja "$@" || return 1
    cmake --build "$dir" --parallel "$(nproc)" || return 1
}
