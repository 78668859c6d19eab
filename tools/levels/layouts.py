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


def box_object(name, pos, size, material, layer=None, nav=None, rotation=None):
    o = {"name": name}
    if layer:
        o["layer"] = layer
    o["position"] = vec(*pos)
    if rotation:
        o["rotation"] = vec(*rotation)
    comps = [
        {"type": "MeshFilter", "fields": {"shape": "box", "size": vec(*size)}},
        {"type": "MeshRenderer", "fields": {"material": material, "static": True}},
    ]
    if layer:
        comps.append({"type": "BoxCollider", "fields": {"size": vec(*size)}})
    if nav:
        comps.append({"type": nav})
    o["components"] = comps
    return o


class Layout:
    def __init__(self, n, need, note, beach, meadows):
        self.n = n
        self.need = need
        self.note = note
        self.beach = beach  # (x0, x1, z0, z1)
        self.meadows = meadows
        self.trees = []
        self.patches = []
        self.rocks = []
        self.tufts = []
        self.cliffs = []
        self.ladder = None
        self.ship = None
        self.beasts = None
        self.traps = []

    # --- pieces of a layout

    def tree(self, kind, x, z, y=0):
        self.trees.append((kind, x, y, z))

    def patch(self, name, x, z, radius, count, trees, interval=1.2):
        """A regrowing patch: trees given as (kind, dx, dz) around its centre."""
        self.patches.append((name, x, z, radius, count, trees, interval))

    def rock(self, x, z, size=1.0, yaw=0):
        self.rocks.append((x, z, size, yaw))

    def tuft(self, x, z):
        self.tufts.append((x, z))

    def cliff(self, x0, x1, z0, z1, height=2.5):
        self.cliffs.append((x0, x1, z0, z1, height))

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

    def build(self):
        x0, x1, z0, z1 = self.beach
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        w, d = x1 - x0, z1 - z0
        island = [
            {"name": "Water", "position": vec(cx, -0.35, cz),
             "components": [{"type": "MeshFilter", "fields": {"shape": "plane", "size": [160, 0, 160]}},
                            {"type": "MeshRenderer", "fields": {"material": "Materials/Water", "static": True}}]},
            {"name": "Seabed", "position": vec(cx, -1.2, cz),
             "components": [{"type": "MeshFilter", "fields": {"shape": "plane", "size": [160, 0, 160]}},
                            {"type": "MeshRenderer", "fields": {"material": "Materials/Sand", "static": True}}]},
            box_object("Beach", (cx, -0.53, cz), (w, 1, d), "Materials/Sand", "Ground", "NavWalkable"),
        ]
        for i, (mx0, mx1, mz0, mz1) in enumerate(self.meadows):
            island.append(box_object("Meadow" if i == 0 else "Meadow%d" % (i + 1),
                                     ((mx0 + mx1) / 2, -0.5, (mz0 + mz1) / 2), (mx1 - mx0, 1, mz1 - mz0),
                                     "Materials/Grass", "Ground", "NavWalkable"))
        shore = {"name": "Shore", "children": []}
        for name, pos, size in (("North", (cx, 0.5, z1 + 0.25), (w + 1, 2, 0.5)),
                                ("South", (cx, 0.5, z0 - 0.25), (w + 1, 2, 0.5)),
                                ("East", (x1 + 0.25, 0.5, cz), (0.5, 2, d + 1)),
                                ("West", (x0 - 0.25, 0.5, cz), (0.5, 2, d + 1))):
            shore["children"].append({"name": name, "layer": "Water", "position": vec(*pos),
                                      "components": [{"type": "BoxCollider", "fields": {"size": vec(*size)}}]})
        island.append(shore)
        children = [{"name": "Island", "children": island},
                    {"template": "Player/Lumberjack", "name": "Lumberjack", "position": vec(*START)}]

        pos, yaw, out, row = self.ship
        children.append({"template": "Targets/Ship", "name": "Ship", "position": vec(*pos),
                         "rotation": vec(0, yaw, 0),
                         "overrides": [{"at": "EscapeStart", "position": vec(-out, -0.3, 0)},
                                       {"at": "EscapeEnd", "position": vec(-out - row[0], -0.3, row[1])}]})

        if self.cliffs:
            hill = {"name": "Hill", "children": []}
            for i, (cx0, cx1, cz0, cz1, h) in enumerate(self.cliffs):
                sfx = "" if i == 0 else str(i + 1)
                hill["children"].append(box_object("Cliff" + sfx, ((cx0 + cx1) / 2, h / 2, (cz0 + cz1) / 2),
                                                   (cx1 - cx0, h, cz1 - cz0), "Materials/Rock", "Obstacle",
                                                   "NavWalkable"))
                hill["children"].append(box_object("Top" + sfx, ((cx0 + cx1) / 2, h + 0.05, (cz0 + cz1) / 2),
                                                   (cx1 - cx0, 0.1, cz1 - cz0), "Materials/GrassDark"))
            children.append(hill)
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
                                                    "Materials/Rock", "Obstacle", "NavObstacle", (0, yaw, 0)))
            children.append(rocks)
        if self.tufts:
            flowers = {"name": "Flowers", "children": []}
            for i, (x, z) in enumerate(self.tufts):
                flowers["children"].append(box_object("Tuft%d" % (i + 1), (x, 0.02, z), (0.5, 0.04, 0.4),
                                                      "Materials/GrassDark"))
            children.append(flowers)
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

    # 1. Steering: three trees straight ahead, the ship on the right. Nothing can go wrong.
    l = Layout(1, 10, "Level 1: three trees straight ahead of the lumberjack and the ship on the right shore; no danger.",
               (-0.6, 13.4, -5, 15), [(1.4, 11.4, -3, 13)])
    l.tree("TreeHeight", 6.4, 4.4)
    l.tree("TreeMid", 4.2, 6.6)
    l.tree("TreeShort", 8.6, 7.0)
    l.set_ship("east", 5.0, row=(10, -9))
    l.rock(2.2, 1.0)
    l.rock(10.2, 11.5, 1.2, 40)
    for t in ((4.0, 2.2), (9.0, 2.4), (5.4, 10.2), (8.2, 12.0), (2.8, 9.0)):
        l.tuft(*t)
    L.append(l)

    # 2. The hand-in: a grove up the island, the ship back by the start.
    l = Layout(2, 12, "Level 2: a grove up the island and the ship on the left shore by the start: carry the stack back.",
               (-0.6, 13.4, -5, 19), [(1.4, 11.4, -3, 17)])
    l.tree("TreeHeight", 5.0, 11.0)
    l.tree("TreeMid", 8.0, 10.6)
    l.tree("TreeShort", 6.6, 13.6)
    l.tree("TreeMid", 9.6, 13.8)
    l.set_ship("west", 3.0, row=(10, 9))
    l.rock(3.2, 7.4)
    l.rock(10.8, 4.0, 1.2, 30)
    l.rock(3.8, 16.4, 0.9, 70)
    for t in ((5.2, 3.4), (8.8, 6.2), (7.4, 16.2), (2.6, 12.4)):
        l.tuft(*t)
    L.append(l)

    # 3. A patch that grows back: it starts with two trees and regrows three once felled and left.
    l = Layout(3, 16, "Level 3: one patch far from the ship; felled and left, it grows back while the wood goes to the ship.",
               (-0.6, 13.4, -5, 19), [(1.4, 11.4, -3, 17)])
    l.patch("Grove", 5.0, 12.4, 2.4, 3, [("TreeShort", -0.9, -0.6), ("TreeMid", 1.0, 0.5)])
    l.set_ship("east", 2.5, row=(10, -9))
    l.rock(2.0, 4.0)
    l.rock(10.4, 9.0, 1.1, 25)
    l.rock(9.8, 16.6, 0.9, 60)
    for t in ((4.0, 2.0), (8.6, 5.2), (2.6, 16.2), (7.8, 8.4)):
        l.tuft(*t)
    L.append(l)

    # 4. The first beast: it walks a long loop across the island between the start and the grove.
    l = Layout(4, 18, "Level 4: one beast walks a long narrow loop across the island; the grove lies beyond it, a little wood before it.",
               (-3.6, 16.4, -5, 25), [(-1.6, 14.4, -3, 23)])
    l.tree("TreeShort", 3.4, 4.4)
    l.tree("TreeShort", 9.6, 4.8)
    l.patch("Grove", 6.4, 19.0, 2.4, 4, [("TreeHeight", -1.0, -0.8), ("TreeMid", 1.1, -0.6), ("TreeShort", -0.2, 1.0),
                                         ("TreeMid", 1.5, 1.5)])
    l.set_ship("west", 0.0, row=(10, 6))
    l.set_beasts([loop(-1.4, 10.2, 14.2, 11.2, clockwise=False)], 1)
    l.rock(1.0, 16.0, 1.2, 20)
    l.rock(12.0, 17.5, 1.0, 65)
    l.rock(12.4, 2.6)
    for t in ((5.0, 2.4), (8.4, 7.0), (2.4, 20.4), (10.6, 21.6)):
        l.tuft(*t)
    L.append(l)

    # 5. A beast down the middle, a regrowing patch on either side of its walk.
    l = Layout(5, 20, "Level 5: a beast walks a loop down the middle of the island; a regrowing patch on each side, the ship by the start.",
               (-5.0, 17.8, -5, 27), [(-3.0, 15.8, -3, 25)])
    l.patch("West", -0.4, 17.5, 1.8, 3, [("TreeMid", -0.7, -0.6), ("TreeShort", 0.8, -0.3), ("TreeMid", 0.0, 1.0)])
    l.patch("East", 13.2, 17.5, 1.8, 3, [("TreeShort", -0.8, -0.5), ("TreeMid", 0.7, -0.6), ("TreeHeight", 0.0, 0.9)])
    l.tree("TreeShort", 2.2, 5.0)
    l.set_ship("west", 2.5, row=(10, 6))
    l.set_beasts([loop(5.9, 11.0, 6.9, 24.0, clockwise=True, start=1)], 1)
    l.rock(11.2, 6.0, 1.1, 35)
    l.rock(1.0, 23.6)
    l.rock(14.2, 23.0, 1.0, 50)
    for t in ((4.0, 3.0), (9.4, 2.6), (-1.2, 9.6), (13.0, 11.4)):
        l.tuft(*t)
    L.append(l)

    # 6. Net traps: the beast's loop runs along the wood, nets lie on its way.
    l = Layout(6, 22, "Level 6: the beast's loop runs close along the wood; nets lie on its way: step on one and let it walk in.",
               (-3.6, 16.4, -5, 24), [(-1.6, 14.4, -3, 22)])
    l.patch("Wood", 6.4, 15.2, 2.2, 4, [("TreeHeight", -1.1, -0.5), ("TreeMid", 1.0, -0.7), ("TreeMid", -0.2, 0.9),
                                        ("TreeShort", 1.4, 1.2)])
    l.tree("TreeShort", 3.0, 4.6)
    l.set_ship("west", -0.5, row=(10, 6))
    l.set_beasts([loop(-1.4, 10.4, 14.2, 11.4, clockwise=False)], 1)
    l.trap_group("Way", [(2.4, 10.4), (6.4, 10.4), (10.4, 10.4)], 1)
    l.rock(12.6, 16.4, 1.1, 30)
    l.rock(0.4, 18.4)
    l.rock(12.2, 3.0, 0.9, 60)
    for t in ((5.2, 2.6), (9.0, 6.6), (2.6, 20.4), (10.4, 20.8)):
        l.tuft(*t)
    L.append(l)

    # 7. Luring: the beast circles the wood itself; nets lie outside its circle.
    l = Layout(7, 24, "Level 7: a beast circles the wood it guards; arm a net outside its round, let it see you beyond the net, and it runs into it.",
               (-3.6, 16.4, -5, 25), [(-1.6, 14.4, -3, 23)])
    l.patch("Wood", 6.4, 14.6, 1.3, 3, [("TreeMid", -0.7, -0.4), ("TreeMid", 0.8, -0.3), ("TreeShort", 0.0, 0.8)])
    l.tree("TreeShort", 2.0, 4.4)
    l.tree("TreeShort", 10.8, 4.6)
    l.set_ship("west", -0.5, row=(10, 6))
    l.set_beasts([loop(4.0, 12.4, 8.8, 19.4, clockwise=True, start=0)], 1)
    l.trap_group("Nets", [(4.0, 9.4), (8.8, 9.4), (12.0, 15.4)], 1)
    l.rock(0.2, 19.6, 1.1, 25)
    l.rock(13.2, 21.0)
    for t in ((5.4, 2.8), (8.0, 7.2), (1.4, 13.0), (11.4, 11.6)):
        l.tuft(*t)
    L.append(l)

    # 8. The ladder: the best trees grow up on a plateau.
    l = Layout(8, 24, "Level 8: tall trees on a plateau; build the ladder with the wood of the two trees below, climb, chop, and step down to the ship.",
               (-0.6, 13.4, -5, 24), [(1.4, 11.4, -3, 12.5)])
    l.tree("TreeShort", 4.2, 5.0)
    l.tree("TreeShort", 8.8, 5.4)
    l.cliff(1.4, 11.4, 13.5, 21.0)
    l.set_ladder(6.4, 13.25, 6)
    for x, z in ((3.4, 16.4), (6.0, 17.6), (9.2, 16.2), (3.8, 19.6), (8.6, 19.6)):
        l.tree("TreeHeight", x, z, 2.5)
    l.set_ship("east", 4.0, row=(10, -9))
    l.rock(2.2, 1.4)
    l.rock(11.0, 10.0, 1.0, 45)
    for t in ((5.6, 2.6), (7.6, 9.4), (3.0, 10.6)):
        l.tuft(*t)
    L.append(l)

    # 9. Two beasts walk one loop half a round apart: each watches the other's back.
    l = Layout(9, 28, "Level 9: two beasts walk the same loop round the wood half a round apart, each covering the other's back.",
               (-3.6, 16.4, -5, 27), [(-1.6, 14.4, -3, 25)])
    l.patch("Wood", 6.4, 16.6, 2.0, 4, [("TreeHeight", -1.0, -0.6), ("TreeMid", 1.0, -0.7), ("TreeMid", -0.3, 1.0),
                                        ("TreeShort", 1.3, 1.2)])
    l.tree("TreeShort", 3.0, 4.4)
    l.tree("TreeMid", 10.0, 4.0)
    l.set_ship("west", -0.5, row=(10, 6))
    corners = loop(-1.2, 10.6, 14.0, 23.0, clockwise=True)
    l.set_beasts([corners, corners[2:] + corners[:2]], 2)
    l.trap_group("Sides", [(3.0, 10.6), (9.8, 10.6), (14.0, 16.6)], 1)
    l.rock(1.2, 24.6, 1.0, 20)
    l.rock(12.6, 25.0)
    for t in ((5.2, 2.6), (8.2, 6.4), (-1.8, 4.4), (14.6, 6.0)):
        l.tuft(*t)
    L.append(l)

    # 10. The ladder again, with a beast walking between the wood below and the ladder.
    l = Layout(10, 30, "Level 10: a plateau of tall trees; a beast walks between the patch below and the ladder; a net on its way.",
               (-3.6, 16.4, -5, 30), [(-1.6, 14.4, -3, 19.5)])
    l.patch("Below", 1.6, 6.0, 1.8, 3, [("TreeShort", -0.7, -0.6), ("TreeMid", 0.8, -0.4), ("TreeShort", 0.0, 0.9)])
    l.tree("TreeShort", 11.0, 4.8)
    l.cliff(-1.6, 14.4, 20.5, 28.0)
    l.set_ladder(6.4, 20.25, 8)
    for x, z in ((1.2, 23.4), (4.4, 24.4), (8.6, 23.4), (11.8, 24.6), (2.6, 26.6), (10.2, 26.8)):
        l.tree("TreeHeight", x, z, 2.5)
    l.set_ship("east", 2.5, row=(10, -9))
    l.set_beasts([loop(-1.4, 12.4, 14.2, 13.4, clockwise=False)], 1)
    l.trap_group("Way", [(2.4, 12.4), (9.4, 12.4)], 1)
    l.rock(12.8, 9.0, 1.0, 30)
    l.rock(-1.0, 17.6)
    for t in ((5.0, 2.4), (8.6, 8.0), (3.6, 17.0), (12.0, 17.4)):
        l.tuft(*t)
    L.append(l)

    # 11. The long haul: the wood is at the far end, a beast crosses the way twice a round.
    l = Layout(11, 34, "Level 11: a long island; the wood grows at the far end, a beast crosses the way: few trips with big stacks.",
               (-3.6, 16.4, -5, 46), [(-1.6, 14.4, -3, 44)])
    l.tree("TreeShort", 3.4, 5.0)
    l.patch("FarWest", 2.6, 38.5, 2.0, 4, [("TreeHeight", -1.0, -0.6), ("TreeMid", 0.9, -0.8), ("TreeMid", -0.2, 1.0),
                                           ("TreeShort", 1.2, 1.1)])
    l.patch("FarEast", 10.2, 38.5, 2.0, 4, [("TreeMid", -1.0, -0.6), ("TreeHeight", 0.9, -0.8), ("TreeShort", -0.2, 1.0),
                                            ("TreeMid", 1.2, 1.1)])
    l.set_ship("west", 2.0, row=(10, 4))
    l.set_beasts([loop(-1.4, 21.0, 14.2, 22.0, clockwise=True, start=1)], 1)
    l.trap_group("Way", [(3.0, 22.0), (9.8, 22.0)], 1)
    l.rock(11.6, 10.0, 1.1, 35)
    l.rock(1.2, 14.0)
    l.rock(6.4, 30.0, 1.2, 60)
    l.rock(13.0, 33.0)
    for t in ((5.2, 2.6), (8.8, 12.4), (3.0, 27.0), (11.2, 28.4), (6.0, 43.0)):
        l.tuft(*t)
    L.append(l)

    # 12. All of it: a guarded plateau up a ladder, two beasts round the middle wood, nets, a long way.
    l = Layout(12, 40, "Level 12: everything at once: two beasts round the middle wood, nets, regrowing patches and a plateau of tall trees up a ladder at the far end.",
               (-3.6, 16.4, -5, 40), [(-1.6, 14.4, -3, 29.5)])
    l.tree("TreeShort", 2.6, 4.6)
    l.tree("TreeMid", 10.4, 4.2)
    l.patch("Middle", 6.4, 16.4, 2.0, 4, [("TreeHeight", -1.0, -0.6), ("TreeMid", 1.0, -0.7), ("TreeMid", -0.3, 1.0),
                                          ("TreeShort", 1.3, 1.2)])
    corners = loop(-1.2, 10.6, 14.0, 22.6, clockwise=False)
    l.set_beasts([corners, corners[2:] + corners[:2]], 2)
    l.trap_group("Sides", [(3.0, 10.6), (9.8, 10.6), (-1.2, 16.4)], 1)
    l.cliff(-1.6, 14.4, 30.5, 38.0)
    l.set_ladder(6.4, 30.25, 8)
    for x, z in ((1.2, 33.4), (4.4, 34.6), (8.6, 33.4), (11.8, 34.6), (2.6, 36.6), (10.2, 36.8)):
        l.tree("TreeHeight", x, z, 2.5)
    l.patch("North", 11.4, 26.4, 1.6, 3, [("TreeMid", -0.7, -0.5), ("TreeShort", 0.8, -0.4), ("TreeMid", 0.0, 0.9)])
    l.set_ship("west", -0.5, row=(10, 4))
    l.rock(12.8, 2.0, 1.0, 30)
    l.rock(1.0, 27.0)
    for t in ((5.2, 2.6), (8.6, 6.6), (3.4, 25.6), (7.4, 28.0)):
        l.tuft(*t)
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
