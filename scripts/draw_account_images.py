#!/usr/bin/env python3
"""Draws the account dialogs' pictures into resources/image/, with the shapes
and canvas of draw_shell_images.py:

    python3 scripts/draw_account_images.py
"""

import os

from draw_shell_images import (GREY, OUT, Canvas, circle, cut_below, outline, polyline, rounded_rect,
                               segment, union)

ICON_GREY = (153, 153, 153)


def icon(name, size, shape, colour=GREY):
    c = Canvas(size, size)
    c.paint(shape, colour)
    c.save(name)


def draw_account_icons():
    w = 2.5
    # Back link and close button: 36 px, shown at 18 design pixels.
    icon("login_back.png", 36, polyline([(22, 9), (13, 18), (22, 27)], w * 1.2))
    icon("login_close.png", 36, union(segment(11, 11, 25, 25, w * 1.2), segment(25, 11, 11, 25, w * 1.2)))
    # Row icons: 54 px, shown at 27 design pixels beside the line edits.
    envelope = union(outline(rounded_rect(15, 18, 39, 36, 1.5), w), polyline([(16, 19.5), (27, 28), (38, 19.5)], w))
    icon("login_email.png", 54, envelope, ICON_GREY)
    shackle = cut_below(outline(circle(27, 22, 6), w), 24)
    lock = union(outline(rounded_rect(17, 24, 37, 39, 2), w), shackle,
                 segment(21, 22, 21, 25, w), segment(33, 22, 33, 25, w), circle(27, 31, 1.8))
    icon("login_password.png", 54, lock, ICON_GREY)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    draw_account_icons()
