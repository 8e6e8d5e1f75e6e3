#!/usr/bin/env python3
"""Writes the chart engine's symbol library (data/S52Symbols.txt): point symbols, complex line styles and
area patterns as vector drawings.

The drawings are made here in millimetres (x right, y up, the symbol's position at 0,0) and written in the
file's units of 0.01 mm (x right, y down, from the top-left corner of the symbol's box). Run it after a
change and commit both files:

    python3 platform/chartengine/tools/make_s52_symbols.py

File format (read by S52Library.cpp):
    ORVELD-S52-SYMBOLS 1
    SYMBOL <name> size <w> <h> pivot <x> <y>
    LINESTYLE <name> repeat <length>            x runs along the line, y to its right (here: y up = left)
    PATTERN <name> spacing <w> <h> [stagger]
      P fill=<colour> edge=<colour> w=<width> [a=<transparency 0-3>] : x,y x,y ...   closed polygon
      L c=<colour> w=<width> [dash=<on>,<off>] : x,y x,y ...                         polyline
      C fill=<colour> edge=<colour> w=<width> [dash=<on>,<off>] : x,y r              circle
      T c=<colour> h=<height> [bold] : x,y <text>                                    text centred at x,y
    END
Colours: an S-52 colour token; obj1..obj4 the object's COLOUR values; bands the object's colours in the
bands of its COLPAT (bands/<token> falls back to the token when the object has no colour); - none.
"""
import math
import os
import sys

TILT = math.radians(20.0)   # paper-chart buoys and their topmarks lean to the right

symbols = []
linestyles = []
patterns = []


class Drawing:
    def __init__(self, kind, name, **header):
        self.kind = kind
        self.name = name
        self.header = header
        self.items = []

    # --- items in millimetres, y up ---
    def poly(self, pts, fill='-', edge='CHBLK', w=0.3, a=0):
        self.items.append(('P', [tuple(p) for p in pts], dict(fill=fill, edge=edge, w=w, a=a)))
        return self

    def line(self, pts, c='CHBLK', w=0.3, dash=None):
        self.items.append(('L', [tuple(p) for p in pts], dict(c=c, w=w, dash=dash)))
        return self

    def circle(self, centre, r, fill='-', edge='CHBLK', w=0.3, dash=None):
        self.items.append(('C', [tuple(centre)], dict(fill=fill, edge=edge, w=w, r=r, dash=dash)))
        return self

    def arc(self, centre, r, start, sweep, c='CHBLK', w=0.3, dash=None):
        """Arc from start (degrees, counter-clockwise from east) through sweep degrees."""
        n = max(3, int(abs(sweep) / 8) + 1)
        pts = [(centre[0] + r * math.cos(math.radians(start + sweep * i / n)),
                centre[1] + r * math.sin(math.radians(start + sweep * i / n))) for i in range(n + 1)]
        return self.line(pts, c, w, dash)

    def text(self, at, text, c='CHBLK', h=2.5, bold=False):
        self.items.append(('T', [tuple(at)], dict(c=c, h=h, text=text, bold=bold)))
        return self

    # --- bounding box in mm (y up) ---
    def bounds(self):
        xs, ys = [], []
        for kind, pts, o in self.items:
            pad = o.get('w', 0) / 2
            if kind == 'C':
                r = o['r'] + pad
                (x, y), = pts
                xs += [x - r, x + r]
                ys += [y - r, y + r]
            elif kind == 'T':
                (x, y), = pts
                half = o['h'] * 0.35 * max(1, len(o['text']))
                xs += [x - half, x + half]
                ys += [y - o['h'] / 2, y + o['h'] / 2]
            else:
                for x, y in pts:
                    xs += [x - pad, x + pad]
                    ys += [y - pad, y + pad]
        return min(xs + [0]), min(ys + [0]), max(xs + [0]), max(ys + [0])


def u(v):
    return int(round(v * 100))


def write_items(out, d, tx, ty):
    for kind, pts, o in d.items:
        coords = ' '.join('%d,%d' % (tx(x), ty(y)) for x, y in pts)
        if kind == 'P':
            extra = ' a=%d' % o['a'] if o['a'] else ''
            out.append('P fill=%s edge=%s w=%d%s : %s' % (o['fill'], o['edge'], u(o['w']), extra, coords))
        elif kind == 'L':
            dash = ' dash=%d,%d' % (u(o['dash'][0]), u(o['dash'][1])) if o['dash'] else ''
            out.append('L c=%s w=%d%s : %s' % (o['c'], u(o['w']), dash, coords))
        elif kind == 'C':
            dash = ' dash=%d,%d' % (u(o['dash'][0]), u(o['dash'][1])) if o['dash'] else ''
            out.append('C fill=%s edge=%s w=%d%s : %s %d' % (o['fill'], o['edge'], u(o['w']), dash, coords, u(o['r'])))
        elif kind == 'T':
            out.append('T c=%s h=%d%s : %s %s' % (o['c'], u(o['h']), ' bold' if o['bold'] else '', coords, o['text']))


def emit(out):
    for d in symbols:
        x0, y0, x1, y1 = d.bounds()
        out.append('SYMBOL %s size %d %d pivot %d %d' % (d.name, u(x1 - x0), u(y1 - y0), u(-x0), u(y1)))
        write_items(out, d, lambda x: u(x - x0), lambda y: u(y1 - y))
        out.append('END')
    for d in linestyles:
        out.append('LINESTYLE %s repeat %d' % (d.name, u(d.header['repeat'])))
        write_items(out, d, u, lambda y: u(-y))
        out.append('END')
    for d in patterns:
        sx, sy = d.header['spacing']
        out.append('PATTERN %s spacing %d %d%s' % (d.name, u(sx), u(sy), ' stagger' if d.header.get('stagger') else ''))
        write_items(out, d, u, lambda y: u(sy - y))
        out.append('END')


def sym(name):
    d = Drawing('SYMBOL', name)
    if any(s.name == name for s in symbols):
        raise SystemExit('duplicate symbol ' + name)
    symbols.append(d)
    return d


def lstyle(name, repeat):
    d = Drawing('LINESTYLE', name, repeat=repeat)
    linestyles.append(d)
    return d


def pattern(name, sx, sy, stagger=False):
    d = Drawing('PATTERN', name, spacing=(sx, sy), stagger=stagger)
    patterns.append(d)
    return d


# ---- geometry helpers (mm, y up) -------------------------------------------------------------------
def shear(pts, t=TILT, base=0.0):
    k = math.tan(t)
    return [(x + (y - base) * k, y) for x, y in pts]


def rotate(pts, deg, about=(0, 0)):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    return [(about[0] + (x - about[0]) * ca - (y - about[1]) * sa, about[1] + (x - about[0]) * sa + (y - about[1]) * ca)
            for x, y in pts]


def move(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def ellipse_pts(cx, cy, rx, ry, start=0, sweep=360, n=24):
    return [(cx + rx * math.cos(math.radians(start + sweep * i / n)), cy + ry * math.sin(math.radians(start + sweep * i / n)))
            for i in range(n + (0 if sweep == 360 else 1))]


def regular(cx, cy, r, sides, start=90):
    return [(cx + r * math.cos(math.radians(start + 360 * i / sides)), cy + r * math.sin(math.radians(start + 360 * i / sides)))
            for i in range(sides)]


def star(cx, cy, r1, r2, points=5):
    out = []
    for i in range(points * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(90 + 180 * i / points)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def position_circle(d, r=0.35, c='CHBLK'):
    d.circle((0, 0), r, fill='-', edge=c, w=0.25)


# ---- "?" for what the library does not know ------------------------------------------------------
sym('QUESMRK1').text((0, 0), '?', c='CHMGD', h=4.0, bold=True)

# ---- paper-chart buoys: leaning bodies in the object's colours ------------------------------------
def buoy(name, body, extra=None):
    d = sym(name)
    d.poly(shear(body), fill='bands', edge='CHBLK', w=0.3)
    if extra:
        extra(d)
    d.line([(-2.0, 0), (-0.55, 0)], w=0.25)
    d.line([(0.55, 0), (2.0, 0)], w=0.25)
    position_circle(d)
    return d

buoy('BOYCON01', [(-1.6, 0.45), (1.6, 0.45), (0, 4.0)])
buoy('BOYCAN01', [(-1.5, 0.45), (1.5, 0.45), (1.5, 3.2), (-1.5, 3.2)])
buoy('BOYSPH01', [(-1.6, 0.45)] + ellipse_pts(0, 0.45, 1.6, 2.3, 180, -180, 16)[1:-1] + [(1.6, 0.45)])
buoy('BOYPIL01', [(-1.4, 0.45), (1.4, 0.45), (0.55, 4.5), (-0.55, 4.5)])
buoy('BOYSPR01', [(-0.55, 0.45), (0.55, 0.45), (0.3, 4.6), (-0.3, 4.6)])
buoy('BOYBAR01', [(-1.6, 0.45), (1.6, 0.45), (2.1, 1.3), (1.6, 2.2), (-1.6, 2.2), (-2.1, 1.3)])
buoy('BOYSUP01', [(-2.8, 0.45), (2.8, 0.45), (1.9, 2.2), (-1.9, 2.2)],
     lambda d: d.line(shear([(0, 2.2), (0, 4.3)]), w=0.4))
buoy('BOYGEN03', [(-1.2, 0.45), (1.2, 0.45), (0.5, 3.6), (-0.5, 3.6)])
buoy('BOYMOR11', [(-1.8, 0.45), (1.8, 0.45), (2.2, 1.2), (1.8, 2.0), (-1.8, 2.0), (-2.2, 1.2)],
     lambda d: d.circle(shear([(0, 2.7)])[0], 0.6, w=0.3))

# ---- simplified buoys --------------------------------------------------------------------------------
d = sym('BOYLAT23')   # port hand (can), in its own colour
d.poly([(-1.3, -1.3), (1.3, -1.3), (1.3, 1.3), (-1.3, 1.3)], fill='obj1', edge='CHBLK', w=0.3)
d = sym('BOYLAT24')   # starboard hand (cone)
d.poly([(-1.6, -1.2), (1.6, -1.2), (0, 1.9)], fill='obj1', edge='CHBLK', w=0.3)

def cardinal_simplified(name, upper_up, lower_up, bands):
    d = sym(name)
    h = 1.0
    for i, col in enumerate(bands):      # body, bottom band first
        y0 = -1.5 + i * (3.0 / len(bands))
        y1 = -1.5 + (i + 1) * (3.0 / len(bands))
        d.poly([(-1.0, y0), (1.0, y0), (1.0, y1), (-1.0, y1)], fill=col, edge='-', w=0)
    d.poly([(-1.0, -1.5), (1.0, -1.5), (1.0, 1.5), (-1.0, 1.5)], fill='-', edge='CHBLK', w=0.25)
    def tri(base, up):
        return [(-0.9, base), (0.9, base), (0, base + h)] if up else [(-0.9, base + h), (0.9, base + h), (0, base)]
    d.poly(tri(1.9, lower_up), fill='CHBLK', edge='CHBLK', w=0.15)
    d.poly(tri(3.1, upper_up), fill='CHBLK', edge='CHBLK', w=0.15)
    return d

cardinal_simplified('BOYCAR01', True, True, ['CHYLW', 'CHBLK'])                 # north
cardinal_simplified('BOYCAR02', True, False, ['CHBLK', 'CHYLW', 'CHBLK'])       # east
cardinal_simplified('BOYCAR03', False, False, ['CHBLK', 'CHYLW'])               # south
cardinal_simplified('BOYCAR04', False, True, ['CHYLW', 'CHBLK', 'CHYLW'])       # west

d = sym('BOYISD12')
d.poly([(-1.0, -1.5), (1.0, -1.5), (1.0, -0.5), (-1.0, -0.5)], fill='CHBLK', edge='-', w=0)
d.poly([(-1.0, -0.5), (1.0, -0.5), (1.0, 0.5), (-1.0, 0.5)], fill='CHRED', edge='-', w=0)
d.poly([(-1.0, 0.5), (1.0, 0.5), (1.0, 1.5), (-1.0, 1.5)], fill='CHBLK', edge='-', w=0)
d.poly([(-1.0, -1.5), (1.0, -1.5), (1.0, 1.5), (-1.0, 1.5)], fill='-', edge='CHBLK', w=0.25)
d.circle((0, 2.25), 0.55, fill='CHBLK', edge='CHBLK', w=0.1)
d.circle((0, 3.45), 0.55, fill='CHBLK', edge='CHBLK', w=0.1)
d = sym('BOYSAW12')
d.circle((0, 0), 1.5, fill='CHWHT', edge='-', w=0)
d.poly(ellipse_pts(0, 0, 1.5, 1.5, 90, 180, 12), fill='CHRED', edge='-', w=0)
d.circle((0, 0), 1.5, fill='-', edge='CHBLK', w=0.25)
d.circle((0, 2.3), 0.6, fill='CHRED', edge='CHBLK', w=0.15)
d = sym('BOYSPP11')
d.circle((0, 0), 1.4, fill='CHYLW', edge='CHBLK', w=0.25)
d.line([(-0.7, 1.9), (0.7, 3.3)], c='CHYLW', w=0.45)
d.line([(-0.7, 3.3), (0.7, 1.9)], c='CHYLW', w=0.45)
d = sym('BOYSPP25')
d.poly([(-1.3, -1.3), (1.3, -1.3), (1.3, 1.3), (-1.3, 1.3)], fill='CHYLW', edge='CHBLK', w=0.25)
d.text((0, 0), 'O', c='CHBLK', h=1.8, bold=True)
d = sym('BOYINB01')
d.poly(ellipse_pts(0, 0, 2.0, 1.1), fill='obj1', edge='CHBLK', w=0.3)
d.circle((0, 1.7), 0.55, w=0.3)
d = sym('BOYDEF03')
d.circle((0, 0), 1.3, fill='bands', edge='CHBLK', w=0.3)

# ---- light float and light vessel ---------------------------------------------------------------------
def vessel(d, scale=1.0):
    hull = [(-2.6, 0.4), (2.6, 0.4), (3.1, 1.5), (-3.1, 1.5)]
    d.poly([(x * scale, y * scale) for x, y in hull], fill='bands/CHBLK', edge='CHBLK', w=0.3)
    d.line([(0, 1.5 * scale), (0, 3.6 * scale)], w=0.35)
    d.circle((0, 4.2 * scale), 0.5 * scale, fill='-', edge='CHBLK', w=0.3)
    position_circle(d)

vessel(sym('LITFLT01'), 0.8)
vessel(sym('LITVES01'), 1.0)
d = sym('LITFLT02')
d.poly([(-1.8, -0.8), (1.8, -0.8), (2.2, 0.6), (-2.2, 0.6)], fill='bands/CHBLK', edge='CHBLK', w=0.25)
d.line([(0, 0.6), (0, 1.8)], w=0.3)
d = sym('LITVES02')
d.poly([(-2.4, -0.8), (2.4, -0.8), (2.8, 0.7), (-2.8, 0.7)], fill='bands/CHBLK', edge='CHBLK', w=0.25)
d.line([(0, 0.7), (0, 2.2)], w=0.3)
d.circle((0, 2.6), 0.4, w=0.25)

# ---- beacons ----------------------------------------------------------------------------------------------
def beacon_base(d):
    d.line([(-1.8, 0), (-0.55, 0)], w=0.25)
    d.line([(0.55, 0), (1.8, 0)], w=0.25)
    position_circle(d)

d = sym('BCNSTK02')   # stake, pole
d.poly([(-0.35, 0.45), (0.35, 0.45), (0.35, 5.8), (-0.35, 5.8)], fill='bands/CHBLK', edge='CHBLK', w=0.2)
beacon_base(d)
d = sym('BCNGEN01')   # beacon in general (pile, buoyant beacon)
d.poly([(-0.6, 0.45), (0.6, 0.45), (0.6, 5.0), (-0.6, 5.0)], fill='bands', edge='CHBLK', w=0.3)
beacon_base(d)
d = sym('BCNDEF13')
d.poly([(-0.5, 0.45), (0.5, 0.45), (0.5, 5.0), (-0.5, 5.0)], fill='bands', edge='CHBLK', w=0.3)
d.circle((0, 5.6), 0.45, fill='-', edge='CHBLK', w=0.25)
beacon_base(d)
d = sym('BCNTOW01')   # tower
d.poly([(-1.5, 0.45), (1.5, 0.45), (0.75, 5.6), (-0.75, 5.6)], fill='bands', edge='CHBLK', w=0.3)
beacon_base(d)
d = sym('BCNLTC01')   # lattice
d.poly([(-1.5, 0.45), (1.5, 0.45), (0.75, 5.6), (-0.75, 5.6)], fill='-', edge='CHBLK', w=0.3)
for y0, y1 in ((0.45, 2.2), (2.2, 3.9), (3.9, 5.6)):
    def x_at(y):
        return 1.5 - 0.75 * (y - 0.45) / 5.15
    d.line([(-x_at(y0), y0), (x_at(y1), y1)], w=0.2)
    d.line([(x_at(y0), y0), (-x_at(y1), y1)], w=0.2)
beacon_base(d)
d = sym('PRICKE03')   # withy
d.line([(0, 0.45), (0, 5.6)], w=0.35)
for y in (2.6, 3.6, 4.6):
    d.line([(0, y), (-0.9, y - 0.9)], w=0.3)
    d.line([(0, y), (0.9, y - 0.9)], w=0.3)
beacon_base(d)
for name, colour in (('CAIRNS01', 'LANDF'), ('CAIRNS11', 'CHBLK')):
    d = sym(name)
    d.poly([(-1.6, 0.3), (1.6, 0.3), (0.9, 1.6), (0.4, 2.6), (-0.4, 2.6), (-0.9, 1.6)], fill='-', edge=colour, w=0.3)
    d.line([(-1.2, 1.1), (1.2, 1.1)], c=colour, w=0.2)
    d.line([(-0.7, 1.9), (0.7, 1.9)], c=colour, w=0.2)
    position_circle(d, c=colour)

def simple_beacon(name, top):
    d = sym(name)
    d.line([(0, 0), (0, 1.6)], w=0.35)
    d.line([(-1.0, 0), (1.0, 0)], w=0.35)
    top(d)
    return d

simple_beacon('BCNLAT21', lambda d: d.poly([(-1.0, 1.6), (1.0, 1.6), (1.0, 3.6), (-1.0, 3.6)], fill='obj1', edge='CHBLK', w=0.25))
simple_beacon('BCNLAT22', lambda d: d.poly([(-1.2, 1.6), (1.2, 1.6), (0, 3.8)], fill='obj1', edge='CHBLK', w=0.25))
simple_beacon('BCNSAW21', lambda d: d.circle((0, 2.6), 1.0, fill='CHRED', edge='CHBLK', w=0.25))
simple_beacon('BCNSPP21', lambda d: d.poly([(0, 1.6), (1.0, 2.6), (0, 3.6), (-1.0, 2.6)], fill='CHYLW', edge='CHBLK', w=0.25))
simple_beacon('BCNGEN03', lambda d: d.poly([(-0.9, 1.6), (0.9, 1.6), (0.9, 3.4), (-0.9, 3.4)], fill='bands', edge='CHBLK', w=0.25))
def isd_top(d):
    d.poly([(-0.9, 1.6), (0.9, 1.6), (0.9, 3.0), (-0.9, 3.0)], fill='CHBLK', edge='CHBLK', w=0.2)
    d.line([(-0.9, 2.3), (0.9, 2.3)], c='CHRED', w=0.45)
    d.circle((0, 3.6), 0.45, fill='CHBLK', edge='CHBLK', w=0.1)
    d.circle((0, 4.6), 0.45, fill='CHBLK', edge='CHBLK', w=0.1)
simple_beacon('BCNISD21', isd_top)
for i, (up1, up2, bands) in enumerate(((True, True, ['CHYLW', 'CHBLK']), (True, False, ['CHBLK', 'CHYLW', 'CHBLK']),
                                       (False, False, ['CHBLK', 'CHYLW']), (False, True, ['CHYLW', 'CHBLK', 'CHYLW']))):
    def top(d, up1=up1, up2=up2, bands=bands):
        for k, col in enumerate(bands):
            y0 = 1.6 + k * 1.8 / len(bands)
            y1 = 1.6 + (k + 1) * 1.8 / len(bands)
            d.poly([(-0.8, y0), (0.8, y0), (0.8, y1), (-0.8, y1)], fill=col, edge='-', w=0)
        d.poly([(-0.8, 1.6), (0.8, 1.6), (0.8, 3.4), (-0.8, 3.4)], fill='-', edge='CHBLK', w=0.2)
        for base, up in ((3.7, up2), (4.8, up1)):
            pts = [(-0.8, base), (0.8, base), (0, base + 0.9)] if up else [(-0.8, base + 0.9), (0.8, base + 0.9), (0, base)]
            d.poly(pts, fill='CHBLK', edge='CHBLK', w=0.1)
    simple_beacon('BCNCAR0%d' % (i + 1), top)

# ---- topmarks: one shape, a floating (leaning, above a buoy) and a rigid (above a beacon) form --------
def tm_cone_up(b=0.0):
    return [[(-1.0, b), (1.0, b), (0, b + 1.7)]]
def tm_cone_down(b=0.0):
    return [[(-1.0, b + 1.7), (1.0, b + 1.7), (0, b)]]
TOPMARK_SHAPES = {
    'cone_up': lambda: ('P', tm_cone_up()),
    'cone_down': lambda: ('P', tm_cone_down()),
    'cones_up': lambda: ('P', tm_cone_up() + tm_cone_up(2.0)),
    'cones_down': lambda: ('P', tm_cone_down() + tm_cone_down(2.0)),
    'cones_base_to_base': lambda: ('P', tm_cone_down() + tm_cone_up(1.9)),
    'cones_point_to_point': lambda: ('P', tm_cone_up() + tm_cone_down(1.9)),
    'sphere': lambda: ('C', [((0, 0.95), 0.9)]),
    'spheres': lambda: ('C', [((0, 0.8), 0.75), ((0, 2.5), 0.75)]),
    'cylinder': lambda: ('P', [[(-0.85, 0), (0.85, 0), (0.85, 1.7), (-0.85, 1.7)]]),
    'board': lambda: ('P', [[(-1.1, 0.2), (1.1, 0.2), (1.1, 1.5), (-1.1, 1.5)]]),
    'rhombus': lambda: ('P', [[(0, 0), (1.0, 1.2), (0, 2.4), (-1.0, 1.2)]]),
    'cube': lambda: ('P', [[(0, 0), (0.85, 0.85), (0, 1.7), (-0.85, 0.85)]]),
    'x_shape': lambda: ('L', [[(-0.9, 0.1), (0.9, 1.9)], [(-0.9, 1.9), (0.9, 0.1)]]),
    'cross': lambda: ('L', [[(0, 0), (0, 2.0)], [(-0.9, 1.3), (0.9, 1.3)]]),
    't_shape': lambda: ('L', [[(0, 0), (0, 1.8)], [(-0.9, 1.8), (0.9, 1.8)]]),
    'besom_up': lambda: ('L', [[(0, 0), (0, 1.9)], [(0, 0.8), (-0.7, 1.8)], [(0, 0.8), (0.7, 1.8)]]),
    'besom_down': lambda: ('L', [[(0, 0), (0, 1.9)], [(0, 1.1), (-0.7, 0.1)], [(0, 1.1), (0.7, 0.1)]]),
    'default': lambda: ('D', None),
}

def topmark(name, shape, floating):
    d = sym(name)
    kind, parts = TOPMARK_SHAPES[shape]()
    if floating:
        # Above the top of the leaning buoy bodies.
        base = (4.9 * math.tan(TILT), 4.9)
        tf = lambda pts: move(rotate(pts, -math.degrees(TILT)), base[0], base[1])
    else:
        base = (0, 6.0)
        tf = lambda pts: move(pts, base[0], base[1])
    d.line([(0, 0), (0, 0)], c='-', w=0)   # keeps the position inside the symbol's box
    if kind == 'P':
        for p in parts:
            d.poly(tf(p), fill='bands/CHBLK', edge='CHBLK', w=0.2)
    elif kind == 'C':
        for c, r in parts:
            d.circle(tf([c])[0], r, fill='bands/CHBLK', edge='CHBLK', w=0.2)
    elif kind == 'L':
        for p in parts:
            d.line(tf(p), c='obj1', w=0.45)
    else:
        d.circle(tf([(0, 0.8)])[0], 0.7, fill='-', edge='CHMGD', w=0.3)
        d.line(tf([(0, 0), (0, 0.1)]), c='CHMGD', w=0.3)
    return d

FLOATING = {'TOPMAR02': 'cone_up', 'TOPMAR04': 'cone_down', 'TOPMAR05': 'cones_up', 'TOPMAR06': 'cones_down',
            'TOPMAR07': 'cones_base_to_base', 'TOPMAR08': 'cones_point_to_point', 'TOPMAR10': 'sphere',
            'TOPMAR12': 'spheres', 'TOPMAR13': 'cylinder', 'TOPMAR14': 'board', 'TOPMAR16': 'cube',
            'TOPMAR17': 'cross', 'TOPMAR18': 't_shape', 'TOPMAR19': 'rhombus', 'TOPMAR65': 'x_shape', 'TMARDEF2': 'default'}
RIGID = {'TOPMAR22': 'cone_up', 'TOPMAR24': 'cone_down', 'TOPMAR25': 'cones_up', 'TOPMAR26': 'cones_down',
         'TOPMAR27': 'cones_base_to_base', 'TOPMAR28': 'cones_point_to_point', 'TOPMAR30': 'sphere',
         'TOPMAR32': 'spheres', 'TOPMAR33': 'cylinder', 'TOPMAR34': 'board', 'TOPMAR35': 'rhombus', 'TOPMAR36': 'cube',
         'TOPMAR85': 'x_shape', 'TOPMAR86': 'cross', 'TOPMAR87': 'besom_up', 'TOPMAR88': 'besom_down',
         'TOPMAR89': 't_shape', 'TMARDEF1': 'default'}
for n, s in FLOATING.items():
    topmark(n, s, True)
for n, s in RIGID.items():
    topmark(n, s, False)

# ---- daymarks ---------------------------------------------------------------------------------------------
d = sym('DAYSQR01')
d.poly([(-1.4, 0.5), (1.4, 0.5), (1.4, 3.3), (-1.4, 3.3)], fill='bands', edge='CHBLK', w=0.3)
d.line([(0, 0), (0, 0.5)], w=0.3)
d = sym('DAYTRI01')
d.poly([(-1.6, 0.5), (1.6, 0.5), (0, 3.3)], fill='bands', edge='CHBLK', w=0.3)
d.line([(0, 0), (0, 0.5)], w=0.3)
d = sym('DAYTRI05')
d.poly([(-1.6, 3.3), (1.6, 3.3), (0, 0.5)], fill='bands', edge='CHBLK', w=0.3)
d.line([(0, 0), (0, 0.5)], w=0.3)

# ---- lights ----------------------------------------------------------------------------------------------
def flare(name, colour):
    d = sym(name)
    pts = [(0, 0)] + [(1.05 * math.sin(math.radians(a)) * (1 - math.cos(math.radians(a))) * 1.2,
                       3.6 * (1 - math.cos(math.radians(a)))) for a in range(10, 180, 10)]
    right = [(x, y) for x, y in pts]
    left = [(-x, y) for x, y in reversed(pts[1:])]
    d.poly(right + [(0, 7.2)] + left, fill=colour, edge='CHBLK', w=0.2)
    return d

flare('LIGHTS11', 'LITRD')
flare('LIGHTS12', 'LITGN')
flare('LIGHTS13', 'LITYW')
flare('LITDEF11', 'CHMGD')
d = sym('LIGHTS81')   # strip light
d.line([(-1.5, 0), (1.5, 0)], c='LITYW', w=0.6)
d.circle((0, 0), 0.4, fill='CHBLK', edge='-', w=0)
d = sym('LIGHTS82')   # floodlight
d.circle((0, 0), 0.6, fill='LITYW', edge='CHBLK', w=0.2)
for a in range(30, 180, 30):
    d.line([(1.0 * math.cos(math.radians(a)), 1.0 * math.sin(math.radians(a))),
            (2.0 * math.cos(math.radians(a)), 2.0 * math.sin(math.radians(a)))], c='CHBLK', w=0.2)

# ---- dangers ----------------------------------------------------------------------------------------------
d = sym('ISODGR01')
d.circle((0, 0), 2.3, fill='DEPVS', edge='ISDNG', w=0.55)
d.line([(-1.2, -1.2), (1.2, 1.2)], c='ISDNG', w=0.55)
d.line([(-1.2, 1.2), (1.2, -1.2)], c='ISDNG', w=0.55)
d = sym('DANGER01')   # hazard of known depth at or shallower than the safety contour
d.circle((0, 0), 2.6, fill='DEPVS', edge='CHBLK', w=0.3, dash=(0.3, 0.45))
d = sym('DANGER02')   # hazard of known depth deeper than the safety contour
d.circle((0, 0), 2.6, fill='-', edge='CHGRD', w=0.3, dash=(0.3, 0.45))
d = sym('OBSTRN01')   # obstruction of unknown depth
d.circle((0, 0), 1.8, fill='DEPVS', edge='CHBLK', w=0.3, dash=(0.3, 0.45))
d.circle((0, 0), 0.3, fill='CHBLK', edge='-', w=0)
d = sym('OBSTRN03')   # obstruction which covers and uncovers
d.circle((0, 0), 1.8, fill='DEPIT', edge='CHBLK', w=0.3, dash=(0.3, 0.45))
d.circle((0, 0), 0.3, fill='CHBLK', edge='-', w=0)
d = sym('OBSTRN11')   # obstruction above water
d.circle((0, 0), 1.8, fill='CHBRN', edge='CSTLN', w=0.3)
d.circle((0, 0), 0.3, fill='CHBLK', edge='-', w=0)
d = sym('UWTROC03')   # rock always under water
d.line([(-1.4, 0), (1.4, 0)], w=0.35)
d.line([(0, -1.4), (0, 1.4)], w=0.35)
d = sym('UWTROC04')   # rock which covers and uncovers or awash
d.line([(-1.4, 0), (1.4, 0)], w=0.35)
d.line([(0, -1.4), (0, 1.4)], w=0.35)
d.line([(-1.0, -1.0), (1.0, 1.0)], w=0.3)
d.line([(-1.0, 1.0), (1.0, -1.0)], w=0.3)
d = sym('WRECKS01')   # wreck showing any part of the hull
d.poly(ellipse_pts(0, 0, 2.6, 1.2, 180, 180, 12), fill='CHBLK', edge='CHBLK', w=0.2)
d.line([(-2.6, 0), (2.6, 0)], w=0.3)
d.line([(-0.9, 0), (-1.4, 1.3)], w=0.3)
d.line([(0.6, 0), (0.2, 1.6)], w=0.3)
def wreck_lines(d):
    d.line([(-2.2, 0), (2.2, 0)], w=0.35)
    d.line([(0, -0.8), (0, 0.8)], w=0.35)
    d.line([(-1.0, -0.6), (-1.0, 0.6)], w=0.3)
    d.line([(1.0, -0.6), (1.0, 0.6)], w=0.3)
wreck_lines(sym('WRECKS04'))   # non-dangerous wreck
d = sym('WRECKS05')            # dangerous wreck
d.poly(ellipse_pts(0, 0, 3.0, 1.7), fill='DEPVS', edge='CHBLK', w=0.3)
wreck_lines(d)
d = sym('FOULGND1')
d.line([(-1.4, -0.5), (1.4, -0.5)], w=0.25)
d.line([(-1.4, 0.5), (1.4, 0.5)], w=0.25)
d.line([(-0.5, -1.4), (-0.5, 1.4)], w=0.25)
d.line([(0.5, -1.4), (0.5, 1.4)], w=0.25)

# ---- restricted and information areas -------------------------------------------------------------------
def anchor(d, c, s=1.0, at=(0, 0)):
    x0, y0 = at
    d.line([(x0, y0 - 1.6 * s), (x0, y0 + 1.3 * s)], c=c, w=0.35)
    d.line([(x0 - 0.8 * s, y0 + 0.7 * s), (x0 + 0.8 * s, y0 + 0.7 * s)], c=c, w=0.35)
    d.circle((x0, y0 + 1.7 * s), 0.38 * s, edge=c, w=0.3)
    d.arc((x0, y0 - 0.2 * s), 1.4 * s, 200, 140, c=c, w=0.35)

d = sym('ACHARE02')
anchor(d, 'CHMGF', 1.1)
d = sym('ACHBRT07')
anchor(d, 'CHMGF', 0.8)
d.circle((0, 0), 2.5, edge='CHMGF', w=0.3)
d = sym('ACHRES51')   # anchoring prohibited or restricted
anchor(d, 'CHMGD', 1.0)
d.line([(-1.8, -1.8), (1.8, 1.8)], c='CHMGD', w=0.35)
d.line([(-1.8, 1.8), (1.8, -1.8)], c='CHMGD', w=0.35)
d = sym('ENTRES51')   # entry prohibited or restricted
d.circle((0, 0), 2.2, edge='CHMGD', w=0.35)
d.line([(-1.4, 0), (1.4, 0)], c='CHMGD', w=0.5)
d = sym('ENTRES61')   # entry restricted with other restrictions
d.circle((0, 0), 2.2, edge='CHMGD', w=0.35)
d.line([(-1.4, 0), (1.4, 0)], c='CHMGD', w=0.5)
d.text((2.9, 1.6), '!', c='CHMGD', h=2.0, bold=True)
def fish(d, c, s=1.0):
    body = ellipse_pts(0, 0, 1.5 * s, 0.7 * s, 0, 360, 16)
    d.poly(body, fill='-', edge=c, w=0.3)
    d.poly([(1.3 * s, 0), (2.2 * s, 0.7 * s), (2.2 * s, -0.7 * s)], fill='-', edge=c, w=0.3)
d = sym('FSHRES51')
fish(d, 'CHMGD')
d.line([(-1.8, -1.8), (1.8, 1.8)], c='CHMGD', w=0.35)
d.line([(-1.8, 1.8), (1.8, -1.8)], c='CHMGD', w=0.35)
d = sym('INFARE51')
d.circle((0, 0), 1.9, edge='CHMGD', w=0.3)
d.text((0, 0), 'i', c='CHMGD', h=2.6, bold=True)
d = sym('RSRDEF51')
d.circle((0, 0), 1.9, edge='CHMGD', w=0.3)
d.text((0, 0), 'R', c='CHMGD', h=2.4, bold=True)
d = sym('CTNARE51')
d.poly(regular(0, 0.2, 2.4, 3), fill='-', edge='CHMGD', w=0.35)
d.text((0, -0.2), '!', c='CHMGD', h=2.2, bold=True)
d = sym('CTYARE51')
d.circle((0, 0), 2.0, edge='CHMGD', w=0.3)
d.text((0, 0), '!', c='CHMGD', h=2.4, bold=True)
d = sym('CTSARE51')
d.circle((0, 0), 2.1, edge='CHMGD', w=0.3)
d.text((0, 0), 'Tr', c='CHMGD', h=2.0, bold=True)
d = sym('PRCARE12')
d.poly(regular(0, 0.3, 3.2, 3), fill='-', edge='TRFCD', w=0.4)
d.text((0, -0.1), '!', c='TRFCD', h=2.6, bold=True)
d = sym('ITZARE51')
d.text((0, 0), 'ITZ', c='TRFCD', h=2.6, bold=True)
d = sym('FRYARE51')
d.poly([(-2.2, -0.6), (2.2, -0.6), (2.7, 0.4), (-2.7, 0.4)], fill='-', edge='CHMGD', w=0.3)
d.text((0, 1.6), 'F', c='CHMGD', h=2.0, bold=True)
d = sym('SPLARE01')
d.line([(0, -2.0), (0, 2.2)], c='CHMGD', w=0.45)
d.line([(-2.2, 0.6), (2.2, 0.6)], c='CHMGD', w=0.45)
d.line([(-1.0, -1.8), (1.0, -1.8)], c='CHMGD', w=0.4)
d = sym('SWPARE51')
d.text((0, 0), 'swept', c='CHGRF', h=2.0)
d = sym('PILBOP02')
d.poly([(0, -2.4), (2.4, 0), (0, 2.4), (-2.4, 0)], fill='-', edge='CHMGD', w=0.35)
d.text((0, 0), 'P', c='CHMGD', h=2.4, bold=True)
d = sym('NEWOBJ01')
d.poly(star(0, 0, 2.4, 1.0, 6), fill='-', edge='CHMGD', w=0.3)
d.circle((0, 0), 0.4, fill='CHMGD', edge='-', w=0)
d = sym('CHINFO06')
d.poly([(-1.6, -1.6), (1.6, -1.6), (1.6, 1.6), (-1.6, 1.6)], fill='-', edge='CHGRD', w=0.3)
d.text((0, 0), 'i', c='CHGRD', h=2.4, bold=True)
d = sym('CHINFO07')
d.poly([(-1.6, -1.6), (1.6, -1.6), (1.6, 1.6), (-1.6, 1.6)], fill='-', edge='CHMGD', w=0.3)
d.text((0, 0), 'i', c='CHMGD', h=2.4, bold=True)
d = sym('CHINFO11')
d.poly([(-1.6, -1.6), (1.6, -1.6), (1.6, 1.6), (-1.6, 1.6)], fill='-', edge='CHMGD', w=0.3)
d.text((0, 0), '!', c='CHMGD', h=2.4, bold=True)

# ---- traffic routing ------------------------------------------------------------------------------------
def arrow_outline(length, shaft, head_w, head_l):
    h = length / 2
    return [(-shaft / 2, -h), (shaft / 2, -h), (shaft / 2, h - head_l), (head_w / 2, h - head_l), (0, h),
            (-head_w / 2, h - head_l), (-shaft / 2, h - head_l)]
d = sym('TSSLPT51')
d.poly(arrow_outline(14.0, 2.4, 5.6, 4.2), fill='TRFCF', edge='TRFCD', w=0.35, a=2)
d = sym('DWRTPT51')
d.poly(arrow_outline(14.0, 2.4, 5.6, 4.2), fill='-', edge='TRFCD', w=0.35)
d.text((0, -2.0), 'DW', c='TRFCD', h=2.0, bold=True)
d = sym('TWRTPT52')
d.poly(arrow_outline(12.0, 2.0, 4.6, 3.4), fill='-', edge='TRFCD', w=0.35)
d.poly(rotate(arrow_outline(12.0, 2.0, 4.6, 3.4), 180), fill='-', edge='TRFCD', w=0.35)
d = sym('RCTLPT52')
d.poly(arrow_outline(10.0, 1.6, 4.0, 3.0), fill='-', edge='TRFCD', w=0.3)
d = sym('RECTRC58')
d.line([(0, -2.5), (0, 2.5)], c='CHGRD', w=0.3)
d.poly([(-0.9, 1.2), (0.9, 1.2), (0, 2.8)], fill='CHGRD', edge='CHGRD', w=0.1)
d = sym('RDOCAL02')
d.circle((0, 0), 2.2, edge='TRFCD', w=0.35)
d.poly([(-0.8, 0.6), (0.8, 0.6), (0, 2.0)], fill='TRFCD', edge='TRFCD', w=0.1)
d.text((0, -0.6), 'R', c='TRFCD', h=1.8, bold=True)
d = sym('RDOCAL03')
d.circle((0, 0), 2.2, edge='TRFCD', w=0.35)
d.text((0, 0), 'R', c='TRFCD', h=2.0, bold=True)
d = sym('CURENT01')
d.line([(0, -3.0), (0, 2.2)], w=0.35)
d.poly([(-0.8, 1.6), (0.8, 1.6), (0, 3.2)], fill='CHBLK', edge='CHBLK', w=0.1)
d.arc((0.5, -1.3), 0.5, 90, 180, w=0.25)
d = sym('FLDSTR01')
d.line([(0, -3.0), (0, 2.4)], c='CHGRD', w=0.35)
d.poly([(-0.9, 1.6), (0.9, 1.6), (0, 3.4)], fill='CHGRD', edge='CHGRD', w=0.1)
for y in (-2.8, -2.0, -1.2):
    d.line([(0, y), (0.9, y - 0.7)], c='CHGRD', w=0.3)
d = sym('EBBSTR01')
d.line([(0, -3.0), (0, 2.4)], c='CHGRD', w=0.35)
d.poly([(-0.9, 1.6), (0.9, 1.6), (0, 3.4)], fill='CHGRD', edge='CHGRD', w=0.1)
d = sym('TIDSTR01')
d.poly([(0, -2.0), (1.6, 0), (0, 2.0), (-1.6, 0)], fill='-', edge='CHMGD', w=0.3)
d.text((0, 0), 'T', c='CHMGD', h=1.8, bold=True)
d = sym('TIDEHT01')
d.circle((0, 0), 1.9, edge='CHMGD', w=0.3)
d.text((0, 0), 'T', c='CHMGD', h=2.2, bold=True)

# ---- structures, landmarks and small features -----------------------------------------------------------
def landmark_pair(base, draw):
    for suffix, colour in (('01', 'LANDF'), ('11', 'CHBLK')):
        draw(sym(base + suffix), colour)

def pos(d, c, r=0.45):
    d.circle((0, 0), r, fill='-', edge=c, w=0.25)

def chimney(d, c):
    d.poly([(-0.7, 0.45), (0.7, 0.45), (0.45, 5.0), (-0.45, 5.0)], fill='-', edge=c, w=0.3)
    d.arc((0.3, 5.6), 0.5, 180, -150, c=c, w=0.25)
    d.line([(-2.0, 0), (-0.45, 0)], c=c, w=0.25)
    d.line([(0.45, 0), (2.0, 0)], c=c, w=0.25)
    pos(d, c)
landmark_pair('CHIMNY', chimney)
def dish(d, c):
    d.arc((0, 2.6), 1.8, 200, 140, c=c, w=0.35)
    d.line([(0, 0.45), (0, 1.6)], c=c, w=0.3)
    d.line([(0, 1.6), (1.0, 3.0)], c=c, w=0.25)
    pos(d, c)
landmark_pair('DSHAER', dish)
def flagstaff(d, c):
    d.line([(0, 0.45), (0, 5.2)], c=c, w=0.3)
    d.poly([(0, 5.2), (1.8, 4.6), (0, 4.0)], fill=c, edge=c, w=0.1)
    pos(d, c)
landmark_pair('FLASTK', flagstaff)
def flare_stack(d, c):
    d.line([(0, 0.45), (0, 4.2)], c=c, w=0.35)
    d.poly([(0, 4.2), (0.8, 5.2), (0.2, 6.2), (-0.5, 5.0)], fill=c, edge=c, w=0.1)
    pos(d, c)
landmark_pair('FLARES', flare_stack)
def mast(d, c):
    d.line([(0, 0.45), (0, 5.6)], c=c, w=0.3)
    d.line([(-1.3, 0.45), (0, 5.6), (1.3, 0.45)], c=c, w=0.25)
    pos(d, c)
landmark_pair('MSTCON', lambda d, c: mast(d, c))
symbols[-2].name = 'MSTCON04'
symbols[-1].name = 'MSTCON14'
d = sym('WNDSCK01')
d.line([(0, 0.45), (0, 4.8)], c='LANDF', w=0.3)
d.poly([(0, 4.8), (2.2, 4.4), (2.2, 3.8), (0, 3.6)], fill='-', edge='LANDF', w=0.25)
pos(d, 'LANDF')
def monument(d, c):
    d.poly([(-0.9, 0.45), (0.9, 0.45), (0.5, 4.6), (0, 5.2), (-0.5, 4.6)], fill='-', edge=c, w=0.3)
    pos(d, c)
landmark_pair('MONUMT', monument)
symbols[-2].name = 'MONUMT02'
symbols[-1].name = 'MONUMT12'
def cross(d, c):
    d.line([(0, 0.45), (0, 4.8)], c=c, w=0.35)
    d.line([(-1.2, 3.4), (1.2, 3.4)], c=c, w=0.35)
    pos(d, c)
landmark_pair('CRSMRK', cross)
def dome(d, c):
    d.arc((0, 0.45), 2.0, 0, 180, c=c, w=0.3)
    d.line([(-2.0, 0.45), (2.0, 0.45)], c=c, w=0.3)
    d.line([(0, 2.45), (0, 3.6)], c=c, w=0.3)
    pos(d, c)
landmark_pair('DOMES0', dome)
symbols[-2].name = 'DOMES001'
symbols[-1].name = 'DOMES011'
def radar_scanner(d, c):
    d.line([(0, 0.45), (0, 3.6)], c=c, w=0.3)
    d.line([(-2.0, 3.6), (2.0, 3.6)], c=c, w=0.45)
    pos(d, c)
landmark_pair('RASCAN', radar_scanner)
def tower(d, c):
    d.poly([(-1.3, 0.45), (1.3, 0.45), (0.7, 5.2), (-0.7, 5.2)], fill='-', edge=c, w=0.3)
    d.line([(-1.0, 2.6), (1.0, 2.6)], c=c, w=0.2)
    pos(d, c)
landmark_pair('TOWERS', tower)
symbols[-1].name = 'TOWERS03'
def windmill(d, c):
    d.poly([(-1.0, 0.45), (1.0, 0.45), (0.5, 3.4), (-0.5, 3.4)], fill='-', edge=c, w=0.3)
    d.line([(-1.8, 1.6), (1.8, 5.2)], c=c, w=0.3)
    d.line([(-1.8, 5.2), (1.8, 1.6)], c=c, w=0.3)
    pos(d, c)
landmark_pair('WIMCON', windmill)
def windmotor(d, c):
    d.line([(0, 0.45), (0, 4.4)], c=c, w=0.3)
    for a in (90, 210, 330):
        d.line([(0, 4.4), (2.0 * math.cos(math.radians(a)), 4.4 + 2.0 * math.sin(math.radians(a)))], c=c, w=0.3)
    pos(d, c)
landmark_pair('WNDMIL', windmotor)
symbols[-2].name = 'WNDMIL02'
symbols[-1].name = 'WNDMIL12'
def spire(d, c):
    d.poly([(-1.0, 0.45), (1.0, 0.45), (0, 5.6)], fill='-', edge=c, w=0.3)
    pos(d, c)
landmark_pair('SPIRES', spire)
d = sym('CEMETR01')
d.poly([(-1.8, -1.4), (1.8, -1.4), (1.8, 1.4), (-1.8, 1.4)], fill='-', edge='LANDF', w=0.25)
d.line([(0, -0.9), (0, 0.9)], c='LANDF', w=0.25)
d.line([(-0.6, 0.4), (0.6, 0.4)], c='LANDF', w=0.25)
def tank(d, c):
    d.circle((0, 0), 1.2, fill='-', edge=c, w=0.3)
    d.circle((0, 0), 0.25, fill=c, edge='-', w=0)
for name, colour in (('TNKCON02', 'LANDF'), ('TNKCON12', 'CHBLK')):
    tank(sym(name), colour)
d = sym('BUISGL01')
d.poly([(-0.9, -0.9), (0.9, -0.9), (0.9, 0.9), (-0.9, 0.9)], fill='-', edge='LANDF', w=0.3)
d = sym('BUISGL11')
d.poly([(-0.9, -0.9), (0.9, -0.9), (0.9, 0.9), (-0.9, 0.9)], fill='-', edge='CHBLK', w=0.4)
for name, colour in (('BUIREL13', 'LANDF'), ('BUIREL14', 'CHBLK')):
    d = sym(name)
    d.circle((0, 0), 1.4, fill='-', edge=colour, w=0.3)
    d.line([(0, 1.4), (0, 3.6)], c=colour, w=0.3)
    d.line([(-0.8, 2.8), (0.8, 2.8)], c=colour, w=0.3)
d = sym('BUAARE02')
for x, y in ((-1.2, -0.6), (0.3, -0.6), (-0.45, 0.7)):
    d.poly([(x, y), (x + 0.9, y), (x + 0.9, y + 0.9), (x, y + 0.9)], fill='LANDF', edge='LANDF', w=0.1)
d = sym('AIRARE02')
d.line([(0, -2.2), (0, 2.2)], c='LANDF', w=0.45)
d.line([(-2.2, 0.4), (2.2, 0.4)], c='LANDF', w=0.45)
d.line([(-1.0, -1.9), (1.0, -1.9)], c='LANDF', w=0.4)
d = sym('BRIDGE01')
d.arc((-2.6, 0), 1.6, -40, 80, c='CHGRD', w=0.4)
d.arc((2.6, 0), 1.6, 140, 80, c='CHGRD', w=0.4)
d = sym('BRTHNO01')
d.circle((0, 0), 1.4, edge='CHBLK', w=0.3)
d = sym('CGUSTA02')
d.circle((0, 0), 2.0, edge='CHBLK', w=0.3)
d.text((0, 0), 'CG', c='CHBLK', h=1.6, bold=True)
d = sym('CRANES01')
d.line([(-0.6, 0), (-0.6, 4.2), (2.6, 4.2)], c='LANDF', w=0.35)
d.line([(-0.6, 3.2), (0.6, 4.2)], c='LANDF', w=0.25)
d.line([(2.6, 4.2), (2.6, 3.0)], c='LANDF', w=0.25)
pos(d, 'LANDF')
d = sym('DISMAR03')
d.circle((0, 0), 0.6, fill='CHBLK', edge='-', w=0)
d = sym('FOGSIG01')
for r in (2.2, 3.4, 4.6):
    d.arc((0, 0), r, 35, 55, c='CHMGD', w=0.3)
d = sym('FORSTC01')
d.poly([(-1.8, 0), (1.8, 0), (1.8, 2.0), (1.2, 2.0), (1.2, 1.5), (0.3, 1.5), (0.3, 2.0), (-0.3, 2.0), (-0.3, 1.5),
        (-1.2, 1.5), (-1.2, 2.0), (-1.8, 2.0)], fill='-', edge='LANDF', w=0.3)
d = sym('FSHFAC02')
for x in (-1.2, 0, 1.2):
    d.line([(x, -1.2), (x, 1.2)], c='CHGRD', w=0.3)
d = sym('FSHFAC03')
d.poly([(-2.0, -1.2), (2.0, -1.2), (2.0, 1.2), (-2.0, 1.2)], fill='-', edge='CHGRD', w=0.3)
fish(d, 'CHGRD', 0.6)
d = sym('FSHHAV01')
fish(d, 'CHGRD', 0.9)
d.circle((0, 0), 2.6, edge='CHGRD', w=0.25, dash=(0.4, 0.4))
d = sym('GATCON04')
d.line([(-1.6, -1.0), (-1.6, 1.0)], c='CHBLK', w=0.4)
d.line([(1.6, -1.0), (1.6, 1.0)], c='CHBLK', w=0.4)
d.line([(-1.6, 0), (1.6, 0)], c='CHBLK', w=0.3)
d = sym('GRIDRN01')
for y in (-0.8, 0, 0.8):
    d.line([(-1.6, y), (1.6, y)], c='CHBLK', w=0.25)
d.line([(-1.6, -1.2), (-1.6, 1.2)], c='CHBLK', w=0.25)
d.line([(1.6, -1.2), (1.6, 1.2)], c='CHBLK', w=0.25)
d = sym('HILTOP01')
d.poly([(-1.4, -0.6), (1.4, -0.6), (0, 1.4)], fill='-', edge='LANDF', w=0.3)
d = sym('HRBFAC09')
fish(d, 'CHMGD', 0.9)
d = sym('HULKES01')
d.poly(ellipse_pts(0, 0, 2.8, 1.2, 180, 180, 12), fill='CHBRN', edge='CSTLN', w=0.3)
d.line([(-2.8, 0), (2.8, 0)], c='CSTLN', w=0.3)
d = sym('LNDARE01')
d.circle((0, 0), 0.6, fill='LANDF', edge='-', w=0)
d = sym('LOCMAG01')
d.circle((0, 0), 2.0, edge='CHMGD', w=0.3, dash=(0.4, 0.4))
d.line([(0, -1.5), (0, 1.5)], c='CHMGD', w=0.3)
d.poly([(-0.6, 0.8), (0.6, 0.8), (0, 1.8)], fill='CHMGD', edge='CHMGD', w=0.1)
d = sym('MAGVAR01')
d.line([(0, -2.5), (0, 2.5)], c='CHMGD', w=0.3)
d.poly([(-0.7, 1.4), (0.7, 1.4), (0, 2.8)], fill='CHMGD', edge='CHMGD', w=0.1)
d.line([(-0.8, -1.0), (0.8, -1.0)], c='CHMGD', w=0.3)
d = sym('MARCUL02')
fish(d, 'CHGRD', 0.8)
d = sym('MORFAC03')   # dolphin
d.poly([(-0.9, -0.9), (0.9, -0.9), (0.9, 0.9), (-0.9, 0.9)], fill='-', edge='CHBLK', w=0.35)
d = sym('MORFAC04')   # deviation dolphin
d.poly([(-0.9, -0.9), (0.9, -0.9), (0.9, 0.9), (-0.9, 0.9)], fill='-', edge='CHBLK', w=0.35)
d.circle((0, 0), 0.3, fill='CHBLK', edge='-', w=0)
d = sym('OFSPLF01')
d.poly([(-1.4, -1.4), (1.4, -1.4), (1.4, 1.4), (-1.4, 1.4)], fill='-', edge='CHBLK', w=0.35)
d.circle((0, 0), 0.35, fill='CHBLK', edge='-', w=0)
d = sym('PILPNT02')
d.circle((0, 0), 0.5, fill='CHBLK', edge='-', w=0)
d = sym('POSGEN01')
d.circle((0, 0), 0.35, fill='LANDF', edge='-', w=0)
d = sym('POSGEN03')
d.circle((0, 0), 0.55, fill='CHBLK', edge='-', w=0)
d = sym('POSGEN04')
d.circle((0, 0), 0.9, fill='-', edge='CHBLK', w=0.25)
d.circle((0, 0), 0.2, fill='CHBLK', edge='-', w=0)
d = sym('PRDINS02')
d.poly([(-1.5, -1.5), (1.5, -1.5), (1.5, 1.5), (-1.5, 1.5)], fill='-', edge='CHBLK', w=0.3)
d.line([(-1.5, -1.5), (1.5, 1.5)], c='CHBLK', w=0.25)
d = sym('RADRFL03')
d.line([(-1.4, 0), (0, 1.6), (1.4, 0)], c='CHMGD', w=0.35)
d.line([(0, 0), (0, 1.6)], c='CHMGD', w=0.3)
d = sym('RADSTA02')
d.circle((0, 0), 2.4, edge='CHMGD', w=0.35)
d.text((0, 0), 'Ra', c='CHMGD', h=1.7)
d = sym('RTPBCN02')
d.circle((0, 0), 3.0, edge='CHMGD', w=0.45)
d = sym('RDOSTA02')
d.circle((0, 0), 2.4, edge='CHMGD', w=0.35)
d.circle((0, 0), 0.35, fill='CHMGD', edge='-', w=0)
d = sym('RAPIDS01')
for y in (-0.6, 0.6):
    d.line([(-1.8 + i * 0.3, y + 0.3 * math.sin(i * 1.2)) for i in range(13)], c='CHGRF', w=0.25)
d = sym('RCKLDG01')
for x, y in ((-1.0, 0), (0.8, 0.5), (0.2, -0.9)):
    d.line([(x - 0.4, y), (x + 0.4, y)], w=0.25)
    d.line([(x, y - 0.4), (x, y + 0.4)], w=0.25)
d = sym('RETRFL01')
d.poly([(-1.0, -1.0), (1.0, -1.0), (0, 1.0)], fill='CHMGD', edge='CHMGD', w=0.1)
d = sym('ROLROL01')
d.poly([(-2.0, -1.2), (2.0, -1.2), (2.0, 1.2), (-2.0, 1.2)], fill='-', edge='CHMGD', w=0.3)
d.text((0, 0), 'RoRo', c='CHMGD', h=1.3)
d = sym('RSCSTA02')
d.circle((0, 0), 2.0, edge='CHMGD', w=0.3)
d.line([(0, -1.3), (0, 1.3)], c='CHMGD', w=0.45)
d.line([(-1.3, 0), (1.3, 0)], c='CHMGD', w=0.45)
d = sym('SEABED01')
d.circle((0, 0), 0.5, fill='-', edge='CHGRD', w=0.25)
d = sym('SISTAT02')
d.circle((0, 0), 1.6, edge='CHBLK', w=0.3)
d.line([(0, 1.6), (0, 3.8)], w=0.3)
d.poly([(0, 3.8), (1.6, 3.3), (0, 2.8)], fill='CHBLK', edge='CHBLK', w=0.1)
d = sym('SISTAW02')
d.circle((0, 0), 1.6, edge='CHBLK', w=0.3)
d.line([(0, 1.6), (0, 3.8)], w=0.3)
d.poly([(0, 3.8), (1.6, 3.3), (0, 2.8)], fill='-', edge='CHBLK', w=0.25)
d = sym('SMCFAC02')
d.poly([(-1.6, -0.8), (1.6, -0.8), (1.2, -1.6), (-1.2, -1.6)], fill='-', edge='CHMGF', w=0.3)
d.poly([(0, -0.6), (0, 2.2), (1.4, -0.6)], fill='-', edge='CHMGF', w=0.3)
d = sym('SNDWAV02')
d.line([(-2.2 + i * 0.25, 0.5 * math.sin(i * 0.9)) for i in range(19)], c='CHGRD', w=0.3)
d = sym('SPRING02')
d.circle((0, 0), 1.2, edge='CHGRD', w=0.3)
d.text((0, 0), 'S', c='CHGRD', h=1.4)
d = sym('TREPNT04')
d.circle((0, 1.4), 1.0, fill='-', edge='LANDF', w=0.3)
d.line([(0, 0), (0, 0.4)], c='LANDF', w=0.3)
d = sym('TREPNT05')
d.poly([(-1.0, 0.3), (1.0, 0.3), (0, 2.6)], fill='-', edge='LANDF', w=0.3)
d = sym('TUNNEL01')
d.arc((0, 0), 1.8, 20, 140, c='CHGRD', w=0.35)
d.arc((0, 0), 1.8, 200, 140, c='CHGRD', w=0.35)
d = sym('WATTUR02')
for y in (-0.8, 0, 0.8):
    d.line([(-1.6 + i * 0.2, y + 0.25 * math.sin(i * 1.4)) for i in range(17)], c='CHGRD', w=0.25)
d = sym('WATFAL02')
d.line([(-1.2, 1.2), (1.2, 1.2)], c='CHGRF', w=0.3)
for x in (-0.8, 0, 0.8):
    d.line([(x, 1.2), (x, -1.2)], c='CHGRF', w=0.25)
d = sym('WEDKLP03')
d.line([(0, -1.6), (0, 1.6)], c='CHGRD', w=0.3)
for y in (-0.8, 0, 0.8):
    d.line([(0, y), (0.9, y + 0.7)], c='CHGRD', w=0.25)
    d.line([(0, y), (-0.9, y + 0.7)], c='CHGRD', w=0.25)
d = sym('COMPAS01')
d.circle((0, 0), 4.0, edge='CHMGD', w=0.25)
d.line([(0, -4.0), (0, 4.0)], c='CHMGD', w=0.25)
d.line([(-4.0, 0), (4.0, 0)], c='CHMGD', w=0.25)
d.poly([(-0.6, 2.8), (0.6, 2.8), (0, 4.6)], fill='CHMGD', edge='CHMGD', w=0.1)

# ---- complex line styles (x along the line, y to its left) -------------------------------------------------
def dashed(d, c, w, start, end, dash=1.2, gap=0.8):
    x = start
    while x < end - 0.01:
        d.line([(x, 0), (min(x + dash, end), 0)], c=c, w=w)
        x += dash + gap

def symbol_line(name, repeat, c, w, draw, dash_end=None):
    d = lstyle(name, repeat)
    dashed(d, c, w, 0, dash_end if dash_end is not None else repeat * 0.55)
    draw(d)
    return d

def t_marks(d, c, at):
    d.line([(at, 0), (at, 1.2)], c=c, w=0.32)
    d.line([(at - 0.6, 1.2), (at + 0.6, 1.2)], c=c, w=0.32)

symbol_line('NAVARE51', 6.0, 'CHGRD', 0.32, lambda d: dashed(d, 'CHGRD', 0.32, 3.4, 6.0), 3.0)
symbol_line('RESARE51', 8.0, 'CHMGD', 0.32, lambda d: t_marks(d, 'CHMGD', 6.0), 4.6)
symbol_line('ENTRES51', 8.0, 'CHMGD', 0.32, lambda d: (t_marks(d, 'CHMGD', 5.4), t_marks(d, 'CHMGD', 7.0)), 4.4)
def small_anchor(d, c, x):
    d.line([(x, -0.9), (x, 0.9)], c=c, w=0.28)
    d.line([(x - 0.45, 0.5), (x + 0.45, 0.5)], c=c, w=0.28)
    d.arc((x, -0.15), 0.8, 200, 140, c=c, w=0.28)
symbol_line('ACHARE51', 9.0, 'CHMGF', 0.32, lambda d: small_anchor(d, 'CHMGF', 6.6), 5.0)
def anchor_x(d):
    small_anchor(d, 'CHMGD', 6.6)
    d.line([(5.7, -0.9), (7.5, 0.9)], c='CHMGD', w=0.28)
symbol_line('ACHRES51', 9.0, 'CHMGD', 0.32, anchor_x, 5.0)
def fish_x(d):
    d.poly([(5.6 + 0.8 * math.cos(a / 8 * math.pi), 0.35 * math.sin(a / 8 * math.pi)) for a in range(16)], edge='CHMGD', w=0.25)
    d.line([(5.4, -0.9), (7.2, 0.9)], c='CHMGD', w=0.28)
symbol_line('FSHRES51', 9.0, 'CHMGD', 0.32, fish_x, 4.6)
symbol_line('CTNARE51', 8.0, 'CHMGD', 0.32, lambda d: d.text((6.0, 0), '!', c='CHMGD', h=2.0, bold=True), 4.8)
symbol_line('CTYARE51', 8.0, 'CHMGD', 0.32, lambda d: d.text((6.0, 0), '!', c='CHMGD', h=1.8, bold=True), 4.8)
def zigzag(c, start, end, amp=0.6):
    pts = []
    x = start
    i = 0
    while x <= end + 1e-9:
        pts.append((x, amp if i % 2 else -amp))
        x += 0.5
        i += 1
    return pts
symbol_line('CBLARE51', 8.0, 'CHMGD', 0.32, lambda d: d.line(zigzag('CHMGD', 5.0, 7.0), c='CHMGD', w=0.28), 4.4)
symbol_line('PIPARE51', 8.0, 'CHMGD', 0.32, lambda d: (d.circle((5.6, 0), 0.4, fill='CHMGD', edge='-', w=0),
                                                        d.circle((6.8, 0), 0.4, fill='CHMGD', edge='-', w=0)), 4.4)
d = lstyle('CBLSUB06', 4.0)
d.line([(x * 0.2, 0.6 * math.sin(x * 0.2 / 4.0 * 2 * math.pi)) for x in range(21)], c='CHMGD', w=0.3)
d = lstyle('CBLOHD01', 6.0)
d.line([(0, 0), (6.0, 0)], c='CHGRD', w=0.32)
d.line([(3.0, -0.7), (3.0, 0.7)], c='CHGRD', w=0.32)
d = lstyle('PIPOHD02', 6.0)
d.line([(0, 0), (6.0, 0)], c='CHGRD', w=0.32)
d.circle((3.0, 0), 0.55, fill='-', edge='CHGRD', w=0.28)
d = lstyle('PIPSOL06', 6.0)
d.line([(0, 0), (2.4, 0)], c='CHGRD', w=0.32)
d.circle((3.0, 0), 0.55, fill='-', edge='CHGRD', w=0.28)
d.line([(3.6, 0), (6.0, 0)], c='CHGRD', w=0.32)
d = lstyle('PIPSOL05', 6.0)
d.line([(0, 0), (2.4, 0)], c='CHMGD', w=0.32)
d.circle((3.0, 0), 0.55, fill='CHMGD', edge='CHMGD', w=0.2)
d.line([(3.6, 0), (6.0, 0)], c='CHMGD', w=0.32)
def arrow_on_line(d, c, x, back=False, w=0.32):
    s = -1 if back else 1
    d.line([(x - 0.7 * s, 0.6), (x, 0), (x - 0.7 * s, -0.6)], c=c, w=w)
d = lstyle('DWRTCL05', 10.0)   # one-way deep-water route centre line
dashed(d, 'TRFCD', 0.32, 0, 10.0, 2.5, 1.0)
arrow_on_line(d, 'TRFCD', 6.0)
d = lstyle('DWRTCL06', 10.0)   # two-way
dashed(d, 'TRFCD', 0.32, 0, 10.0, 2.5, 1.0)
arrow_on_line(d, 'TRFCD', 3.0, True)
arrow_on_line(d, 'TRFCD', 7.0)
d = lstyle('DWRTCL08', 10.0)
dashed(d, 'TRFCD', 0.32, 0, 10.0, 2.5, 1.0)
d.text((6.2, 1.1), 'DW', c='TRFCD', h=1.4)
d = lstyle('DWLDEF01', 6.0)
dashed(d, 'TRFCD', 0.32, 0, 6.0, 1.8, 1.2)
d = lstyle('RCRTCL11', 10.0)
dashed(d, 'TRFCD', 0.32, 0, 10.0, 2.5, 1.0)
arrow_on_line(d, 'TRFCD', 6.0)
d = lstyle('RCRTCL12', 10.0)
dashed(d, 'TRFCD', 0.32, 0, 10.0, 2.5, 1.0)
arrow_on_line(d, 'TRFCD', 3.0, True)
arrow_on_line(d, 'TRFCD', 7.0)
d = lstyle('RECTRC10', 10.0)
dashed(d, 'CHBLK', 0.32, 0, 10.0, 2.5, 1.0)
arrow_on_line(d, 'CHBLK', 3.0, True)
arrow_on_line(d, 'CHBLK', 7.0)
d = lstyle('FERYRT01', 10.0)
dashed(d, 'CHMGD', 0.32, 0, 10.0, 1.6, 1.0)
d = lstyle('FERYRT02', 10.0)
dashed(d, 'CHMGD', 0.32, 0, 10.0, 1.6, 1.0)
d.text((5.0, 1.1), 'cable', c='CHMGD', h=1.2)
d = lstyle('FSHFAC02', 4.0)
d.line([(0, 0), (4.0, 0)], c='CHGRD', w=0.3)
d.line([(2.0, 0), (2.0, 1.0)], c='CHGRD', w=0.3)
d = lstyle('FSHGRD01', 8.0)
dashed(d, 'CHGRD', 0.32, 0, 4.4)
fish_pts = [(5.6 + 0.8 * math.cos(a / 8 * math.pi), 0.35 * math.sin(a / 8 * math.pi)) for a in range(16)]
d.poly(fish_pts, edge='CHGRD', w=0.25)
d = lstyle('RADLNE01', 6.0)
dashed(d, 'TRFCD', 0.32, 0, 6.0, 2.0, 1.0)
d = lstyle('RADRNG01', 6.0)
dashed(d, 'TRFCD', 0.32, 0, 6.0, 0.6, 0.6)
d = lstyle('ARCSLN01', 8.0)
dashed(d, 'TRFCF', 0.6, 0, 8.0, 2.5, 1.5)
d = lstyle('ASLXIS01', 10.0)
dashed(d, 'TRFCD', 0.32, 0, 10.0, 3.0, 1.0)
arrow_on_line(d, 'TRFCD', 6.5)
d = lstyle('WATTUR01', 4.0)
d.line([(x * 0.2, 0.4 * math.sin(x * 0.2 / 2.0 * 2 * math.pi)) for x in range(21)], c='CHGRD', w=0.25)
d = lstyle('LOWACC21', 3.0)   # coastline of low positional accuracy
d.line([(0, 0), (1.6, 0)], c='CSTLN', w=0.32)
d.circle((2.3, 0), 0.18, fill='CSTLN', edge='-', w=0)
d = lstyle('LOWACC01', 3.0)
d.line([(0, 0), (1.6, 0)], c='CHMGF', w=0.32)
d.circle((2.3, 0), 0.18, fill='CHMGF', edge='-', w=0)
d = lstyle('HODATA01', 6.0)
d.line([(0, 0), (6.0, 0)], c='CHGRD', w=0.5)
d = lstyle('MARSYS51', 10.0)
dashed(d, 'CHGRD', 0.32, 0, 10.0, 2.0, 1.0)
d.text((5.0, 1.0), 'A|B', c='CHGRD', h=1.2)
d = lstyle('QUESMRK1', 8.0)
dashed(d, 'CHMGD', 0.32, 0, 5.0)
d.text((6.4, 0), '?', c='CHMGD', h=2.0, bold=True)

# ---- manual chart corrections: the mark on an added, moved or modified object, the cross over a deleted one ---
d = sym('CHCRID01')
d.circle((0, 0), 1.6, fill='-', edge='CHCOR', w=0.3)
d.line([(-1.1, -1.1), (1.1, 1.1)], c='CHCOR', w=0.3)
d = sym('CHCRDEL1')
d.line([(-2.0, -2.0), (2.0, 2.0)], c='CHCOR', w=0.4)
d.line([(-2.0, 2.0), (2.0, -2.0)], c='CHCOR', w=0.4)

# ---- area patterns -------------------------------------------------------------------------------------------
d = pattern('DIAMOND1', 6.0, 3.0, stagger=True)
d.poly([(0, 1.5), (0.9, 2.4), (1.8, 1.5), (0.9, 0.6)], fill='-', edge='DEPSC', w=0.25)
d = pattern('NODATA03', 2.0, 2.0)
d.line([(0, 0), (2.0, 2.0)], c='CHGRD', w=0.15)
d = pattern('OVERSC01', 1.4, 4.0)
d.line([(0.7, 0), (0.7, 4.0)], c='CHGRF', w=0.15)
d = pattern('DRGARE01', 2.0, 2.0)
d.circle((1.0, 1.0), 0.12, fill='CHGRF', edge='-', w=0)
d = pattern('FOULAR01', 8.0, 8.0, stagger=True)
for o in (-0.5, 0.5):
    d.line([(2.6, 4 + o), (5.4, 4 + o)], c='CHGRD', w=0.2)
    d.line([(4 + o, 2.6), (4 + o, 5.4)], c='CHGRD', w=0.2)
d = pattern('FSHFAC03', 8.0, 6.0, stagger=True)
d.poly([(3.0 + 0.9 * math.cos(a / 8 * math.pi), 3.0 + 0.4 * math.sin(a / 8 * math.pi)) for a in range(16)], edge='CHGRD', w=0.2)
d = pattern('GRIDRN01', 3.0, 3.0)
d.line([(0, 1.5), (3.0, 1.5)], c='CHGRD', w=0.15)
d = pattern('ICEARE04', 6.0, 6.0, stagger=True)
d.line([(2.0, 3.0), (4.0, 3.0)], c='CHGRF', w=0.2)
d.line([(3.0, 2.0), (3.0, 4.0)], c='CHGRF', w=0.2)
d = pattern('MARCUL02', 10.0, 8.0, stagger=True)
d.poly([(5.0 + 1.0 * math.cos(a / 8 * math.pi), 4.0 + 0.45 * math.sin(a / 8 * math.pi)) for a in range(16)], edge='CHGRD', w=0.2)
d.poly([(5.9, 4.0), (6.6, 4.5), (6.6, 3.5)], edge='CHGRD', w=0.2)
d = pattern('MARSHES1', 6.0, 4.0, stagger=True)
d.line([(2.0, 2.0), (4.0, 2.0)], c='LANDF', w=0.2)
d.line([(3.0, 2.0), (3.0, 3.0)], c='LANDF', w=0.2)
d.line([(2.4, 2.0), (2.2, 2.8)], c='LANDF', w=0.2)
d.line([(3.6, 2.0), (3.8, 2.8)], c='LANDF', w=0.2)
d = pattern('RCKLDG01', 5.0, 5.0, stagger=True)
d.line([(2.1, 2.5), (2.9, 2.5)], c='CHBLK', w=0.2)
d.line([(2.5, 2.1), (2.5, 2.9)], c='CHBLK', w=0.2)
d = pattern('SNDWAV01', 6.0, 3.0, stagger=True)
d.line([(1.5 + i * 0.25, 1.5 + 0.4 * math.sin(i * 0.9)) for i in range(13)], c='CHGRD', w=0.2)
d = pattern('TSSJCT02', 3.0, 3.0)
d.line([(0, 0), (3.0, 3.0)], c='TRFCF', w=0.15)
d = pattern('VEGATN03', 7.0, 6.0, stagger=True)
d.circle((3.5, 3.4), 0.8, fill='-', edge='LANDF', w=0.2)
d.line([(3.5, 2.0), (3.5, 2.6)], c='LANDF', w=0.2)
d = pattern('WATTUR01', 6.0, 4.0, stagger=True)
d.line([(1.5 + i * 0.25, 2.0 + 0.3 * math.sin(i * 1.4)) for i in range(13)], c='CHGRD', w=0.2)
d = pattern('WEDKLP01', 6.0, 6.0, stagger=True)
d.line([(3.0, 2.0), (3.0, 4.0)], c='CHGRD', w=0.2)
d.line([(3.0, 3.0), (3.7, 3.6)], c='CHGRD', w=0.2)
d.line([(3.0, 3.0), (2.3, 3.6)], c='CHGRD', w=0.2)
d = pattern('QUESMRK1', 10.0, 10.0, stagger=True)
d.text((5.0, 5.0), '?', c='CHMGD', h=2.5, bold=True)
# Zones of confidence (CATZOC): stars for A1/A2, triangles and circles for B to D, U for unassessed.
d = pattern('DQUALA11', 10.0, 10.0, stagger=True)
d.poly(star(5.0, 5.0, 1.4, 0.55, 6), edge='CHGRD', w=0.2)
d = pattern('DQUALA21', 10.0, 10.0, stagger=True)
d.poly(star(5.0, 5.0, 1.4, 0.55, 5), edge='CHGRD', w=0.2)
d = pattern('DQUALB01', 10.0, 10.0, stagger=True)
d.poly(star(5.0, 5.0, 1.4, 0.55, 4), edge='CHGRD', w=0.2)
d = pattern('DQUALC01', 10.0, 10.0, stagger=True)
d.poly(star(5.0, 5.0, 1.4, 0.6, 3), edge='CHGRD', w=0.2)
d = pattern('DQUALD01', 10.0, 10.0, stagger=True)
d.poly(regular(5.0, 5.0, 1.2, 3), edge='CHGRD', w=0.2)
d = pattern('DQUALU01', 10.0, 10.0, stagger=True)
d.text((5.0, 5.0), 'U', c='CHGRD', h=2.2, bold=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, '..', 'data', 'S52Symbols.txt')
    out = ['ORVELD-S52-SYMBOLS 1',
           '# Written by tools/make_s52_symbols.py: do not edit by hand. Units 0.01 mm, y down.']
    emit(out)
    with open(sys.argv[1] if len(sys.argv) > 1 else target, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
