#!/bin/sh
# Redraws the pictures of the shared styled controls, the home page, the macro editor and
# the on-screen key picker into resources/image/.
# Needs the Qt 5 development packages the build uses. Run from anywhere.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -O1 -o "$tmp/widgetimages" "$root/scripts/widget-images/widgetimages.cpp" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$tmp/widgetimages" "$root/resources/image"
