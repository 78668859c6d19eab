#!/usr/bin/env python3
"""Writes the level layouts data/Level/Level1.json ... Level12.json from the sketches below.

    python3 tools/levels/layouts.py [DATA_DIR]

Space: metres, +x to the right of the screen, +z up the screen; the lumberjack starts at (6.4, 0, 1),
where the play camera expects him. Every island is a beach box with a meadow on it, invisible walls
along the water's edge, the ship on a shore with its boat route out to open water, and what each
level adds: trees, regrowing patches, rocks, a cliff with a ladder, beasts on patrol loops, net traps.
"""
import json
import math
import os
import sys

START = (6.4, 0, 1)


def r2(v):
    return round(v, 3)


def vec(*v):
    return [r2(x) for x in v]


def box_object(name, pos, size, material, layer=None, nav=None, rotation=None, static=True):
    o = {"name": name}
    if layer:
        o["layer"] = layer
    o["position"] = vec(*pos)
    if rotation:
        o["rotation"] = vec(*rotation)
    comps = []
    if material:
        comps += [{"type": "MeshFilter", "fields": {"shape": "box", "size": vec(*size)}},
                  {"type": "MeshRenderer", "fields": {"material": material, "static": static}}]
    if layer:
        comps.append({"type": "BoxCollider", "fields": {"size": vec(*size)}})
    if nav:
        comps.append({"type": nav})
    o["components"] = comps
    return o


def shape_object(name, shape, pos, material, scale=None, rotation=None, radius=0.5, height=1.0, segments=7,
                 shadows=True, static=False):
    """A drawn shape without a collider. Round shapes of 7 sides are the trees' own: drawn by the
    renderer in the same instanced calls as the trunks and crowns."""
    o = {"name": name, "position": vec(*pos)}
    if rotation:
        o["rotation"] = vec(*rotation)
    if scale:
        o["scale"] = vec(*scale)
    fields = {"shape": shape}
    if shape in ("cylinder", "cone", "sphere"):
        fields.update({"radius": r2(radius), "segments": segments})
        if shape != "sphere":
            fields["height"] = r2(height)
    renderer = {"material": material}
    if static:
        renderer["static"] = True
    if not shadows:
        renderer["castShadows"] = False
    o["components"] = [{"type": "MeshFilter", "fields": fields}, {"type": "MeshRenderer", "fields": renderer}]
    return o


class Theme:
    """How a group of levels looks: its grass, the darker grass of its tufts and hill slopes, its
    sand, and the flat things strewn on its ground (flowers, needles, leaves, heather)."""

    def __init__(self, name, grass, tuft, sand="Materials/Sand", strewn=(), rock="Materials/Rock"):
        self.name = name
        self.grass = grass
        self.tuft = tuft
        self.sand = sand
        self.strewn = strewn  # materials of the small flat things, in turn
        self.rock = rock


SPRING = Theme("spring", "Materials/GrassSpring", "Materials/GrassSpringDark", "Materials/Sand",
               ("Materials/Flower", "Materials/FlowerYellow"))
PINEWOOD = Theme("pinewood", "Materials/GrassPine", "Materials/GrassPineDark", "Materials/Sand", ("Materials/Needles",))
AUTUMN = Theme("autumn", "Materials/GrassAutumn", "Materials/GrassAutumnDark", "Materials/Sand", ("Materials/LeafAutumn",))
HIGHLAND = Theme("highland", "Materials/GrassHighland", "Materials/GrassHighlandDark", "Materials/Sand",
                 ("Materials/Heather",), rock="Materials/Stone")
MARSH = Theme("marsh", "Materials/GrassMarsh", "Materials/GrassMarshDark", "Materials/SandMud", ("Materials/Puddle",))
HEATH = Theme("heath", "Materials/GrassHeath", "Materials/GrassHeathDark", "Materials/Sand",
              ("Materials/Heather", "Materials/FlowerYellow"), rock="Materials/Stone")


def outline(x0, x1, z0, z1, cut):
    """The corners of a box outline with its corners cut: `cut` gives the cut of the south-west,
    south-east, north-east and north-west corners in metres (0: square). Clockwise from the
    south-west, seen from above with +z up."""
    sw, se, ne, nw = cut
    pts = []
    pts += [(x0, z0 + sw), (x0, z1 - nw)] if sw or nw else [(x0, z0), (x0, z1)]
    if nw:
        pts += [(x0 + nw, z1)]
    pts += [(x1 - ne, z1)] if ne else [(x1, z1)]
    if ne:
        pts += [(x1, z1 - ne)]
    pts += [(x1, z0 + se)] if se else [(x1, z0)]
    if se:
        pts += [(x1 - se, z0)]
    pts += [(x0 + sw, z0)] if sw else []
    # Drop repeats where a side is all cut away.
    out = []
    for p in pts:
        if not out or (abs(out[-1][0] - p[0]) > 1e-6 or abs(out[-1][1] - p[1]) > 1e-6):
            out.append(p)
    if len(out) > 1 and abs(out[0][0] - out[-1][0]) < 1e-6 and abs(out[0][1] - out[-1][1]) < 1e-6:
        out.pop()
    return out


def yaw_along(dx, dz):
    """The yaw that turns a box's local +x onto the direction (dx, dz)."""
    return math.degrees(math.atan2(-dz, dx))


def ground_boxes(name, x0, x1, z0, z1, cut, y_top, material, walkable=True):
    """Walkable ground over the outline: two crossing boxes and a turned box along each cut, whose
    outer face lies on the cut."""
    sw, se, ne, nw = cut
    h = 1.0
    y = y_top - h / 2
    pieces = []
    # The box between the cuts along x, and the one between them along z.
    zs0, zs1 = z0 + max(sw, se), z1 - max(nw, ne)
    xs0, xs1 = x0 + max(sw, nw), x1 - max(se, ne)
    pieces.append(((x0 + x1) / 2, (zs0 + zs1) / 2, x1 - x0, zs1 - zs0, 0))
    pieces.append(((xs0 + xs1) / 2, (z0 + z1) / 2, xs1 - xs0, z1 - z0, 0))
    for c, (cx, cz), (ix, iz) in ((sw, (x0, z0), (1, 1)), (se, (x1, z0), (-1, 1)), (ne, (x1, z1), (-1, -1)),
                                  (nw, (x0, z1), (1, -1))):
        if not c:
            continue
        # The cut runs from (cx, cz + iz c) to (cx + ix c, cz); the box reaches in from it.
        a, b = (cx, cz + iz * c), (cx + ix * c, cz)
        mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        n = (ix / math.sqrt(2), iz / math.sqrt(2))
        depth = c / math.sqrt(2) + 1.0  # past the corner of the two boxes, into them
        length = c * math.sqrt(2)
        pieces.append((mx + n[0] * depth / 2, mz + n[1] * depth / 2, length, depth, yaw_along(b[0] - a[0], b[1] - a[1])))
    out = []
    for i, (px, pz, w, d, yaw) in enumerate(pieces):
        out.append(box_object(name if i == 0 else "%s%d" % (name, i + 1), (px, y, pz), (w, h, d), material,
                              "Ground" if walkable else None, "NavWalkable" if walkable else None,
                              (0, yaw, 0) if yaw else None))
    return out


def walls(points, height=8.0):
    """Invisible walls of the Water layer along the outline's edges, outside it: the sea's edge."""
    out = []
    n = len(points)
    for i in range(n):
        (ax, az), (bx, bz) = points[i], points[(i + 1) % n]
        dx, dz = bx - ax, bz - az
        length = math.hypot(dx, dz)
        # Clockwise outline: the outside is on the left of the way along it.
        ox, oz = -dz / length, dx / length
        cx, cz = (ax + bx) / 2 + ox * 0.25, (az + bz) / 2 + oz * 0.25
        out.append({"name": "Wall%d" % (i + 1), "layer": "Water", "position": vec(cx, height / 2 - 0.5, cz),
                    "rotation": vec(0, yaw_along(dx, dz), 0),
                    "components": [{"type": "BoxCollider", "fields": {"size": vec(length + 1.0, height, 0.5)}}]})
    return out


class Layout:
    def __init__(self, n, need, note, beach, meadows, theme, cut=(0, 0, 0, 0), meadow_cut=None):
        self.n = n
        self.need = need
        self.note = note
        self.beach = beach  # (x0, x1, z0, z1)
        self.meadows = meadows
        self.theme = theme
        self.cut = cut
        self.meadow_cut = meadow_cut
        self.trees = []
        self.patches = []
        self.rocks = []
        self.tufts = []
        self.strewn = []
        self.decals = []
        self.props = []
        self.hill = None
        self.ladder = None
        self.ship = None
        self.beasts = None
        self.traps = []
        self.sea_rocks = []

    # --- pieces of a layout

    def tree(self, kind, x, z, y=0):
        self.trees.append((kind, x, y, z))

    def patch(self, name, x, z, radius, count, trees, interval=1.2):
        """A regrowing patch: trees given as (kind, dx, dz) around its centre."""
        self.patches.append((name, x, z, radius, count, trees, interval))

    def rock(self, x, z, size=1.0, yaw=0):
        """A boulder in his way (and in a cone's: it hides him)."""
        self.rocks.append((x, z, size, yaw))

    def tuft(self, x, z):
        self.tufts.append((x, z))

    def strew(self, x, z, spread=1.2, count=7, seed=0):
        """A little bed of the theme's flat things (flowers, needles, leaves) round (x, z)."""
        rnd = (self.n * 7919 + len(self.strewn) * 104729 + seed) % 9973
        for k in range(count):
            rnd = (rnd * 1103515245 + 12345) % 2147483648
            a = (rnd % 3600) / 3600.0 * 2 * math.pi
            rnd = (rnd * 1103515245 + 12345) % 2147483648
            d = spread * math.sqrt((rnd % 1000) / 1000.0)
            material = self.theme.strewn[k % len(self.theme.strewn)]
            self.strewn.append((x + d * math.cos(a), z + d * math.sin(a), material, (rnd // 7) % 90))

    def decal(self, x, z, w, d, material, yaw=0, board=False):
        """A flat stretch of another ground on the grass: a strip of a path, a board, or (up to 1.9 m
        long) a round patch of needles, leaves or a puddle."""
        self.decals.append((x, z, w, d, material, yaw, board))

    def stump(self, x, z, radius=0.28):
        """A stump of a tree felled long ago: in his way like a rock."""
        self.props.append(("stump", x, z, radius, 0))

    def bush(self, x, z, size=0.8, material="Materials/LeafMid"):
        """A round bush: in his way, and it hides him from a cone."""
        self.props.append(("bush", x, z, size, material))

    def boulder(self, x, z, size=1.0, yaw=0):
        """A round boulder: in his way like a rock, and it hides him from a cone."""
        self.props.append(("boulder", x, z, size, yaw))

    def pumpkin(self, x, z, size=0.5):
        """A pumpkin on the ground: in his way."""
        self.props.append(("pumpkin", x, z, size, 0))

    def pond(self, x, z, radius):
        """A small pond with stones round it: in his way (the water's edge stops him)."""
        self.props.append(("pond", x, z, radius, 0))

    def reeds(self, x, z):
        self.props.append(("reeds", x, z, 0, 0))

    def sea_rock(self, x, z, size=1.0):
        """A rock standing in the sea off the shore, out of his reach."""
        self.sea_rocks.append((x, z, size))

    def set_hill(self, x0, x1, z0, z1, height=2.5):
        """The plateau of a ladder level at the island's far end: a steep face of rock towards the
        island, grassy slopes down into the sea at its sides and back."""
        self.hill = (x0, x1, z0, z1, height)

    def set_ladder(self, x, z, need):
        self.ladder = (x, z, need)

    def set_ship(self, shore, along, escape_out=5.2, row=(12, 8)):
        """The ship on the shore 'west', 'east' or 'south', `along` metres up (or across) it. Its water
        side (local -x) faces the sea; the boat starts `escape_out` metres out and rows `row` (out,
        along) further."""
        x0, x1, z0, z1 = self.beach
        if shore == "west":
            pos, yaw = (x0 + 1.9, 0, along), 0
        elif shore == "east":
            pos, yaw = (x1 - 1.9, 0, along), 180
        elif shore == "south":
            pos, yaw = (along, 0, z0 + 1.9), -90
        else:
            raise ValueError(shore)
        self.ship = (pos, yaw, escape_out, row)

    def set_beasts(self, births, start):
        """births: list of waypoint lists (the first point is the birth point)."""
        self.beasts = (births, start)

    def trap_group(self, name, points, traps=1):
        self.traps.append((name, points, traps))

    # --- the template

    def build_hill(self):
        x0, x1, z0, z1, h = self.hill
        t = self.theme
        parts = []
        # What he stands on and walks into: the plateau's block (its top walkable).
        parts.append(box_object("Cliff", ((x0 + x1) / 2, h / 2, (z0 + z1) / 2), (x1 - x0, h, z1 - z0), None, "Obstacle",
                                "NavWalkable"))
        parts.append(box_object("Top", ((x0 + x1) / 2, h + 0.05, (z0 + z1) / 2), (x1 - x0, 0.1, z1 - z0), t.grass))
        # The face towards the island: blocks of rock side by side, each of its own height and a little
        # further back or not, the lighter and the darker stone in turn, under a lip of grass.
        rnd = self.n * 31 + 7
        x = x0
        k = 0
        while x < x1 - 1e-6:
            rnd = (rnd * 1103515245 + 12345) % 2147483648
            w = min(x1 - x, 0.9 + (rnd % 900) / 1000.0)
            if x1 - (x + w) < 0.6:
                w = x1 - x
            rnd = (rnd * 1103515245 + 12345) % 2147483648
            top = h - (rnd % 350) / 1000.0
            back = ((rnd // 350) % 5) * 0.05
            material = "Materials/RockDark" if (k + (rnd // 1750) % 2) % 2 else t.rock
            parts.append(box_object("Face%d" % (k + 1), (x + w / 2, top / 2, z0 + back + 0.3), (w, top, 0.6), material))
            # A band of the other stone across the lower part of the block.
            band = "Materials/RockDark" if material == t.rock else t.rock
            parts.append(box_object("Band%d" % (k + 1), (x + w / 2, 0.9, z0 + back + 0.28), (w, 0.22, 0.6), band))
            x += w
            k += 1
        parts.append(box_object("Lip", ((x0 + x1) / 2, h + 0.06, z0 + 0.05), (x1 - x0 + 0.2, 0.14, 0.3), t.tuft))
        # The slopes down to the sea, at 50 degrees: a block turned so that its top face runs from the
        # plateau's edge down below the water.
        a = math.radians(50)
        drop = h + 1.0
        run = drop / math.sin(a)
        thick = 3.0
        for side in ("west", "east", "north"):
            if side == "west":
                px, py = x0, h
                qx, qy = px - math.cos(a) * run / 2, py - math.sin(a) * run / 2
                nx, ny = -math.sin(a), math.cos(a)
                cx, cy = qx - nx * thick / 2, qy - ny * thick / 2
                parts.append(box_object("SlopeWest", (cx, cy, (z0 + z1) / 2 + 0.5), (run, thick, z1 - z0 + 1.0), t.tuft,
                                        rotation=(0, 0, math.degrees(a))))
            elif side == "east":
                px, py = x1, h
                qx, qy = px + math.cos(a) * run / 2, py - math.sin(a) * run / 2
                nx, ny = math.sin(a), math.cos(a)
                cx, cy = qx - nx * thick / 2, qy - ny * thick / 2
                parts.append(box_object("SlopeEast", (cx, cy, (z0 + z1) / 2 + 0.5), (run, thick, z1 - z0 + 1.0), t.tuft,
                                        rotation=(0, 0, -math.degrees(a))))
            else:
                pz, py = z1, h
                qz, qy = pz + math.cos(a) * run / 2, py - math.sin(a) * run / 2
                nz, ny = math.sin(a), math.cos(a)
                cz, cy = qz - nz * thick / 2, qy - ny * thick / 2
                parts.append(box_object("SlopeNorth", ((x0 + x1) / 2, cy, cz), (x1 - x0 + 2 * run, thick, run), t.tuft,
                                        rotation=(math.degrees(a), 0, 0)))
        return {"name": "Hill", "children": parts}

    def build(self):
        x0, x1, z0, z1 = self.beach
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        t = self.theme
        island = [
            {"name": "Water", "position": vec(cx, -0.35, cz),
             "components": [{"type": "MeshFilter", "fields": {"shape": "plane", "size": [160, 0, 160]}},
                            {"type": "MeshRenderer", "fields": {"material": "Materials/Water", "static": True}}]},
            {"name": "Seabed", "position": vec(cx, -1.2, cz),
             "components": [{"type": "MeshFilter", "fields": {"shape": "plane", "size": [160, 0, 160]}},
                            {"type": "MeshRenderer", "fields": {"material": t.sand, "static": True}}]},
        ]
        island += ground_boxes("Beach", x0, x1, z0, z1, self.cut, -0.03, t.sand)
        mcut = self.meadow_cut
        for i, (mx0, mx1, mz0, mz1) in enumerate(self.meadows):
            c = mcut if (i == 0 and mcut) else (0, 0, 0, 0)
            island += ground_boxes("Meadow" if i == 0 else "Meadow%d" % (i + 1), mx0, mx1, mz0, mz1, c, 0.0, t.grass)
        island.append({"name": "Shore", "children": walls(outline(x0, x1, z0, z1, self.cut))})
        children = [{"name": "Island", "children": island},
                    {"template": "Player/Lumberjack", "name": "Lumberjack", "position": vec(*START)}]

        pos, yaw, out, row = self.ship
        children.append({"template": "Targets/Ship", "name": "Ship", "position": vec(*pos),
                         "rotation": vec(0, yaw, 0),
                         "overrides": [{"at": "EscapeStart", "position": vec(-out, -0.3, 0)},
                                       {"at": "EscapeEnd", "position": vec(-out - row[0], -0.3, row[1])}]})

        if self.hill:
            children.append(self.build_hill())
        if self.ladder:
            lx, lz, need = self.ladder
            children.append({"template": "Targets/Ladder", "name": "Ladder", "position": vec(lx, 0, lz),
                             "components": [{"type": "Ladder", "fields": {"needWood": need}}]})

        if self.trees:
            trees = {"name": "Trees", "children": []}
            for i, (kind, x, y, z) in enumerate(self.trees):
                trees["children"].append({"template": "Items/" + kind, "name": "Tree%d" % (i + 1),
                                          "position": vec(x, y, z)})
            children.append(trees)
        if self.patches:
            forest = {"name": "Forest", "children": []}
            for name, x, z, radius, count, trees, interval in self.patches:
                path = "Forest/" + name
                forest["children"].append({
                    "name": name, "position": vec(x, 0, z),
                    "components": [{"type": "TreeSpawner", "fields": {
                        "treeCount": count, "interval": interval, "Radius": radius,
                        "treeList": ["%s/Tree%d" % (path, i + 1) for i in range(len(trees))]}}],
                    "children": [{"template": "Items/" + kind, "name": "Tree%d" % (i + 1), "position": vec(dx, 0, dz)}
                                 for i, (kind, dx, dz) in enumerate(trees)]})
            children.append(forest)
        if self.rocks:
            rocks = {"name": "Rocks", "children": []}
            for i, (x, z, s, yaw) in enumerate(self.rocks):
                size = (0.8 * s, 0.5 * s, 0.6 * s)
                rocks["children"].append(box_object("Rock%d" % (i + 1), (x, size[1] / 2 - 0.03, z), size,
                                                    t.rock, "Obstacle", "NavObstacle", (0, yaw, 0)))
            children.append(rocks)
        if self.props:
            props = {"name": "Props", "children": []}
            for i, (kind, x, z, a, b) in enumerate(self.props):
                props["children"].append(self.build_prop(i + 1, kind, x, z, a, b))
            children.append(props)
        if self.tufts or self.strewn or self.decals:
            flowers = {"name": "Flowers", "children": []}
            for i, (x, z) in enumerate(self.tufts):
                flowers["children"].append(box_object("Tuft%d" % (i + 1), (x, 0.02, z), (0.5, 0.04, 0.4), t.tuft))
            for i, (x, z, material, yaw) in enumerate(self.strewn):
                if material == "Materials/Heather":
                    flowers["children"].append(shape_object("Bloom%d" % (i + 1), "sphere", (x, 0.0, z), material,
                                                            scale=(0.42, 0.26, 0.36), rotation=(0, yaw, 0), radius=0.5,
                                                            segments=7, shadows=False, static=True))
                else:
                    flowers["children"].append(box_object("Bloom%d" % (i + 1), (x, 0.04, z), (0.2, 0.08, 0.2), material,
                                                          rotation=(0, yaw, 0)))
            for i, (x, z, w, d, material, yaw, board) in enumerate(self.decals):
                if board or max(w, d) > 1.9:
                    flowers["children"].append(box_object("Strip%d" % (i + 1), (x, 0.008, z), (w, 0.016, d), material,
                                                          rotation=(0, yaw, 0) if yaw else None))
                else:
                    flowers["children"].append(shape_object("Patch%d" % (i + 1), "cylinder", (x, 0.008, z), material,
                                                            scale=(w, 1, d), rotation=(0, yaw, 0) if yaw else None,
                                                            radius=0.5, height=0.016, segments=9, shadows=False,
                                                            static=True))
            children.append(flowers)
        if self.sea_rocks:
            sea = {"name": "SeaRocks", "children": []}
            for i, (x, z, s) in enumerate(self.sea_rocks):
                sea["children"].append(shape_object("SeaRock%d" % (i + 1), "sphere", (x, -0.3, z), t.rock,
                                                    scale=(1.4 * s, 1.1 * s, 1.1 * s), radius=0.5))
            children.append(sea)
        if self.beasts:
            births, start = self.beasts
            b = {"name": "Beasts",
                 "components": [{"type": "BeastSpawner", "fields": {
                     "birthPointList": ["Beasts/Birth%d" % (i + 1) for i in range(len(births))],
                     "startBeast": start}}],
                 "children": []}
            for i, way in enumerate(births):
                bx, bz = way[0]
                b["children"].append({
                    "name": "Birth%d" % (i + 1), "position": vec(bx, 0, bz),
                    "components": [{"type": "BirthPoint"}],
                    "children": [{"name": "W%d" % (k + 1), "position": vec(wx - bx, 0, wz - bz)}
                                 for k, (wx, wz) in enumerate(way[1:])]})
            children.append(b)
        if self.traps:
            traps = {"name": "Traps", "children": []}
            for name, points, count in self.traps:
                path = "Traps/" + name
                group = {"name": name,
                         "components": [{"type": "TrapSpawner", "fields": {
                             "trapBirthPoint": ["%s/Point%d" % (path, i + 1) for i in range(len(points))]}}],
                         "children": [{"name": "Point%d" % (i + 1), "position": vec(x, 0, z)}
                                      for i, (x, z) in enumerate(points)]}
                for k in range(count):
                    x, z = points[k]
                    group["children"].append({"template": "Items/TrapNet", "name": "Trap%d" % (k + 1),
                                              "position": vec(x, 0, z)})
                traps["children"].append(group)
            children.append(traps)

        return {"// ": self.note, "name": "Level%d" % self.n,
                "components": [{"type": "LevelControl", "fields": {"needWood": self.need}}],
                "children": children}

    def build_prop(self, i, kind, x, z, a, b):
        t = self.theme
        if kind == "stump":
            r = a
            o = box_object("Stump%d" % i, (x, 0.22, z), (2 * r, 0.44, 2 * r), None, "Obstacle", "NavObstacle")
            o["children"] = [shape_object("Wood", "cylinder", (0, 0, 0), "Materials/Bark", radius=r, height=0.44),
                             shape_object("Rings", "cylinder", (0, 0.225, 0), "Materials/WoodCut", radius=r * 0.82,
                                          height=0.02, shadows=False)]
            return o
        if kind == "bush":
            s, material = a, b
            o = box_object("Bush%d" % i, (x, 0.3 * s, z), (0.9 * s, 0.6 * s, 0.9 * s), None, "Obstacle", "NavObstacle")
            o["children"] = [shape_object("Leaves", "sphere", (0, 0.05 * s, 0), material, scale=(s, 0.75 * s, s)),
                             shape_object("Crest", "sphere", (0.15 * s, 0.3 * s, -0.1 * s), material,
                                          scale=(0.6 * s, 0.5 * s, 0.6 * s))]
            return o
        if kind == "boulder":
            sz, yaw = a, b
            o = box_object("Boulder%d" % i, (x, 0.28 * sz, z), (0.95 * sz, 0.56 * sz, 0.8 * sz), None, "Obstacle",
                           "NavObstacle", (0, yaw, 0) if yaw else None)
            o["children"] = [shape_object("Stone", "sphere", (0, 0, 0), t.rock, scale=(1.05 * sz, 0.7 * sz, 0.9 * sz)),
                             shape_object("Moss", "sphere", (0.1 * sz, 0.2 * sz, 0), t.tuft,
                                          scale=(0.7 * sz, 0.35 * sz, 0.6 * sz), shadows=False)]
            return o
        if kind == "pumpkin":
            sz = a
            o = box_object("Pumpkin%d" % i, (x, 0.3 * sz, z), (0.9 * sz, 0.6 * sz, 0.9 * sz), None, "Obstacle",
                           "NavObstacle")
            o["children"] = [shape_object("Gourd", "sphere", (0, 0.02, 0), "Materials/LeafAutumn",
                                          scale=(sz, 0.7 * sz, sz)),
                             shape_object("Stalk", "cylinder", (0, 0.4 * sz, 0), "Materials/BarkDark", radius=0.05,
                                          height=0.15, shadows=False)]
            return o
        if kind == "pond":
            r = a
            # The water's edge stops him (an invisible wall of the Water layer, as the sea's does)
            # and the beasts walk round it; nothing of it hides him.
            o = {"name": "Pond%d" % i, "layer": "Water", "position": vec(x, 0.2, z),
                 "components": [{"type": "BoxCollider", "fields": {"size": vec(1.5 * r, 0.4, 1.5 * r)}},
                                {"type": "NavObstacle"}],
                 "children": [shape_object("Water", "cylinder", (0, -0.19, 0), "Materials/Puddle", radius=r, height=0.02,
                                           segments=12, shadows=False, static=True)]}
            for k in range(8):
                ang = k * math.pi / 4 + 0.3
                o["children"].append(shape_object("Stone%d" % (k + 1), "sphere",
                                                  (math.cos(ang) * r, -0.15, math.sin(ang) * r), t.rock,
                                                  scale=(0.32, 0.2, 0.26)))
            return o
        if kind == "reeds":
            o = {"name": "Reeds%d" % i, "position": vec(x, 0, z), "children": []}
            for k, (dx, dz, hh) in enumerate(((0, 0, 0.9), (0.12, 0.08, 0.7), (-0.1, 0.1, 0.8), (0.05, -0.12, 0.6))):
                o["children"].append(box_object("Reed%d" % (k + 1), (dx, hh / 2, dz), (0.05, hh, 0.05), "Materials/Reed"))
            return o
        raise ValueError(kind)


def loop(x0, z0, x1, z1, clockwise=True, start=0):
    """The corners of a rectangular patrol loop seen from above (clockwise: east along the south side
    first... as walked from corner `start`)."""
    if clockwise:
        pts = [(x0, z1), (x1, z1), (x1, z0), (x0, z0)]  # north-west, north-east, south-east, south-west
    else:
        pts = [(x0, z0), (x1, z0), (x1, z1), (x0, z1)]
    return pts[start:] + pts[:start]


def layouts():
    L = []

    # ---- Spring meadows (1-3): bright grass, pale sand, white and yellow flowers.

    # 1. Steering: three trees straight ahead, the ship on the right. Nothing can go wrong.
    l = Layout(1, 10, "Level 1: a round spring island, three trees straight ahead of the lumberjack and the ship on the right shore; no danger.",
               (-0.6, 13.4, -5, 15), [(1.4, 11.4, -3, 13)], SPRING, cut=(3, 3, 4, 4), meadow_cut=(2, 2, 3, 3))
    l.tree("TreeHeight", 6.4, 4.4)
    l.tree("TreeMid", 4.2, 6.6)
    l.tree("TreeShort", 8.6, 7.0)
    l.set_ship("east", 5.0, row=(10, -9))
    l.rock(2.2, 1.0)
    l.rock(10.2, 10.6, 1.2, 40)
    for t in ((4.0, 2.2), (9.0, 2.4), (5.4, 10.2), (8.2, 12.0), (2.8, 9.0)):
        l.tuft(*t)
    for x, z in ((3.4, 3.4), (9.8, 3.6), (3.0, 8.4), (9.6, 9.0), (6.6, 11.2), (5.2, -1.4), (8.4, -1.2)):
        l.strew(x, z, 0.9, 8)
    l.sea_rock(-2.4, 9.0, 1.2)
    l.sea_rock(15.6, 0.0)
    L.append(l)

    # 2. The hand-in: a grove up the island, the ship back by the start.
    l = Layout(2, 12, "Level 2: a long spring island with a sandy path up to a grove and a pond beside it; the ship on the left shore by the start: carry the stack back.",
               (-0.6, 13.4, -5, 19), [(1.4, 11.4, -3, 17)], SPRING, cut=(0, 2, 6, 0), meadow_cut=(0, 1, 5, 0))
    l.tree("TreeHeight", 5.0, 11.0)
    l.tree("TreeMid", 8.0, 10.6)
    l.tree("TreeShort", 6.6, 13.6)
    l.tree("TreeMid", 9.2, 13.2)
    l.set_ship("west", 3.0, row=(10, 9))
    l.rock(10.8, 4.0, 1.2, 30)
    l.rock(3.8, 16.4, 0.9, 70)
    l.pond(2.9, 9.4, 1.2)
    l.reeds(1.6, 10.4)
    l.reeds(4.1, 8.6)
    for x, z, yaw in ((6.5, 2.6, 4), (6.7, 4.6, -6), (6.5, 6.6, 8), (6.8, 8.6, -4)):
        l.decal(x, z, 1.0, 2.2, "Materials/Sand", yaw)
    for t in ((9.0, 6.0), (2.6, 12.6), (10.2, 8.2)):
        l.tuft(*t)
    for x, z in ((4.6, 4.0), (8.8, 3.0), (9.4, 7.6), (4.2, 13.8), (2.8, 5.6)):
        l.strew(x, z, 0.8, 7)
    l.sea_rock(-2.2, 14.0)
    l.sea_rock(15.8, 6.0, 1.3)
    L.append(l)

    # 3. A patch that grows back: it starts with two trees and regrows three once felled and left.
    l = Layout(3, 16, "Level 3: a spring island of old stumps; one patch far from the ship, felled and left, grows back while the wood goes to the ship.",
               (-0.6, 13.4, -5, 19), [(1.4, 11.4, -3, 17)], SPRING, cut=(4, 0, 0, 3), meadow_cut=(3, 0, 0, 2))
    l.patch("Grove", 5.0, 12.4, 2.4, 3, [("TreeShort", -0.9, -0.6), ("TreeMid", 1.0, 0.5)])
    l.set_ship("east", 2.5, row=(10, -9))
    l.rock(10.4, 9.0, 1.1, 25)
    l.rock(9.8, 16.6, 0.9, 60)
    for x, z in ((4.0, 4.8), (9.0, 5.8), (2.6, 8.4), (1.6, 13.4), (9.2, 13.0)):
        l.stump(x, z)
    for t in ((4.0, 2.0), (8.6, 5.2), (2.6, 16.2), (7.8, 8.4)):
        l.tuft(*t)
    for x, z in ((6.6, 6.0), (3.2, 1.2), (10.0, 1.8), (7.6, 15.6)):
        l.strew(x, z, 0.7, 6)
    l.sea_rock(15.6, 12.0)
    L.append(l)

    # ---- Pine woods (4-5): dark grass under the pines, beds of brown needles, mossy boulders.

    # 4. The first beast: it walks a long loop across the island between the start and the grove.
    l = Layout(4, 18, "Level 4: a pinewood island; one beast walks a long narrow loop across it, the grove lies beyond, some wood before it.",
               (-3.6, 16.4, -5, 25), [(-1.6, 14.4, -3, 23)], PINEWOOD, cut=(2, 2, 3, 3), meadow_cut=(1, 1, 2, 2))
    l.tree("TreeShort", 3.4, 4.4)
    l.tree("TreeShort", 9.6, 4.8)
    l.tree("TreeMid", 8.4, 7.4)
    l.patch("Grove", 6.4, 19.0, 2.4, 4, [("TreeHeight", -1.0, -0.8), ("TreeMid", 1.1, -0.6), ("TreeShort", -0.2, 1.0),
                                         ("TreeMid", 1.5, 1.5)])
    l.set_ship("west", 0.0, row=(10, 6))
    l.set_beasts([loop(-1.4, 10.2, 14.2, 11.2, clockwise=False)], 1)
    l.rock(1.0, 16.0, 1.2, 20)
    l.rock(12.0, 17.5, 1.0, 65)
    l.boulder(12.4, 2.6, 1.1, 20)
    l.boulder(0.6, 6.6, 0.9)
    for x, z, w, d, yaw in ((4.6, 1.8, 1.6, 1.1, 20), (8.6, 2.6, 1.4, 1.0, -15), (2.0, 3.0, 1.2, 0.9, 40),
                            (11.0, 6.4, 1.5, 1.0, 10), (5.0, 15.4, 1.6, 1.0, -20), (9.6, 21.6, 1.4, 0.9, 30)):
        l.decal(x, z, w, d, "Materials/Needles", yaw)
    for t in ((5.0, 2.4), (8.4, 7.0), (2.4, 20.4), (10.6, 21.6), (1.6, 8.0)):
        l.tuft(*t)
    l.sea_rock(-5.4, 12.0, 1.3)
    l.sea_rock(18.4, 20.0)
    L.append(l)

    # 5. A beast down the middle, a regrowing patch on either side of its walk.
    l = Layout(5, 24, "Level 5: a pinewood island; a beast walks a loop down its middle; a regrowing patch on each side, the ship by the start.",
               (-5.0, 17.8, -5, 27), [(-3.0, 15.8, -3, 25)], PINEWOOD, cut=(0, 3, 4, 2), meadow_cut=(0, 2, 3, 1))
    l.patch("West", -0.4, 22.5, 1.8, 3, [("TreeMid", -0.7, -0.6), ("TreeShort", 0.8, -0.3), ("TreeMid", 0.0, 1.0)])
    l.patch("East", 13.2, 22.5, 1.8, 3, [("TreeShort", -0.8, -0.5), ("TreeMid", 0.7, -0.6), ("TreeHeight", 0.0, 0.9)])
    l.tree("TreeShort", 2.2, 5.0)
    l.set_ship("west", 2.5, row=(10, 6))
    l.set_beasts([loop(5.9, 11.0, 6.9, 24.0, clockwise=True, start=1)], 1)
    l.rock(11.2, 6.0, 1.1, 35)
    l.rock(1.0, 23.6)
    l.boulder(14.2, 23.0, 1.0, 50)
    l.boulder(9.8, 2.4, 1.0)
    l.boulder(3.4, 5.6, 0.8, 30)
    # The beast's own trail down the middle, trodden to sand.
    for x, z, yaw in ((6.4, 12.0, 3), (6.5, 14.2, -4), (6.4, 16.4, 5), (6.3, 18.6, -3), (6.4, 20.8, 2), (6.4, 23.0, 0)):
        l.decal(x, z, 1.5, 2.3, "Materials/Sand", yaw)
    for x, z, w, d, yaw in ((4.4, 2.4, 1.6, 1.0, -25), (8.4, 4.8, 1.4, 1.0, 15), (-1.8, 9.2, 1.5, 1.1, 30),
                            (13.6, 11.0, 1.4, 1.0, -10), (3.0, 7.6, 1.0, 0.8, 0)):
        l.decal(x, z, w, d, "Materials/Needles", yaw)
    for t in ((4.0, 3.0), (9.4, 2.6), (-1.2, 9.6), (13.0, 11.4)):
        l.tuft(*t)
    l.sea_rock(-7.0, 8.0)
    l.sea_rock(19.8, 14.0, 1.2)
    L.append(l)

    # ---- The autumn dale (6-7): golden grass, fallen leaves, stumps and red-berried bushes.

    # 6. Net traps: the beast's loop runs along the wood, nets lie on its way.
    l = Layout(6, 24, "Level 6: an autumn island; the beast's loop runs close along the wood; nets lie on its way: step on one and let it walk in.",
               (-3.6, 16.4, -5, 24), [(-1.6, 14.4, -3, 22)], AUTUMN, cut=(3, 0, 2, 4), meadow_cut=(2, 0, 1, 3))
    l.patch("Wood", 6.4, 15.2, 2.2, 4, [("TreeHeight", -1.1, -0.5), ("TreeMid", 1.0, -0.7), ("TreeMid", -0.2, 0.9),
                                        ("TreeShort", 1.4, 1.2)])
    l.tree("TreeShort", 3.0, 4.6)
    l.tree("TreeMid", 9.8, 5.2)
    l.tree("TreeShort", 6.6, 7.0)
    l.set_ship("west", -0.5, row=(10, 6))
    l.set_beasts([loop(-1.4, 10.4, 14.2, 11.4, clockwise=False)], 1)
    l.trap_group("Way", [(2.4, 10.4), (6.4, 10.4), (10.4, 10.4)], 1)
    l.rock(12.6, 16.4, 1.1, 30)
    l.rock(0.4, 18.4)
    l.stump(12.2, 3.0, 0.3)
    l.stump(9.4, 6.4)
    l.bush(1.0, 6.0, 0.9, "Materials/LeafAutumn")
    for x, z, w, d, yaw in ((5.0, 2.6, 1.4, 1.0, 25), (8.8, 3.4, 1.2, 0.9, -30), (3.6, 7.4, 1.3, 0.9, 10),
                            (11.6, 8.0, 1.2, 1.0, -20), (9.6, 19.6, 1.4, 1.0, 15)):
        l.decal(x, z, w, d, "Materials/LeafAutumn", yaw)
    for t in ((2.6, 20.4), (10.4, 20.8), (7.2, 7.6)):
        l.tuft(*t)
    l.sea_rock(-5.6, 4.0, 1.2)
    L.append(l)

    # 7. Luring: the beast circles the wood itself; nets lie outside its circle.
    l = Layout(7, 25, "Level 7: an autumn island; a beast circles the wood it guards; arm a net outside its round, let it see you beyond the net, and it runs into it.",
               (-3.6, 16.4, -5, 25), [(-1.6, 14.4, -3, 23)], AUTUMN, cut=(0, 4, 3, 0), meadow_cut=(0, 3, 2, 0))
    l.patch("Wood", 6.4, 14.6, 1.3, 3, [("TreeMid", -0.7, -0.4), ("TreeMid", 0.8, -0.3), ("TreeShort", 0.0, 0.8)])
    l.tree("TreeShort", 2.0, 4.4)
    l.tree("TreeShort", 10.8, 4.6)
    l.set_ship("west", -0.5, row=(10, 6))
    l.set_beasts([loop(4.0, 12.4, 8.8, 19.4, clockwise=True, start=0)], 1)
    l.trap_group("Nets", [(4.0, 9.4), (8.8, 9.4), (12.0, 15.4)], 1)
    l.rock(0.2, 19.6, 1.1, 25)
    l.stump(13.0, 21.0, 0.32)
    l.bush(0.6, 8.0, 0.9, "Materials/LeafAutumn")
    l.bush(12.6, 2.0, 1.0, "Materials/LeafAutumn")
    l.stump(6.4, 5.8)
    for x, z, sz in ((3.0, 6.2, 0.8), (3.9, 7.0, 0.65), (2.3, 7.2, 0.7), (9.8, 6.6, 0.75), (10.7, 7.3, 0.6)):
        l.pumpkin(x, z, sz)
    for x, z, w, d, yaw in ((4.4, 2.2, 1.3, 1.0, -20), (8.4, 2.8, 1.5, 1.0, 30), (2.2, 12.4, 1.2, 0.9, 0),
                            (11.4, 11.2, 1.3, 1.0, -35), (1.6, 1.0, 1.0, 0.8, 15)):
        l.decal(x, z, w, d, "Materials/LeafAutumn", yaw)
    for t in ((5.4, 2.8), (8.0, 7.2), (1.4, 13.0), (11.4, 11.6)):
        l.tuft(*t)
    l.sea_rock(18.2, 10.0, 1.3)
    L.append(l)

    # ---- Highlands (8, 10): grey-green grass, heather, and a real hill with the best trees.

    # 8. The ladder: the best trees grow up on a plateau.
    l = Layout(8, 30, "Level 8: a highland island ending in a hill of tall trees; build the ladder with the wood of the trees below, climb, chop, and step down to the ship.",
               (-0.6, 13.4, -5, 24), [(1.4, 11.4, -3, 12.5)], HIGHLAND, cut=(3, 2, 0, 0), meadow_cut=(2, 1, 0, 0))
    l.tree("TreeShort", 4.2, 5.0)
    l.tree("TreeShort", 8.8, 5.4)
    l.set_hill(-0.6, 13.4, 13.5, 24.0)
    l.set_ladder(6.4, 13.25, 8)
    for x, z in ((3.4, 16.4), (6.0, 17.6), (9.2, 16.2), (3.8, 19.6), (8.6, 19.6)):
        l.tree("TreeHeight", x, z, 2.5)
    l.set_ship("east", 4.0, row=(10, -9))
    l.boulder(2.2, 1.4, 1.0, 10)
    l.boulder(11.0, 10.0, 1.1, 45)
    l.boulder(2.6, 12.2, 0.9)
    for t in ((5.6, 2.6), (7.6, 9.4), (3.0, 10.6)):
        l.tuft(*t)
    for x, z in ((4.0, 8.0), (9.4, 7.6), (6.4, 10.8), (10.0, 2.4), (2.6, 5.6)):
        l.strew(x, z, 0.9, 8)
    l.sea_rock(-2.6, 6.0)
    l.sea_rock(15.4, 10.0, 1.2)
    L.append(l)

    # ---- The marsh (9, 11): blue-green grass, puddles and reeds, mud on the shore.

    # 9. Two beasts walk one loop half a round apart: each watches the other's back.
    l = Layout(9, 36, "Level 9: a marsh island; two beasts walk the same loop round the wood half a round apart, each covering the other's back.",
               (-3.6, 16.4, -5, 27), [(-1.6, 14.4, -3, 25)], MARSH, cut=(2, 3, 3, 2), meadow_cut=(1, 2, 2, 1))
    # Few trees that grow back only while he keeps well away: he waits among the beasts' rounds.
    l.patch("Wood", 6.4, 18.4, 3.2, 3, [("TreeHeight", -1.0, -0.6), ("TreeMid", 1.0, -0.7), ("TreeMid", -0.3, 1.0)])
    l.tree("TreeShort", 3.0, 4.4)
    l.tree("TreeMid", 10.0, 4.0)
    l.set_ship("west", -0.5, row=(10, 6))
    corners = loop(-1.2, 10.6, 14.0, 23.0, clockwise=True)
    l.set_beasts([corners, corners[2:] + corners[:2]], 2)
    l.trap_group("Sides", [(3.0, 10.6), (9.8, 10.6), (14.0, 16.6)], 1)
    l.rock(1.2, 24.6, 1.0, 20)
    l.rock(12.6, 25.0)
    l.pond(12.4, 6.4, 1.0)
    l.pond(1.0, 7.2, 0.9)
    l.reeds(2.2, 8.0)
    l.reeds(11.2, 7.4)
    l.reeds(13.4, 5.2)
    l.reeds(1.0, 2.0)
    for x, z, w, d, yaw in ((5.2, 2.2, 1.2, 0.8, 15), (8.0, 7.0, 1.0, 0.7, -20), (1.4, 6.8, 0.9, 0.7, 40)):
        l.decal(x, z, w, d, "Materials/Puddle", yaw)
    for t in ((5.2, 2.6), (8.2, 6.4), (-1.8, 4.4), (14.6, 10.0)):
        l.tuft(*t)
    l.sea_rock(-5.6, 14.0)
    L.append(l)

    # 10. The ladder again, with a beast walking between the wood below and the ladder.
    l = Layout(10, 36, "Level 10: a highland island and its hill of tall trees; a beast walks between the patch below and the ladder; a net on its way.",
               (-3.6, 16.4, -5, 30), [(-1.6, 14.4, -3, 19.5)], HIGHLAND, cut=(0, 3, 0, 0), meadow_cut=(0, 2, 0, 0))
    l.patch("Below", 1.6, 6.0, 1.8, 3, [("TreeShort", -0.7, -0.6), ("TreeMid", 0.8, -0.4), ("TreeShort", 0.0, 0.9)])
    l.tree("TreeShort", 11.0, 4.8)
    l.set_hill(-3.6, 16.4, 20.5, 30.0)
    l.set_ladder(6.4, 20.25, 8)
    for x, z in ((1.2, 23.4), (4.4, 24.4), (8.6, 23.4), (11.8, 24.6), (2.6, 26.6), (10.2, 26.8)):
        l.tree("TreeHeight", x, z, 2.5)
    l.set_ship("east", 2.5, row=(10, -9))
    l.set_beasts([loop(-1.4, 12.4, 14.2, 13.4, clockwise=False)], 1)
    l.trap_group("Way", [(2.4, 12.4), (9.4, 12.4)], 1)
    l.boulder(12.8, 9.0, 1.0, 30)
    l.boulder(-1.0, 17.6, 1.1)
    l.boulder(6.0, 1.8, 0.8)
    for t in ((5.0, 2.4), (8.6, 8.0), (3.6, 17.0), (12.0, 17.4)):
        l.tuft(*t)
    for x, z in ((4.2, 3.6), (8.4, 3.2), (6.4, 8.6), (10.6, 16.4), (1.8, 16.8)):
        l.strew(x, z, 0.9, 8)
    l.sea_rock(18.8, 14.0, 1.3)
    L.append(l)

    # 11. The long haul: the wood is at the far end, a beast crosses the way twice a round.
    l = Layout(11, 40, "Level 11: a long marsh island; the wood grows at the far end, a beast crosses the way: few trips with big stacks.",
               (-3.6, 16.4, -5, 46), [(-1.6, 14.4, -3, 44)], MARSH, cut=(0, 2, 4, 4), meadow_cut=(0, 1, 3, 3))
    l.tree("TreeShort", 3.4, 5.0)
    l.patch("FarWest", 2.6, 40.0, 2.0, 4, [("TreeHeight", -1.0, -0.6), ("TreeMid", 0.9, -0.8), ("TreeMid", -0.2, 1.0),
                                           ("TreeShort", 1.2, 1.1)])
    l.patch("FarEast", 10.2, 40.0, 2.0, 4, [("TreeMid", -1.0, -0.6), ("TreeHeight", 0.9, -0.8), ("TreeShort", -0.2, 1.0),
                                            ("TreeMid", 1.2, 1.1)])
    l.set_ship("west", 2.0, row=(10, 4))
    l.set_beasts([loop(-1.4, 21.0, 14.2, 22.0, clockwise=True, start=1)], 1)
    l.trap_group("Way", [(3.0, 22.0), (9.8, 22.0)], 1)
    l.rock(11.6, 10.0, 1.1, 35)
    l.rock(1.2, 14.0)
    l.rock(6.4, 30.0, 1.2, 60)
    l.rock(13.0, 33.0)
    l.pond(10.6, 5.6, 0.9)
    # A boardwalk over the wet ground, north from the start.
    for k in range(8):
        l.decal(6.4, 3.0 + k * 1.1, 1.3, 0.9, "Materials/Plank", (k % 3 - 1) * 3, board=True)
    l.reeds(11.8, 6.6)
    l.reeds(9.4, 4.6)
    l.reeds(13.6, 1.6)
    for x, z, w, d, yaw in ((4.6, 2.6, 1.0, 0.8, -15), (7.8, 8.4, 1.1, 0.8, 25), (2.0, 9.6, 0.9, 0.6, 0),
                            (8.8, 14.4, 1.2, 0.8, -30)):
        l.decal(x, z, w, d, "Materials/Puddle", yaw)
    for t in ((5.2, 2.6), (8.8, 12.4), (3.0, 27.0), (11.2, 28.4), (6.0, 42.0)):
        l.tuft(*t)
    l.sea_rock(-5.4, 24.0, 1.2)
    l.sea_rock(18.2, 8.0)
    L.append(l)

    # ---- The heath (12): purple heather and yellow gorse, the whole game on one island.

    # 12. All of it: a guarded plateau up a ladder, two beasts round the middle wood, nets, a long way.
    l = Layout(12, 40, "Level 12: a heath island with everything at once: two beasts round the middle wood, nets, regrowing patches and a hill of tall trees up a ladder at the far end.",
               (-3.6, 16.4, -5, 40), [(-1.6, 14.4, -3, 29.5)], HEATH, cut=(3, 3, 0, 0), meadow_cut=(2, 2, 0, 0))
    l.tree("TreeShort", 2.6, 4.6)
    l.tree("TreeMid", 10.4, 4.2)
    l.patch("Middle", 6.4, 16.4, 2.0, 4, [("TreeHeight", -1.0, -0.6), ("TreeMid", 1.0, -0.7), ("TreeMid", -0.3, 1.0),
                                          ("TreeShort", 1.3, 1.2)])
    corners = loop(-1.2, 10.6, 14.0, 22.6, clockwise=False)
    l.set_beasts([corners, corners[2:] + corners[:2]], 2)
    l.trap_group("Sides", [(3.0, 10.6), (9.8, 10.6), (-1.2, 16.4)], 1)
    l.set_hill(-3.6, 16.4, 30.5, 40.0)
    l.set_ladder(6.4, 30.25, 8)
    for x, z in ((1.2, 33.4), (4.4, 34.6), (8.6, 33.4), (11.8, 34.6), (2.6, 36.6), (10.2, 36.8)):
        l.tree("TreeHeight", x, z, 2.5)
    l.patch("North", 11.4, 26.4, 1.6, 3, [("TreeMid", -0.7, -0.5), ("TreeShort", 0.8, -0.4), ("TreeMid", 0.0, 0.9)])
    l.set_ship("west", -0.5, row=(10, 4))
    l.boulder(12.8, 2.0, 1.0, 30)
    l.boulder(1.0, 27.0, 1.1)
    l.bush(13.6, 7.4, 0.8, "Materials/FlowerYellow")
    l.bush(0.0, 8.0, 0.8, "Materials/FlowerYellow")
    for t in ((5.2, 2.6), (8.6, 6.6), (3.4, 25.6), (7.4, 28.0)):
        l.tuft(*t)
    for x, z in ((4.0, 2.0), (8.8, 2.6), (6.4, 7.4), (3.0, 8.2), (10.0, 8.4), (5.0, 24.6)):
        l.strew(x, z, 1.0, 9)
    l.sea_rock(-5.6, 6.0, 1.2)
    l.sea_rock(18.4, 18.0)
    L.append(l)
    return L


# ---------------------------------------------------------------- writing

def dump(o, indent=0):
    """JSON with one object a line where it fits, children and lists of objects spread out."""
    pad = " " * indent
    if isinstance(o, dict):
        flat = json.dumps(o)
        if "children" not in o and len(flat) + indent <= 118:
            return flat
        items = []
        for k, v in o.items():
            items.append(pad + "  " + json.dumps(k) + ": " + dump(v, indent + 2))
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(o, list):
        flat = json.dumps(o)
        if len(flat) + indent <= 118 and not any(isinstance(v, dict) and "children" in v for v in o):
            return flat
        return "[\n" + ",\n".join(pad + "  " + dump(v, indent + 2) for v in o) + "\n" + pad + "]"
    return json.dumps(o)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    for l in layouts():
        path = os.path.join(data, "Level", "Level%d.json" % l.n)
        with open(path, "w") as f:
            f.write(dump(l.build()) + "\n")
        print(path)


if __name__ == "__main__":
    main()
