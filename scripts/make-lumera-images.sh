#!/bin/sh
# Redraws the lighting editor's pictures into resources/image/.
# Needs the Qt 5 development packages the build uses. Run from anywhere.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -O1 -o "$tmp/lumeraimages" "$root/scripts/lumera-images/lumeraimages.cpp" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$tmp/lumeraimages" "$root/resources/image"
