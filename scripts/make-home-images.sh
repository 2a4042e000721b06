#!/bin/sh
# Redraws the home page's and the language chooser's pictures into
# resources/image/. Needs the Qt 5 development packages the build uses.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -O1 -o "$tmp/homeimages" "$root/scripts/home-images/homeimages.cpp" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$tmp/homeimages" "$root/resources/image"
