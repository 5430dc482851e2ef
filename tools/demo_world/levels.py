"""The levels. A level is a list of placements (type, x, y, w, h, layer) in design
pixels (640 x 400). Objects are created layer by layer, in file order inside a layer,
and the creation order is also the drawing order and the order of the collision list.

Index plan, the same in every level, because the engine keeps fields such as the
firing link of an object slot from one level to the next:
  0      MAPSTART (never fires, so its "has a live shot" flag stays clear)
  1      the background or ground
  2..5   firing objects (LANTERN, FOUNTAIN) or ordinary objects
  later  everything else; fired GREENFIREFLY objects only at 6 and above
The start screen holds one hidden GREENFIREFLY and one hidden WATERPIXEL at 2 and 3:
they are created first after the program starts, so their start values sit in the
lowest snapshot slots, where the reset of fired objects finds them in every level
loaded later."""
import math
import random

from .object_types import TYPES


class Level:
    def __init__(self, number, title):
        self.number = number
        self.title = title
        self.objects = []

    def add(self, t, x, y, layer, w=None, h=None):
        assert t in TYPES, t
        im = TYPES[t]["image"]
        self.objects.append((t, x, y, im.w if w is None else w, im.h if h is None else h, layer))

    def row(self, t, x0, x1, y, layer, step=16):
        for x in range(x0, x1, step):
            self.add(t, x, y, layer)

    def column(self, t, x, y0, y1, layer, step=16):
        for y in range(y0, y1, step):
            self.add(t, x, y, layer)

    def wall_h(self, x0, x1, y, layer):
        """A hedge from x0 to x1 made of the longest pieces that fit."""
        x = x0
        while x < x1:
            for n, t in ((128, "HEDGE_H128"), (64, "HEDGE_H64"), (32, "HEDGE_H32"), (16, "BUSH")):
                if x + n <= x1 or n == 16:
                    self.add(t, x, y, layer)
                    x += n
                    break

    def wall_v(self, x, y0, y1, layer):
        y = y0
        while y < y1:
            for n, t in ((128, "HEDGE_V128"), (64, "HEDGE_V64"), (32, "HEDGE_V32"), (16, "BUSH")):
                if y + n <= y1 or n == 16:
                    self.add(t, x, y, layer)
                    y += n
                    break

    def creation_order(self):
        order = []
        for layer in range(9):
            order += [o for o in self.objects if o[5] == layer]
        return order

    def text(self):
        lines = ["0", "0"]
        for t, x, y, w, h, layer in self.objects:
            lines += ["TILE", t, TYPES[t]["desc"][0][1], fmt(x), fmt(y), fmt(w), fmt(h), str(layer)]
        lines.append("ENGINETILEINFOEND")
        return lines


def fmt(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def conveyor_loop(lv, x0, y0, x1, y1, layer):
    """A clockwise ring of transports with corners at (x0, y0) and (x1, y1).
    The corners are created first and the right-hand column last: a rider at a
    corner still touches the side it came from, and the reaction that runs last
    decides its direction, so it finishes the old side before it turns."""
    lv.add("WALKRIGHT", x0, y0, layer)
    lv.add("WALKDOWN", x1, y0, layer)
    lv.add("WALKLEFT", x1, y1, layer)
    lv.add("WALKUP", x0, y1, layer)
    lv.row("WALKRIGHT", x0 + 16, x1, y0, layer)
    lv.row("WALKLEFT", x0 + 16, x1, y1, layer)
    lv.column("WALKUP", x0, y0 + 16, y1, layer)
    lv.column("WALKDOWN", x1, y0 + 16, y1, layer)


def screen_fence(lv, top, bottom, layer):
    """Invisible walls just inside the edges of the first screen. They reach a few
    pixels into the view so that they always count as on the screen, whatever the
    rounding of the scale; the bottom one stays above the strip that a 16:9
    screen does not show."""
    lv.add("BORDER", -20, top - 20, layer, 680, 24)
    lv.add("BORDER", -20, bottom, layer, 680, 24)
    lv.add("BORDER", -20, top, layer, 24, bottom - top)
    lv.add("BORDER", 636, top, layer, 24, bottom - top)


def shore(lv, cx, cy, rx, ry, layer, count):
    """Invisible stones along the shore of a pond painted into the ground (the ellipse
    of pond()), close enough that nothing as wide as a creature passes between them:
    walkers stay on land and what swims or splashes stays in the water."""
    for k in range(count):
        a = 2 * math.pi * k / count
        x = cx + (rx + 4) * math.cos(a)
        y = cy + (ry + 4) * math.sin(a)
        lv.add("BORDER", int(round(x - 6)), int(round(y - 6)), layer, 12, 12)


def scatter(lv, types, count, box, layer, seed, keep_out=()):
    rng = random.Random(seed)
    x0, y0, x1, y1 = box
    placed = 0
    while placed < count:
        x, y = rng.randrange(x0, x1), rng.randrange(y0, y1)
        if any(a <= x < c and b <= y < d for a, b, c, d in keep_out):
            continue
        lv.add(rng.choice(types), x, y, layer)
        placed += 1


def level_title():
    lv = Level(1000, "The start screen")
    lv.add("MAPSTART", 0, 0, 0)
    lv.add("BG_TITLE", 0, 0, 0, 640, 400)
    lv.add("GREENFIREFLY", 320, 150, 0)
    lv.add("WATERPIXEL", 320, 150, 0)
    screen_fence(lv, 204, 340, 1)
    for x, y in ((96, 250), (524, 236)):
        lv.add("DEFAULTROTOR", x, y, 2)
    for x, y in ((200, 306), (216, 306), (232, 306), (420, 300), (436, 300)):
        lv.add("TRANSVEGI", x, y, 2)
    for x, y in ((60, 224), (300, 262), (560, 300)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((160, 232), (460, 316)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((380, 224), (260, 320)):
        lv.add("YELLOWSPIDER", x, y, 3)
    return lv


def level_meadow():
    lv = Level(0, "The meadow")
    # The map start sits at the meadow's top-left corner: the first view still
    # shows the level file's (0, 0) to (640, 400), and the overview, which
    # draws world positions without the scroll, shows the whole meadow.
    lv.add("MAPSTART", -352, -240, 0)
    lv.add("GROUND_MEADOW", -352, -240, 0)
    lv.add("LANTERN", 584, 20, 0)
    lv.add("FOUNTAIN", 80, 254, 0)

    # Flat things on the ground.
    keep = [(384, 208, 608, 352), (60, 236, 140, 300), (280, 150, 350, 210)]
    scatter(lv, ["FLOWERS_Y", "FLOWERS_P", "FLOWERS_U", "TUFT"], 40, (-310, -200, 940, 540), 1, 61, keep)
    scatter(lv, ["FLOWERS_Y", "FLOWERS_P", "FLOWERS_U"], 16, (120, -190, 620, -20), 1, 62)
    lv.add("PUDDLE", 232, 300, 1)
    lv.add("PUDDLE", 660, 150, 1)

    # Hedges all round the meadow; walls come before the transports in the
    # collision list, so a transport always has the last word with a rider.
    lv.wall_h(-320, 960, -224, 2)
    lv.wall_h(-320, 960, 560, 2)
    lv.wall_v(-336, -208, 560, 2)
    lv.wall_v(960, -208, 560, 2)
    for x, y in ((-336, -224), (960, -224), (-336, 560), (960, 560)):
        lv.add("BUSH", x, y, 2)
    # Rocks: stones round the fire, a rock garden in the east.
    lv.add("ROCK", 462, 276, 2)
    lv.add("ROCK", 514, 276, 2)
    # The two ponds: water stops walkers.
    shore(lv, 96, 270, 70, 44, 2, 26)
    shore(lv, 760, 440, 90, 50, 2, 32)
    for x, y in ((700, 40), (736, 40), (780, 90), (820, 40), (860, 120), (700, 220), (760, 260),
                 (880, 240), (820, 320), (900, 360)):
        lv.add("BOULDER" if (x + y) % 3 else "ROCK", x, y, 2)
    for x, y in ((-200, 380), (-60, -160), (600, 480), (120, 470)):
        lv.add("BOULDER", x, y, 2)
    # Trees: trunks are solid, crowns are drawn last, over everything.
    trees = [(200, 56), (-260, -150), (-150, -60), (-280, 60), (-90, 150), (-230, 300), (-120, 440), (500, 420)]
    for x, y in trees:
        lv.add("TRUNK", x, y, 2)
    # Tall grass that lets creatures through.
    for x in (400, 416, 432):
        for y in (40, 56):
            lv.add("TRANSVEGI", x, y, 2)
    for x, y in ((-40, 260), (-24, 260), (-40, 276), (640, 380), (656, 380), (40, -120), (56, -120), (56, -104)):
        lv.add("TRANSVEGI", x, y, 2)
    conveyor_loop(lv, 400, 224, 576, 320, 2)
    for x, y in ((40, 24), (100, 60), (36, 108), (200, -120), (420, -160)):
        lv.add("DEFAULTROTOR", x, y, 2)
    lv.add("EMBER", 488, 272, 2)
    lv.add("CAMPFIRE", 488, 272, 2)
    lv.add("SIGN", 300, 60, 2)
    # Beside the ring of transports, so that it shows the riders going up its west side.
    lv.add("MIRROR", 374, 256, 2)
    lv.add("FROG", 166, 292, 2)
    lv.add("FROG", 700, 470, 2)
    lv.add("CRICKET", 24, 196, 2)
    lv.add("CRICKET", 840, 200, 2)

    # Creatures.
    for x, y in ((120, 160), (480, 120), (608, 176), (-200, 200), (300, -100), (884, 450), (760, 170)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((160, 132), (344, 300), (-180, -20), (-250, 380), (560, 500)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((520, 184), (402, 280), (482, 226), (820, 280), (-60, 60), (200, 400)):
        lv.add("YELLOWSPIDER", x, y, 3)
    for x, y in ((300, -60), (330, -120), (360, -80), (250, -140), (150, 20), (210, 0)):
        lv.add("SEED", x, y, 3)
    lv.add("HERO", 312, 176, 4)
    lv.add("BUTTERFLY", 290, 170, 5)

    for _ in range(16):
        lv.add("WATERPIXEL", 88, 262, 6)
    for _ in range(14):
        lv.add("GREENFIREFLY", 588, 30, 7)
    for x, y in trees:
        lv.add("CANOPY", x - 16, y - 40, 8)
    return lv


def level_garden():
    lv = Level(1, "The conveyor garden")
    lv.add("MAPSTART", 0, 0, 0)
    lv.add("GROUND_GARDEN", 0, 0, 0)
    # Outer hedge and two inner walls with gaps for the lanes and grass gates. The
    # bottom hedge is thick: its top row ends where a 16:9 screen's view ends, and it
    # fills the design area down to its edge, so no empty paving shows below it on a
    # 16:10 or a 4:3 screen either.
    lv.wall_h(0, 640, 0, 1)
    for y in (344, 360, 376, 384):
        lv.wall_h(0, 640, y, 1)
    lv.wall_v(0, 16, 344, 1)
    lv.wall_v(624, 16, 344, 1)
    for x in (200, 424):
        lv.wall_v(x, 16, 96, 1)
        lv.wall_v(x, 112, 176, 1)
        lv.wall_v(x, 208, 256, 1)
        lv.wall_v(x, 272, 344, 1)
    for x, y in ((80, 56), (120, 280), (520, 56), (560, 280), (300, 40), (300, 290)):
        lv.add("ROCK", x, y, 1)
    # Grass gates in the inner walls.
    for x in (200, 424):
        lv.add("TRANSVEGI", x, 176, 2)
        lv.add("TRANSVEGI", x, 192, 2)
    # Lanes: east along the top, west along the bottom, and a roundabout between.
    conveyor_loop(lv, 264, 144, 376, 224, 2)
    lv.row("WALKRIGHT", 152, 472, 96, 2)
    for x in range(472, 152, -16):
        lv.add("WALKLEFT", x, 256, 2)
    lv.add("DEFAULTROTOR", 308, 172, 2)
    for x, y in ((88, 176), (536, 176)):
        lv.add("DEFAULTROTOR", x, y, 2)
    # West: jellies and bugs; east: spiders; the roundabout starts with riders.
    for x, y in ((60, 40), (140, 150), (40, 230)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((120, 48), (48, 300), (600, 150)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((470, 40), (600, 300), (500, 200), (560, 120)):
        lv.add("YELLOWSPIDER", x, y, 3)
    for x, y in ((302, 146), (378, 180), (320, 226), (266, 200), (160, 98), (440, 258)):
        lv.add("YELLOWSPIDER", x, y, 3)
    lv.add("LIGHTBLUE", 240, 300, 3)
    return lv


def level_pond():
    lv = Level(2, "The pond")
    lv.add("MAPSTART", 0, 0, 0)
    lv.add("GROUND_POND", 0, 0, 0)
    lv.add("FOUNTAIN", 232, 150, 0)
    lv.add("FOUNTAIN", 376, 196, 0)
    for x, y in ((196, 200), (440, 150), (300, 250), (410, 250), (280, 112), (190, 150), (430, 110)):
        lv.add("LILYPAD" if (x // 10) % 2 else "LILYFLOWER", x, y, 1)
    # The far shore mirrored in the water: a row of narrow mirrors, each just below the
    # shore line above it, so that together they follow the pond's curve.
    for x in range(200, 440, 24):
        top = max(190 - 102 * math.sqrt(max(0.0, 1 - ((cx - 320) / 166) ** 2)) for cx in (x, x + 24))
        lv.add("REFLECT", x, int(math.ceil(top)) + 2, 1)
    scatter(lv, ["FLOWERS_Y", "FLOWERS_P", "FLOWERS_U", "TUFT"], 18, (10, 10, 620, 330), 1, 63,
            [(140, 80, 500, 305)])
    # The shore: invisible stones that keep ducks in the water and the rest out.
    shore(lv, 320, 190, 166, 102, 2, 60)
    screen_fence(lv, 0, 340, 2)
    for x, y in ((130, 120), (130, 136), (500, 240), (516, 240), (500, 256), (240, 300), (256, 300)):
        lv.add("TRANSVEGI", x, y, 2)
    lv.add("FROG", 196, 200, 2)
    lv.add("FROG", 440, 150, 2)
    lv.add("CRICKET", 560, 300, 2)
    lv.add("DEFAULTROTOR", 560, 60, 2)
    lv.add("DEFAULTROTOR", 60, 300, 2)
    lv.add("DUCK", 300, 200, 3)
    for i in (1, 2, 3):
        lv.add("DUCKLING%d" % i, 300, 200, 3)
    for x, y in ((60, 60), (580, 120), (100, 200), (520, 300)):
        lv.add("LIGHTBLUE", x, y, 3)
    for x, y in ((40, 130), (600, 220)):
        lv.add("BASEWANZE", x, y, 3)
    for x, y in ((120, 40), (540, 30)):
        lv.add("YELLOWSPIDER", x, y, 3)
    for _ in range(30):
        lv.add("WATERPIXEL", 240, 158, 6)
    return lv


def level_night():
    lv = Level(3, "The night forest")
    lv.add("MAPSTART", -660, -20, 0)
    lv.add("GROUND_NIGHT", -680, -40, 0)
    lanterns = [(150, 40), (720, 260), (1150, 60), (-420, 240)]
    for x, y in lanterns:
        lv.add("LANTERN", x, y, 0)
    # Invisible bounds: a strip three screens wide, one screen high.
    lv.add("BORDER", -660, -20, 1, 1960, 24)
    lv.add("BORDER", -660, 340, 1, 1960, 24)
    lv.add("BORDER", -660, -20, 1, 24, 384)
    lv.add("BORDER", 1276, -20, 1, 24, 384)
    pines = [(-600, 30), (-560, 200), (-470, 90), (-330, 20), (-300, 250), (-180, 120), (-90, 260),
             (20, 150), (60, 20), (420, 20), (470, 230), (560, 110), (820, 40), (880, 230),
             (980, 120), (1060, 250), (1180, 200), (1220, 20), (150, 250), (560, 290), (250, 110),
             (600, 10)]
    for x, y in pines:
        lv.add("PINE", x, y, 2)
    lv.add("EMBER", 312, 250, 2)
    lv.add("CAMPFIRE", 312, 250, 2)
    lv.add("OWL", 940, 70, 2)
    mushrooms = [(-520, 300), (-400, 60), (-240, 300), (-40, 60), (110, 300), (240, 100),
                 (520, 300), (640, 170), (780, 300), (1000, 30), (1100, 160), (1240, 300)]
    for x, y in mushrooms:
        lv.add("MUSHROOM", x, y, 2)
    for x, y in ((450, 130), (-300, 160)):
        lv.add("WISP", x, y, 3)
    for x, y in ((200, 200), (-250, 80), (900, 300), (1100, 90)):
        lv.add("LIGHTBLUE_NIGHT", x, y, 3)
    for x, y in ((380, 300), (-500, 140), (1000, 200)):
        lv.add("YELLOWSPIDER_NIGHT", x, y, 3)
    for x, y in ((250, 40), (-150, 300), (700, 120)):
        lv.add("BASEWANZE_NIGHT", x, y, 3)
    lv.add("HERO_NIGHT", 312, 176, 4)
    for _ in range(24):
        lv.add("GREENFIREFLY", 160, 50, 7)
    # Light: additive glows over the lanterns, the fire and the mushrooms.
    for x, y in lanterns:
        lv.add("HALO_WARM", x - 8, y - 10, 8)
    lv.add("HALO_BIG", 312 + 8 - 32, 250 + 8 - 36, 8)
    for x, y in mushrooms:
        lv.add("HALO_COOL", x - 8, y - 10, 8)
    return lv


LEVEL_BUILDERS = [level_title, level_meadow, level_garden, level_pond, level_night]
SHOOTER_SLOTS = range(2, 6)


def check_level(lv, max_objects):
    order = lv.creation_order()
    assert len(order) <= max_objects + 1, (lv.number, len(order))
    assert order[0][0] == "MAPSTART", lv.number
    for i, o in enumerate(order):
        desc = dict(TYPES[o[0]]["desc"])
        if desc.get("useWeapon"):
            assert i in SHOOTER_SLOTS, (lv.number, i, o)
        if desc["worldFTileIDString"] == "GREENFIREFLY" and lv.number != 1000:
            assert i not in SHOOTER_SLOTS and i > 1, (lv.number, i)
    if lv.number == 1000:
        assert [order[2][0], order[3][0]] == ["GREENFIREFLY", "WATERPIXEL"]
        assert not any(dict(TYPES[o[0]]["desc"]).get("useWeapon") for o in order)
    return order


def check_start_positions(lv):
    """No moving, colliding object may start inside a solid one: it would stay
    stuck there. Vegetation and transports are meant to be stood on."""
    order = lv.creation_order()
    def val(t, key, default=0):
        return float(dict(TYPES[t]["desc"]).get(key, default))
    solids = [o for o in order if val(o[0], "worldFTileCollision") == 1
              and val(o[0], "worldFTileVELO") == 0 and val(o[0], "worldFTileTransport") == 0
              and dict(TYPES[o[0]]["desc"])["worldFTileIDString"] != "TRANSVEGI"]
    for m in order:
        if val(m[0], "worldFTileVELO") == 0 or val(m[0], "worldFTileCollision") == 0:
            continue
        for s in solids:
            if m[1] < s[1] + s[3] and m[1] + m[3] > s[1] and m[2] < s[2] + s[4] and m[2] + m[4] > s[2]:
                raise AssertionError("level %d: %s at %s starts inside %s at %s" % (lv.number, m[0], m[1:3], s[0], s[1:3]))
