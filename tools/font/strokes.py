"""Monoline stroke outlines: a skeleton path drawn with a round pen becomes TrueType contours.

A path is a list of smooth runs. Each run is offset to both sides by half the pen width and
closed with round caps, so corners between runs come out as round joins where the capped
runs overlap (non-zero fill). Curved pieces become quadratic segments whose control point is
the intersection of the end tangents, which is what TrueType outlines are made of.
"""

import math

ARC_STEP_DEGREES = 22.5  # small enough that one quadratic follows an offset ellipse closely
CORNER_DEGREES = 2.0     # tangent change above which a path is split into two runs


class Node:
    """A point on a skeleton or outline with its unit tangent (direction of travel)."""

    def __init__(self, x, y, tx, ty):
        self.x, self.y, self.tx, self.ty = x, y, tx, ty


def _unit(dx, dy):
    length = math.hypot(dx, dy)
    if length == 0:
        raise ValueError("zero-length direction")
    return dx / length, dy / length


class Path:
    """A skeleton being built from the glyph commands; collects finished runs."""

    def __init__(self):
        self.runs = []    # each: (nodes, curved flags per piece, closed)
        self.dots = []    # (x, y) pen impressions
        self._nodes = []
        self._curved = []

    # --- building --------------------------------------------------------------------------
    def move(self, x, y):
        self._finish()
        self._nodes = [Node(x, y, 0.0, 0.0)]
        self._curved = []

    def line(self, x, y):
        last = self._last()
        if math.hypot(x - last.x, y - last.y) < 0.5:
            return
        tx, ty = _unit(x - last.x, y - last.y)
        self._append(Node(last.x, last.y, tx, ty), [Node(x, y, tx, ty)], [False])

    def arc(self, cx, cy, rx, ry, a0, a1):
        """Elliptical arc about (cx, cy) from angle a0 to a1 (degrees, either direction)."""
        sign = 1.0 if a1 > a0 else -1.0
        steps = max(1, math.ceil(abs(a1 - a0) / ARC_STEP_DEGREES))
        nodes = []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            tx, ty = _unit(-rx * math.sin(a) * sign, ry * math.cos(a) * sign)
            nodes.append(Node(cx + rx * math.cos(a), cy + ry * math.sin(a), tx, ty))
        if self._nodes:
            self.line(nodes[0].x, nodes[0].y)
        else:
            self._nodes = [Node(nodes[0].x, nodes[0].y, 0.0, 0.0)]
            self._curved = []
        self._append(nodes[0], nodes[1:], [True] * steps)

    def ellipse(self, cx, cy, rx, ry):
        self._finish()
        self.arc(cx, cy, rx, ry, 0.0, 360.0)
        self._nodes[-1] = Node(self._nodes[0].x, self._nodes[0].y,
                               self._nodes[-1].tx, self._nodes[-1].ty)
        self._finish(closed=True)

    def dot(self, x, y):
        self._finish()
        self.dots.append((x, y))

    def close(self):
        first = self._nodes[0]
        self.line(first.x, first.y)
        self._finish()

    def end(self):
        self._finish()
        return self

    # --- internals ---------------------------------------------------------------------------
    def _last(self):
        if not self._nodes:
            raise ValueError("path command before a starting point")
        return self._nodes[-1]

    def _append(self, start, nodes, curved):
        """Continues the current run with pieces whose first node is `start`."""
        last = self._nodes[-1]
        if len(self._nodes) == 1 and last.tx == 0.0 and last.ty == 0.0:
            self._nodes[0] = Node(last.x, last.y, start.tx, start.ty)
        else:
            turn = math.degrees(math.atan2(last.tx * start.ty - last.ty * start.tx,
                                           last.tx * start.tx + last.ty * start.ty))
            if abs(turn) > CORNER_DEGREES:
                self._finish()
                self._nodes = [Node(last.x, last.y, start.tx, start.ty)]
                self._curved = []
            else:
                self._nodes[-1] = Node(last.x, last.y, start.tx, start.ty)
        self._nodes.extend(nodes)
        self._curved.extend(curved)

    def _finish(self, closed=False):
        if len(self._nodes) >= 2:  # a bare move draws nothing
            self.runs.append((self._nodes, self._curved, closed))
        self._nodes, self._curved = [], []


# --- outlines -------------------------------------------------------------------------------
def _offset(nodes, curved, d):
    """Nodes moved d to the left of the direction of travel."""
    return [Node(n.x - n.ty * d, n.y + n.tx * d, n.tx, n.ty) for n in nodes], list(curved)


def _reverse(nodes, curved):
    return ([Node(n.x, n.y, -n.tx, -n.ty) for n in reversed(nodes)], list(reversed(curved)))


def _cap(end, h):
    """Half circle of radius h around the end of a run, from its left side to its right side."""
    nx, ny = -end.ty, end.tx
    nodes = []
    for i in range(5):
        phi = math.radians(45.0 * i)
        c, s = math.cos(phi), math.sin(phi)
        ox, oy = c * nx + s * end.tx, c * ny + s * end.ty
        tx, ty = -s * nx + c * end.tx, -s * ny + c * end.ty
        nodes.append(Node(end.x + ox * h, end.y + oy * h, tx, ty))
    return nodes, [True] * 4


def _join(*parts):
    """Concatenates node chains whose ends meet."""
    nodes, curved = list(parts[0][0]), list(parts[0][1])
    for more_nodes, more_curved in parts[1:]:
        nodes.extend(more_nodes[1:])
        curved.extend(more_curved)
    return nodes, curved


def _quadratic_points(nodes, curved):
    """Closed TrueType point list [(x, y, on_curve)] for a closed chain (last node = first)."""
    points = []
    for i, is_curved in enumerate(curved):
        a, b = nodes[i], nodes[i + 1]
        points.append((a.x, a.y, True))
        if not is_curved:
            continue
        cross = a.tx * b.ty - a.ty * b.tx
        if abs(cross) < 1e-4:
            continue
        # Intersection of the tangent lines at a and b.
        t = ((b.x - a.x) * b.ty - (b.y - a.y) * b.tx) / cross
        cx, cy = a.x + a.tx * t, a.y + a.ty * t
        chord = math.hypot(b.x - a.x, b.y - a.y)
        if t > 0 and math.hypot(cx - (a.x + b.x) / 2, cy - (a.y + b.y) / 2) < chord:
            points.append((cx, cy, False))
    return points


def _area(points):
    total = 0.0
    for i, (x0, y0, _) in enumerate(points):
        x1, y1, _ = points[(i + 1) % len(points)]
        total += x0 * y1 - x1 * y0
    return total / 2.0


def _oriented(points, clockwise):
    if (_area(points) < 0) != clockwise:
        points = list(reversed(points))
    return points


def _rounded(points):
    out = []
    for x, y, on in points:
        p = (int(math.floor(x + 0.5)), int(math.floor(y + 0.5)), on)
        if out and out[-1][:2] == p[:2]:
            continue
        out.append(p)
    if len(out) > 1 and out[0][:2] == out[-1][:2]:
        out.pop()
    return out


def outline(path, pen):
    """Contours (lists of (x, y, on_curve), outer clockwise, holes anticlockwise)."""
    h = pen / 2.0
    contours = []
    for nodes, curved, closed in path.runs:
        left = _offset(nodes, curved, h)
        right = _offset(nodes, curved, -h)
        if closed:
            outer, inner = sorted((left, right), key=lambda c: abs(_area(_quadratic_points(*c))))[::-1]
            contours.append(_oriented(_quadratic_points(*outer), True))
            contours.append(_oriented(_quadratic_points(*inner), False))
            continue
        chain = _join(left, _cap(nodes[-1], h), _reverse(*right),
                      _cap(Node(nodes[0].x, nodes[0].y, -nodes[0].tx, -nodes[0].ty), h))
        contours.append(_oriented(_quadratic_points(*chain), True))
    for x, y in path.dots:
        ring = Path()
        ring.ellipse(x, y, h, h)
        nodes, curved, _ = ring.runs[0]
        # The skeleton circle of radius h is itself the outline of the pen impression.
        contours.append(_oriented(_quadratic_points(nodes, curved), True))
    return [_rounded(c) for c in contours]
