#!/usr/bin/env python3
"""Draws the terminal's icons as PNG files (standard library only).

Every icon is built from a few simple shapes on a 32 x 32 grid, rendered with
4 x 4 supersampling for smooth edges. The logo is a 128 x 58 wordmark.

Usage: draw_icons.py [output folder]   (default: ../images beside this script)
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # subsamples per pixel along each axis


def hexcol(h, a=255):
    h = h.lstrip('#')
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


def darker(c, f=0.55):
    return (int(c[0] * f), int(c[1] * f), int(c[2] * f), c[3])


def lighter(c, f=0.45):
    return (int(c[0] + (255 - c[0]) * f), int(c[1] + (255 - c[1]) * f), int(c[2] + (255 - c[2]) * f), c[3])


# Palette shared by every icon.
BLUE = hexcol('2f6fbf')
LBLUE = hexcol('8fb8e8')
GREEN = hexcol('2e9d43')
RED = hexcol('d0342c')
ORANGE = hexcol('e8892a')
YELLOW = hexcol('f2c230')
PURPLE = hexcol('7a4fb5')
TEAL = hexcol('1f9a9a')
GREY = hexcol('7d8590')
DARK = hexcol('33383f')
WHITE = hexcol('ffffff')
PAPER = hexcol('f7f7f2')
SCREEN = hexcol('1d2b24')


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.sw, self.sh = w * SS, h * SS
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.sw * self.sh)]  # premultiplied

    # -- core: paint every subsample inside `inside(x, y)` within a box --
    def paint(self, box, inside, col):
        x0, y0, x1, y1 = box
        i0 = max(0, int(math.floor(x0 * SS)))
        i1 = min(self.sw, int(math.ceil(x1 * SS)) + 1)
        j0 = max(0, int(math.floor(y0 * SS)))
        j1 = min(self.sh, int(math.ceil(y1 * SS)) + 1)
        a = col[3] / 255.0
        r, g, b = col[0] / 255.0 * a, col[1] / 255.0 * a, col[2] / 255.0 * a
        for j in range(j0, j1):
            y = (j + 0.5) / SS
            row = j * self.sw
            for i in range(i0, i1):
                x = (i + 0.5) / SS
                if inside(x, y):
                    p = self.px[row + i]
                    k = 1.0 - a
                    p[0] = r + p[0] * k
                    p[1] = g + p[1] * k
                    p[2] = b + p[2] * k
                    p[3] = a + p[3] * k

    # -- shapes (coordinates in pixels) --
    def rect(self, x0, y0, x1, y1, col, r=0.0):
        def inside(x, y):
            if x < x0 or x > x1 or y < y0 or y > y1:
                return False
            if r <= 0:
                return True
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.paint((x0, y0, x1, y1), inside, col)

    def box(self, x0, y0, x1, y1, fill, r=0.0, edge=None, t=1.0):
        self.rect(x0, y0, x1, y1, edge or darker(fill), r)
        self.rect(x0 + t, y0 + t, x1 - t, y1 - t, fill, max(0.0, r - t))

    def ellipse(self, cx, cy, rx, ry, col):
        def inside(x, y):
            return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
        self.paint((cx - rx, cy - ry, cx + rx, cy + ry), inside, col)

    def circle(self, cx, cy, r, col):
        self.ellipse(cx, cy, r, r, col)

    def disc(self, cx, cy, r, fill, edge=None, t=1.0):
        self.circle(cx, cy, r, edge or darker(fill))
        self.circle(cx, cy, r - t, fill)

    def ring(self, cx, cy, r, w, col, a0=None, a1=None):
        """Annulus of mid radius r and width w; optionally only angles a0..a1
        (degrees, counter-clockwise from +x with y up)."""
        ro, ri = r + w / 2.0, r - w / 2.0

        def inside(x, y):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 > ro * ro or d2 < ri * ri:
                return False
            if a0 is None:
                return True
            ang = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
            lo, hi = a0 % 360.0, a1 % 360.0
            return lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        self.paint((cx - ro, cy - ro, cx + ro, cy + ro), inside, col)

    def polygon(self, pts, col):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        n = len(pts)

        def inside(x, y):
            c = False
            for k in range(n):
                xa, ya = pts[k]
                xb, yb = pts[(k + 1) % n]
                if (ya > y) != (yb > y):
                    xi = xa + (y - ya) * (xb - xa) / (yb - ya)
                    if x < xi:
                        c = not c
            return c
        self.paint((min(xs), min(ys), max(xs), max(ys)), inside, col)

    def line(self, x0, y0, x1, y1, w, col):
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy
        r = w / 2.0

        def inside(x, y):
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
            px, py = x0 + t * dx - x, y0 + t * dy - y
            return px * px + py * py <= r * r
        self.paint((min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r), inside, col)

    def polyline(self, pts, w, col):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], w, col)

    def arrow(self, x0, y0, x1, y1, w, head, col):
        """A shaft from (x0, y0) to (x1, y1) with a triangular head at the end."""
        ang = math.atan2(y1 - y0, x1 - x0)
        bx, by = x1 - head * math.cos(ang), y1 - head * math.sin(ang)
        self.line(x0, y0, bx, by, w, col)
        nx, ny = -math.sin(ang) * head * 0.75, math.cos(ang) * head * 0.75
        self.polygon([(x1, y1), (bx + nx, by + ny), (bx - nx, by - ny)], col)

    # -- output --
    def png(self, path):
        raw = bytearray()
        n = float(SS * SS)
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for j in range(SS):
                    row = (y * SS + j) * self.sw + x * SS
                    for i in range(SS):
                        p = self.px[row + i]
                        acc[0] += p[0]
                        acc[1] += p[1]
                        acc[2] += p[2]
                        acc[3] += p[3]
                a = acc[3] / n
                if a <= 0.0:
                    raw += b'\0\0\0\0'
                    continue
                raw += bytes((min(255, int(round(acc[0] / n / a * 255))),
                              min(255, int(round(acc[1] / n / a * 255))),
                              min(255, int(round(acc[2] / n / a * 255))),
                              min(255, int(round(a * 255)))))

        def chunk(tag, data):
            body = tag + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
        data = b'\x89PNG\r\n\x1a\n'
        data += chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
        data += chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(data)


# ---------------------------------------------------------------- badges --
def badge_plus(c):
    c.disc(24, 24, 7.5, GREEN)
    c.line(20, 24, 28, 24, 2.4, WHITE)
    c.line(24, 20, 24, 28, 2.4, WHITE)


def badge_cross(c):
    c.disc(24, 24, 7.5, RED)
    c.line(21, 21, 27, 27, 2.4, WHITE)
    c.line(27, 21, 21, 27, 2.4, WHITE)


def cylinder(c, col=BLUE):
    """A database drum on the left part of the icon."""
    edge = darker(col)
    c.rect(3, 6, 23, 26, edge)
    c.ellipse(13, 26, 10, 4, edge)
    c.rect(4, 6, 22, 26, col)
    c.ellipse(13, 26, 9, 3, col)
    c.ellipse(13, 6, 10, 4, edge)
    c.ellipse(13, 6, 9, 3, lighter(col))
    for y in (13, 19):
        c.ring(13, y - 6, 9.5, 1.0, edge, 200, 340)


def small_window(c, x0, y0, x1, y1, title=BLUE):
    c.box(x0, y0, x1, y1, WHITE, 1.0, DARK)
    c.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 4.5, title)


def screen_wave(c, x0, y0, x1, y1, col):
    pts = []
    n = 24
    for k in range(n + 1):
        x = x0 + (x1 - x0) * k / n
        y = (y0 + y1) / 2.0 - (y1 - y0) / 2.0 * 0.8 * math.sin(2 * math.pi * 1.5 * k / n)
        pts.append((x, y))
    c.polyline(pts, 1.6, col)


def square_wave(c, x0, y0, x1, y1, col):
    w = (x1 - x0) / 4.0
    pts = [(x0, y1)]
    for k in range(4):
        y = y0 if k % 2 == 0 else y1
        pts += [(x0 + k * w, y), (x0 + (k + 1) * w, y)]
    c.polyline(pts, 1.6, col)


def gear(c, cx, cy, r, col):
    teeth = 8
    pts = []
    for k in range(teeth * 4):
        ang = 2 * math.pi * k / (teeth * 4)
        rr = r if (k % 4) in (0, 1) else r * 0.72
        pts.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
    c.polygon(pts, darker(col))
    pts2 = [(cx + (px - cx) * 0.86, cy + (py - cy) * 0.86) for px, py in pts]
    c.polygon(pts2, col)
    c.circle(cx, cy, r * 0.3, WHITE)


def person(c, cx, col):
    c.disc(cx, 9, 5, col)
    c.rect(cx - 8.5, 16, cx + 8.5, 29, darker(col), 6)
    c.rect(cx - 7.5, 17, cx + 7.5, 28, col, 5)


def document(c, x0=6, y0=3, x1=24, y1=29, lines=True):
    c.polygon([(x0, y0), (x1 - 6, y0), (x1, y0 + 6), (x1, y1), (x0, y1)], GREY)
    c.polygon([(x0 + 1, y0 + 1), (x1 - 6.4, y0 + 1), (x1 - 1, y0 + 6.4), (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)], PAPER)
    c.polygon([(x1 - 6, y0), (x1 - 6, y0 + 6), (x1, y0 + 6)], hexcol('c9ccd1'))
    if lines:
        for y in range(int(y0) + 10, int(y1) - 2, 4):
            c.line(x0 + 4, y, x1 - 4, y, 1.3, LBLUE)


def floppy(c, col=BLUE):
    c.box(4, 4, 28, 28, col, 2.0)
    c.rect(9, 5, 23, 13, PAPER)
    c.rect(18, 6.5, 21, 11.5, DARK)
    c.rect(8, 18, 24, 27, WHITE, 1)
    c.line(10, 21, 22, 21, 1.0, LBLUE)
    c.line(10, 24, 22, 24, 1.0, LBLUE)


def device_box(c):
    c.box(2, 8, 22, 24, GREY, 2.0, DARK)
    c.rect(4, 10, 20, 14, SCREEN, 1)
    for k, col in enumerate((GREEN, YELLOW, RED)):
        c.circle(6 + 4 * k, 19, 1.4, col)


# ----------------------------------------------------------------- icons --
def icon_arp(c):
    c.box(2, 8, 12, 18, LBLUE, 1.5, BLUE)
    c.box(20, 14, 30, 24, LBLUE, 1.5, BLUE)
    c.line(5, 21, 9, 21, 1.5, DARK)
    c.line(23, 27, 27, 27, 1.5, DARK)
    c.arrow(13, 12, 21, 12, 1.8, 4, TEAL)
    c.arrow(19, 20, 11, 20, 1.8, 4, TEAL)


def icon_channel(c):
    c.box(2, 4, 30, 26, SCREEN, 2.0, DARK)
    for x in (9, 16, 23):
        c.line(x, 6, x, 24, 0.6, hexcol('3f5a4c'))
    c.line(4, 15, 28, 15, 0.6, hexcol('3f5a4c'))
    screen_wave(c, 4, 8, 28, 22, hexcol('5cf07a'))
    c.rect(13, 26, 19, 29, DARK)


def icon_chip(c):
    for k in range(4):
        p = 9 + 4.7 * k
        c.rect(p - 1.1, 2, p + 1.1, 30, hexcol('b8bec6'))
        c.rect(2, p - 1.1, 30, p + 1.1, hexcol('b8bec6'))
    c.box(6, 6, 26, 26, hexcol('3c4149'), 2.0, hexcol('1c1f23'))
    c.circle(10.5, 10.5, 1.6, hexcol('8a9099'))


def icon_codec(c):
    c.box(3, 5, 29, 27, hexcol('efe8f7'), 3.0, PURPLE)
    screen_wave(c, 6, 10, 15, 22, PURPLE)
    c.line(16, 8, 16, 24, 1.0, lighter(PURPLE, 0.3))
    square_wave(c, 18, 11, 26, 21, PURPLE)


def icon_connect(c):
    # Plug on the left, socket on the right, a spark of connection between.
    c.rect(2, 14, 7, 18, DARK)
    c.box(6, 10, 14, 22, ORANGE, 2.0)
    c.rect(14, 12, 18, 14.2, hexcol('b8bec6'))
    c.rect(14, 17.8, 18, 20, hexcol('b8bec6'))
    c.box(19, 9, 27, 23, GREY, 2.0, DARK)
    c.rect(27, 14, 30, 18, DARK)
    c.rect(20.5, 12, 22, 14.2, DARK)
    c.rect(20.5, 17.8, 22, 20, DARK)


def icon_db_read(c):
    cylinder(c)
    c.disc(24, 22, 7.5, GREEN)
    c.arrow(24, 17.5, 24, 27, 2.2, 4.5, WHITE)


def icon_db_save(c):
    cylinder(c)
    c.disc(24, 22, 7.5, RED)
    c.arrow(24, 27, 24, 17.5, 2.2, 4.5, WHITE)


def icon_db_serv(c):
    cylinder(c)
    gear(c, 23.5, 22.5, 8, ORANGE)


def icon_db_task(c):
    cylinder(c)
    c.box(17, 15, 30, 30, PAPER, 1.0, GREY)
    for k in range(3):
        y = 19 + 3.6 * k
        c.rect(19, y - 0.9, 20.8, y + 0.9, GREEN)
        c.line(22.5, y, 28, y, 1.2, GREY)


def icon_decoder(c):
    c.box(3, 5, 29, 27, hexcol('e4eef9'), 3.0, BLUE)
    square_wave(c, 6, 11, 13, 21, BLUE)
    c.arrow(13.5, 16, 19, 16, 1.4, 3.2, DARK)
    screen_wave(c, 19.5, 10, 26.5, 22, BLUE)


def icon_decoder_ch(c):
    for k in range(4):
        y = 5 + 6 * k
        col = BLUE if k < 3 else LBLUE
        c.box(5, y, 27, y + 4.6, col, 1.0)
    c.rect(5, 27, 27, 28.2, DARK)


def icon_dev_add(c):
    device_box(c)
    badge_plus(c)


def icon_dev_del(c):
    device_box(c)
    badge_cross(c)


def icon_encoder(c):
    c.box(3, 5, 29, 27, hexcol('fbeedd'), 3.0, ORANGE)
    screen_wave(c, 6, 10, 13, 22, darker(ORANGE, 0.8))
    c.arrow(13.5, 16, 19, 16, 1.4, 3.2, DARK)
    square_wave(c, 19.5, 11, 26.5, 21, darker(ORANGE, 0.8))


def icon_info(c):
    c.disc(16, 16, 14, BLUE)
    c.circle(16, 9, 2.2, WHITE)
    c.rect(14, 13, 18, 24, WHITE, 1)
    c.rect(12, 22, 20, 25, WHITE, 1)
    c.rect(12, 13, 16, 15.5, WHITE)


def icon_log(c):
    document(c, 4, 2, 22, 28)


def icon_log_add(c):
    icon_log(c)
    badge_plus(c)


def icon_log_del(c):
    icon_log(c)
    badge_cross(c)


def icon_mic(c):
    c.rect(10, 3, 22, 20, DARK, 6)
    c.rect(11, 4, 21, 19, GREY, 5)
    for y in (8, 11, 14):
        c.line(13, y, 19, y, 1.0, hexcol('c9ccd1'))
    c.ring(16, 13, 9, 1.8, DARK, 180, 360)
    c.line(16, 22, 16, 27, 1.8, DARK)
    c.line(10, 28, 22, 28, 2.0, DARK)


def icon_monitor(c):
    c.box(2, 4, 30, 23, DARK, 2.0, hexcol('1c1f23'))
    c.rect(4, 6, 28, 21, LBLUE)
    c.polygon([(13, 23), (19, 23), (21, 28), (11, 28)], GREY)
    c.rect(8, 28, 24, 30, DARK, 1)


def icon_mux(c):
    c.box(9, 3, 23, 29, hexcol('e2e5e9'), 2.0, DARK)
    ins = [8, 16, 24]
    for y in ins:
        c.line(2, y, 9, y, 1.6, TEAL)
        c.line(23, y, 30, y, 1.6, TEAL)
    c.line(10, 8, 22, 24, 1.6, TEAL)
    c.line(10, 16, 22, 8, 1.6, TEAL)
    c.line(10, 24, 22, 16, 1.6, TEAL)
    for y in ins:
        c.circle(9, y, 1.7, DARK)
        c.circle(23, y, 1.7, DARK)


def icon_net(c):
    nodes = [(16, 6), (6, 25), (26, 25)]
    for a in range(3):
        for b in range(a + 1, 3):
            c.line(nodes[a][0], nodes[a][1], nodes[b][0], nodes[b][1], 2.0, GREY)
    for x, y in nodes:
        c.disc(x, y, 4.6, TEAL)


def icon_net_channel(c):
    c.disc(16, 16, 6, TEAL)
    c.circle(16, 16, 2.2, WHITE)
    c.arrow(10, 16, 2, 16, 2.0, 4.5, BLUE)
    c.arrow(22, 16, 30, 16, 2.0, 4.5, BLUE)
    c.line(16, 3, 16, 10, 1.6, GREY)
    c.line(16, 22, 16, 29, 1.6, GREY)


def icon_open(c):
    folder = hexcol('d9a521')
    c.polygon([(2, 7), (11, 7), (13, 10), (26, 10), (26, 27), (2, 27)], darker(folder))
    c.polygon([(3, 8), (10.5, 8), (12.5, 11), (25, 11), (25, 26), (3, 26)], folder)
    c.rect(6, 13, 23, 22, PAPER)
    c.polygon([(6, 15), (31, 15), (26, 27), (2, 27)], darker(YELLOW, 0.85))
    c.polygon([(6.8, 16), (29.5, 16), (25.3, 26), (3.5, 26)], YELLOW)


def icon_page(c):
    document(c, 6, 3, 26, 29, lines=False)


def icon_phy(c):
    c.box(4, 6, 28, 26, hexcol('c9ccd1'), 2.0, DARK)
    c.polygon([(8, 10), (24, 10), (24, 20), (20, 20), (20, 23), (12, 23), (12, 20), (8, 20)], DARK)
    for k in range(8):
        x = 9.8 + 1.77 * k
        c.rect(x - 0.5, 10.5, x + 0.5, 14, hexcol('e8c25a'))
    c.circle(6.5, 8.5, 1.0, GREEN)
    c.circle(25.5, 8.5, 1.0, YELLOW)


def icon_radio(c):
    c.line(21, 2, 21, 9, 2.4, DARK)
    c.box(8, 8, 24, 30, hexcol('454b54'), 2.0, hexcol('1c1f23'))
    c.rect(10.5, 10.5, 21.5, 16, LBLUE, 1)
    for y in (19, 22, 25):
        for x in (12, 16, 20):
            c.circle(x, y, 1.0, hexcol('9aa1aa'))
    c.circle(11, 5, 1.6, RED)


def icon_radio_port(c):
    c.disc(16, 16, 14, GREY, DARK)
    c.circle(16, 16, 10.5, hexcol('3c4149'))
    for k in range(8):
        ang = 2 * math.pi * k / 8 - math.pi / 2
        c.circle(16 + 7 * math.cos(ang), 16 + 7 * math.sin(ang), 1.6, hexcol('e8c25a'))
    c.rect(14.5, 1.5, 17.5, 5.5, DARK)


def icon_recorder_ctrl(c):
    c.disc(16, 16, 14, hexcol('454b54'), hexcol('1c1f23'))
    c.circle(16, 16, 10.5, hexcol('e2e5e9'))
    c.disc(16, 16, 7, RED)


def icon_report(c):
    c.box(2, 3, 30, 29, WHITE, 1.5, GREY)
    c.line(6, 25, 26, 25, 1.2, DARK)
    c.line(6, 7, 6, 25, 1.2, DARK)
    for k, (h, col) in enumerate(((8, BLUE), (14, GREEN), (10, ORANGE), (16, RED))):
        x = 9 + 4.5 * k
        c.rect(x, 25 - h, x + 3, 24.4, col)


def icon_reset_dev(c):
    c.ring(16, 17, 10, 3.4, RED, 120, 420 - 30)
    # The arrow head at the gap, pointing along the arc.
    ang = math.radians(120)
    x, y = 16 + 10 * math.cos(ang), 17 - 10 * math.sin(ang)
    c.polygon([(x - 5.5, y - 3.5), (x + 3.5, y - 0.5), (x - 2.0, y + 6.0)], RED)
    c.line(16, 3, 16, 14, 3.0, DARK)


def icon_save(c):
    floppy(c)


def icon_save_as(c):
    floppy(c)
    # A pencil over the disk.
    c.line(30, 12, 17, 27, 5.2, darker(YELLOW))
    c.line(30, 12, 18, 26, 3.4, YELLOW)
    c.polygon([(16.1, 25.2), (18.8, 27.6), (14.6, 29.4)], hexcol('f1d3a4'))
    c.line(28.2, 14.1, 31, 10.9, 3.4, RED)


def icon_server_connect(c):
    for k in range(3):
        y = 3 + 7 * k
        c.box(3, y, 21, y + 6, hexcol('5a616b'), 1.0, DARK)
        c.circle(6, y + 3, 1.1, GREEN)
        c.line(10, y + 3, 18, y + 3, 1.0, hexcol('9aa1aa'))
    c.line(12, 24, 12, 28, 1.6, DARK)
    c.disc(24, 23, 7.5, TEAL)
    c.ring(24, 23, 3.6, 1.4, WHITE)
    c.line(19, 28, 29, 28, 1.2, WHITE)


def icon_trace(c):
    document(c, 3, 2, 21, 26)
    c.ring(20, 19, 6.5, 2.4, DARK)
    c.circle(20, 19, 5.3, hexcol('d8e8f8', 170))
    c.line(24.5, 23.5, 29.5, 28.5, 3.4, DARK)


def icon_transmit(c):
    c.polygon([(16, 9), (22, 30), (19.5, 30), (16, 17), (12.5, 30), (10, 30)], DARK)
    c.line(12.5, 24, 19.5, 24, 1.4, DARK)
    c.circle(16, 9, 2.4, RED)
    for r in (6, 10):
        c.ring(16, 9, r, 1.6, BLUE, 120, 240)
        c.ring(16, 9, r, 1.6, BLUE, -60, 60)


def icon_user_add(c):
    person(c, 13, BLUE)
    badge_plus(c)


def icon_win_cascade(c):
    small_window(c, 2, 2, 18, 16)
    small_window(c, 8, 8, 24, 22)
    small_window(c, 14, 14, 30, 28)


def icon_win_closeAct(c):
    small_window(c, 3, 3, 27, 25)
    badge_cross(c)


def icon_win_closeAll(c):
    small_window(c, 2, 2, 20, 17)
    small_window(c, 8, 8, 26, 23)
    badge_cross(c)


def icon_win_tile(c):
    small_window(c, 2, 2, 15, 15)
    small_window(c, 17, 2, 30, 15)
    small_window(c, 2, 17, 15, 30)
    small_window(c, 17, 17, 30, 30)


# ------------------------------------------------------------------ logo --
GLYPHS = {
    # Strokes in a unit box (x right, y down), and the glyph's width.
    'Z': (1.0, [[(0, 0), (1, 0), (0, 1), (1, 1)]]),
    '-': (0.7, [[(0.1, 0.55), (0.6, 0.55)]]),
    '7': (1.0, [[(0, 0), (1, 0), (0.38, 1)]]),
    '4': (1.0, [[(0.72, 1), (0.72, 0), (0, 0.68), (1, 0.68)]]),
}


def text_width(text, h):
    gap = h * 0.22
    w = 0.0
    for ch in text:
        w += (0.82 if ch == '0' else GLYPHS[ch][0] * 0.82) * h + gap
    return w - gap


def logo(c):
    h, stroke = 24.0, 4.5
    text = 'Z-740'
    x = (c.w - text_width(text, h)) / 2.0
    y = 10.0
    gap = h * 0.22
    for ch in text:
        if ch == '0':
            w = h * 0.82
            cx, cy = x + w / 2, y + h / 2
            rx, ry = w / 2, h / 2
            steps = 48
            pts = [(cx + rx * math.cos(2 * math.pi * k / steps), cy + ry * math.sin(2 * math.pi * k / steps))
                   for k in range(steps + 1)]
            c.polyline(pts, stroke, hexcol('1f3f73'))
            x += w + gap
            continue
        gw, strokes = GLYPHS[ch]
        w = gw * h * 0.82
        for s in strokes:
            c.polyline([(x + px * w, y + py * h) for px, py in s], stroke, hexcol('1f3f73'))
        x += w + gap
    c.rect(10, 43, 118, 46.5, ORANGE, 1.5)


ICONS = {
    'arp': icon_arp,
    'channel': icon_channel,
    'chip': icon_chip,
    'codec': icon_codec,
    'connect': icon_connect,
    'db_read': icon_db_read,
    'db_save': icon_db_save,
    'db_serv': icon_db_serv,
    'db_task': icon_db_task,
    'decoder': icon_decoder,
    'decoder_ch': icon_decoder_ch,
    'dev_add': icon_dev_add,
    'dev_del': icon_dev_del,
    'encoder': icon_encoder,
    'info': icon_info,
    'log_add': icon_log_add,
    'log_del': icon_log_del,
    'mic': icon_mic,
    'monitor': icon_monitor,
    'mux': icon_mux,
    'net': icon_net,
    'net_channel': icon_net_channel,
    'open': icon_open,
    'page': icon_page,
    'phy': icon_phy,
    'radio': icon_radio,
    'radio_port': icon_radio_port,
    'recorder_ctrl': icon_recorder_ctrl,
    'report': icon_report,
    'reset_dev': icon_reset_dev,
    'save': icon_save,
    'save_as': icon_save_as,
    'server_connect': icon_server_connect,
    'trace': icon_trace,
    'transmit': icon_transmit,
    'user_add': icon_user_add,
    'win_cascade': icon_win_cascade,
    'win_closeAct': icon_win_closeAct,
    'win_closeAll': icon_win_closeAll,
    'win_tile': icon_win_tile,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'images')
    os.makedirs(out, exist_ok=True)
    only = set(sys.argv[2:])
    for name, fn in sorted(ICONS.items()):
        if only and name not in only:
            continue
        c = Canvas(32, 32)
        fn(c)
        c.png(os.path.join(out, name + '.png'))
    if not only or 'logo' in only:
        c = Canvas(128, 58)
        logo(c)
        c.png(os.path.join(out, 'logo.png'))


if __name__ == '__main__':
    main()
