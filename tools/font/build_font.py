#!/usr/bin/python3
"""Builds the show's display font, "As seen on TV", from the skeletons in glyphs.txt.

Regenerate (from the repository root):
    /usr/bin/python3 tools/font/build_font.py data/font/AsseenonTV.ttf

The output depends only on glyphs.txt and this code (fixed timestamps), so the committed
file changes only when the glyphs do.
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fontTools.agl import UV2AGL  # noqa: E402
from fontTools.fontBuilder import FontBuilder  # noqa: E402
from fontTools.pens.ttGlyphPen import TTGlyphPen  # noqa: E402

import strokes  # noqa: E402

UNITS_PER_EM = 1000
ASCENT = 800       # the design's ascender and descender
DESCENT = -250
# The cell a text renderer draws a line in. It is tall for the face, with room above the capitals
# and below the descenders, so text set 0.6 of a cell apart keeps its lines clear of each other.
CELL_ASCENT = 1140
CELL_DESCENT = 520
CAP_HEIGHT = 720
X_HEIGHT = 540
# 2002-01-01 00:00:00 in seconds since 1904-01-01, the font clock.
TIMESTAMP = 3092601600
FAMILY = "As seen on TV"
STYLE = "Regular"
POSTSCRIPT_NAME = "AsseenonTV"


class Glyphs:
    """The parsed definitions: pen width and, per character, advance and paths."""

    def __init__(self):
        self.pen = None
        self.levels = {}
        self.glyphs = {}  # character -> (advance, [Path])


def _number(token, levels, where):
    """A coordinate: numbers and level names joined by + and -."""
    total, sign, term = 0.0, 1.0, ""
    for ch in token + "+":
        if ch in "+-" and term:
            total += sign * (levels[term] if term in levels else float(term))
            sign, term = (1.0 if ch == "+" else -1.0), ""
        elif ch in "+-":
            sign = -sign if ch == "-" else sign
        else:
            term += ch
    if term:
        raise ValueError(f"{where}: bad coordinate {token!r}")
    return total


ARITY = {"M": 2, "L": 2, "A": 6, "O": 4, "D": 2, "Z": 0}


def _path(line, levels, where):
    tokens = line.split()
    path = strokes.Path()
    i = 0
    while i < len(tokens):
        cmd = tokens[i]
        if cmd not in ARITY:
            raise ValueError(f"{where}: unknown command {cmd!r}")
        args = [_number(t, levels, where) for t in tokens[i + 1:i + 1 + ARITY[cmd]]]
        if len(args) != ARITY[cmd]:
            raise ValueError(f"{where}: {cmd} needs {ARITY[cmd]} numbers")
        i += 1 + ARITY[cmd]
        {"M": path.move, "L": path.line, "A": path.arc, "O": path.ellipse,
         "D": path.dot, "Z": path.close}[cmd](*args)
    return path.end()


def parse(text):
    defs = Glyphs()
    current = None
    for number, raw in enumerate(text.splitlines(), 1):
        where = f"glyphs.txt:{number}"
        stripped = raw.strip()
        if not stripped or stripped.startswith("#") and not stripped.startswith("glyph"):
            continue
        code = stripped.split("  #")[0].split()
        if raw[0].isspace():
            if current is None:
                raise ValueError(f"{where}: path outside a glyph")
            defs.glyphs[current][1].append(_path(" ".join(code), defs.levels, where))
        elif code[0] == "pen":
            defs.pen = float(code[1])
        elif code[0] == "level":
            defs.levels[code[1]] = float(code[2])
        elif code[0] == "glyph":
            char = " " if code[1] == "space" else code[1]
            if len(char) != 1 or char in defs.glyphs:
                raise ValueError(f"{where}: bad or repeated glyph {code[1]!r}")
            current = char
            defs.glyphs[char] = (int(code[2]), [])
        else:
            raise ValueError(f"{where}: cannot read {raw!r}")
    return defs


def _draw(contours, pen):
    for contour in contours:
        # TrueType contours may start with an off-curve point; start on one for clarity.
        start = next(i for i, p in enumerate(contour) if p[2])
        points = contour[start:] + contour[:start]
        pen.moveTo(points[0][:2])
        pending = []
        for x, y, on in points[1:] + [points[0]]:
            if on:
                if pending:
                    pen.qCurveTo(*pending, (x, y))
                else:
                    pen.lineTo((x, y))
                pending = []
            else:
                pending.append((x, y))
        pen.closePath()


def _notdef(pen, advance):
    """An open box, the conventional missing-glyph shape."""
    for (x0, y0, x1, y1), clockwise in (((50, 0, advance - 50, 700), True),
                                        ((120, 70, advance - 120, 630), False)):
        corners = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not clockwise:
            corners.reverse()
        pen.moveTo(corners[0])
        for c in corners[1:]:
            pen.lineTo(c)
        pen.closePath()


def build(defs, out_path):
    missing = [chr(c) for c in range(32, 127) if chr(c) not in defs.glyphs]
    if missing:
        raise ValueError(f"no glyph for {''.join(missing)!r}")
    names = {c: ("space" if c == " " else UV2AGL[ord(c)]) for c in defs.glyphs}
    order = [".notdef"] + [names[chr(c)] for c in range(32, 127)]

    outlines, metrics = {}, {}
    pen = TTGlyphPen(None)
    _notdef(pen, 500)
    outlines[".notdef"], metrics[".notdef"] = pen.glyph(), (500, 50)
    for char, (advance, paths) in defs.glyphs.items():
        pen = TTGlyphPen(None)
        for path in paths:
            _draw(strokes.outline(path, defs.pen), pen)
        glyph = pen.glyph()
        outlines[names[char]] = glyph
        metrics[names[char]] = (advance, 0)  # left side bearings are recomputed below

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP, fontRevision=1.0)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(c): names[c] for c in defs.glyphs})
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    for name, (advance, _) in metrics.items():
        g = glyf[name]
        metrics[name] = (advance, g.xMin if g.numberOfContours else 0)
    fb.setupHorizontalMetrics(metrics)
    y_min = min(glyf[n].yMin for n in order if glyf[n].numberOfContours)
    y_max = max(glyf[n].yMax for n in order if glyf[n].numberOfContours)
    if y_max > CELL_ASCENT or -y_min > CELL_DESCENT:
        raise ValueError("a glyph reaches outside the cell")
    fb.setupHorizontalHeader(ascent=CELL_ASCENT, descent=-CELL_DESCENT, lineGap=0)
    fb.setupNameTable({
        "copyright": "Drawn for the Vesk Party 2002 invitation",
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": f"{POSTSCRIPT_NAME}-1.000",
        "fullName": FAMILY,
        "version": "Version 1.000",
        "psName": POSTSCRIPT_NAME,
    })
    fb.setupOS2(
        version=4, achVendID="VESK", usWeightClass=400, usWidthClass=5,
        fsSelection=0x0040,  # regular
        sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0,
        usWinAscent=CELL_ASCENT, usWinDescent=CELL_DESCENT,
        sxHeight=X_HEIGHT, sCapHeight=CAP_HEIGHT, usDefaultChar=0, usBreakChar=32,
        ulCodePageRange1=1)  # Latin 1
    fb.setupPost(underlinePosition=-150, underlineThickness=60)
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP)
    fb.save(out_path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: build_font.py OUTPUT.ttf\n")
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "glyphs.txt"), encoding="ascii") as f:
        defs = parse(f.read())
    os.makedirs(os.path.dirname(os.path.abspath(argv[1])), exist_ok=True)
    build(defs, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
