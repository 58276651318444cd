#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the data build
# and the tests need. Safe to run again; does nothing when all are present.
set -euo pipefail

packages=(
    build-essential g++ clang cmake ninja-build ccache pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libclang-rt-14-dev
    libsdl2-dev libglew-dev libgl1-mesa-dev libgl1-mesa-dri
    libvorbis-dev libogg-dev
    libfreetype-dev fonts-dejavu-core
    libx11-dev libxrandr-dev libxfixes-dev xvfb xauth xdotool
    libxcb1-dev # the headers of the X reply counter that a test puts in the programs
    x11-xserver-utils # xrandr, with which a test changes the screen's size
    openbox # the window manager under which the fullscreen tests run
    # the other window managers players use, under which the desktop tests run:
    xfwm4 metacity i3-wm twm fluxbox
    dbus-daemon # dbus-run-session, the session bus xfwm4 reads its settings from
    xfonts-base # the font of the X11 message box, which a test shows
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
