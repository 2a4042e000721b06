#!/usr/bin/env python3
"""Writes the default gradient tables compiled into the program:
resources/xml/default_ribbon_rgb.xml (the free-RGB device modes) and
resources/xml/default_ribbon.xml (keyboard and mouse modes).

Stops are written "RRGGBB/position"; R6 is the six-stop rainbow and R6D the
rainbow with a dark end. Run from the repository root."""

import os

R6 = "FF0000/0 FFFF00/0.17 00FF00/0.33 00FFFF/0.5 0000FF/0.67 FF00FF/0.83"
R6D = R6 + " 000000/0.999 000000/1"
R6K = R6 + " 000000/1"

# Gradient sets shared by several modes.
A = [R6, "FF0000/0 000000/0.4 000000/0.6",
     "00FFFF/0 000000/0.375 000000/0.499 FF8000/0.5 000000/0.875 000000/1"]
B = [R6, "FF0000/0 FFB400/0.5",
     "0000FF/0 000000/0.33 00FFFF/0.331 000000/0.66 00FF00/0.661 000000/1"]
C = [R6, "00FFFF/0 000000/0.25 FF8000/0.5 000000/0.75", "FF0000/0 FF8000/0.33 FFFF00/0.66"]
RED = ["FF0000/0", "FF0000/0", "FF0000/0"]
D = [R6, "FF8000/0 000000/0.4 000000/0.6", "FF0000/0 0000FF/0.5"]
E = [R6, "FF0000/0 000000/1", "FF8000/0 00FFFF/1"]
F = [R6D, "FFFFFF/0 00FFFF/0.25 000000/1", "FF0000/0 0000FF/1"]
G = [R6D, "0000FF/0 000000/1",
     "FF0000/0 000000/0.33 00FF00/0.331 000000/0.66 0000FF/0.661 000000/1"]
H = [R6D, "FF0000/0 000064/1", "FF0000/0 000000/0.499 FFFF00/0.5 000000/0.999 000000/1"]
I = [R6, "FF0000/0 FFFF00/1", "FFFFFF/0 00FFFF/1"]
J = [R6, "FFFF00/0 FF0000/1", "FFFFFF/0 00FFFF/1"]
K = [R6K, "FF0000/0 000064/1", "FF0000/0 000000/0.499 FFFF00/0.5 000000/1"]

RGB_MODES = [(0, A), (1, B), (2, C), (3, RED), (4, D), (5, E), (6, F), (7, G), (8, H),
             (9, I), (11, J), (13, A), (14, A), (15, A), (17, RED)]

KEYBOARD_MODES = [(0, A), (1, B), (2, C), (3, RED), (4, D), (5, E), (6, F), (7, G), (8, H),
                  (9, I), (11, J), (100, B), (101, RED), (102, C), (103, K), (104, D),
                  (105, K)]

MOUSE_MODES = [(0, C), (1, C), (100, C), (101, C), (2, B), (3, RED), (102, RED), (4, D),
               (5, H), (6, H), (7, I), (9, J)]


def mode_lines(index, ribbons, depth):
    pad = "    " * depth
    out = [f'{pad}<mode index="{index}">']
    for k, stops in enumerate(ribbons, start=1):
        out.append(f"{pad}    <ribbon{k}>")
        for stop in stops.split():
            rgb, point = stop.split("/")
            out.append(f'{pad}        <item rgb="{rgb}" point="{point}"/>')
        out.append(f"{pad}    </ribbon{k}>")
    out.append(f"{pad}</mode>")
    return out


def write(path, sections):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<defRibbon>"]
    for name, modes in sections:
        lines.append(f"    <{name}>")
        for index, ribbons in modes:
            lines += mode_lines(index, ribbons, 2)
        lines.append(f"    </{name}>")
    lines.append("</defRibbon>")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    os.makedirs("resources/xml", exist_ok=True)
    write("resources/xml/default_ribbon_rgb.xml", [("list", RGB_MODES)])
    write("resources/xml/default_ribbon.xml",
          [("keyboard", KEYBOARD_MODES), ("mouse", MOUSE_MODES)])
