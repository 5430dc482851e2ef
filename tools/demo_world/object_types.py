"""The object types. Each type is an image in GFX, a descriptor beside it and, when
animated, a folder of frames under ANIM. Behaviour that the engine ties to a type
follows the identity text (worldFTileIDString), so several images may share one
identity. build_types fills TYPES."""
from .creatures import (art_basewanze, art_butterfly, art_cricket, art_duck, art_duckling, art_frog,
                        art_greenfirefly, art_hero, art_lightblue, art_owl, art_seed, art_waterpixel,
                        art_wisp, art_yellowspider)
from .grounds import bg_title, ground_garden, ground_meadow, ground_night, ground_pond
from .pixels import WHITE, C
from .props import (art_blank, art_campfire, art_canopy, art_ember, art_flowers, art_fountain, art_halo,
                    art_hedge, art_lantern, art_lilypad, art_loadcircle, art_loadpicture, art_mirror,
                    art_mushroom, art_pine, art_puddle, art_reflect, art_rock, art_rotor, art_sign,
                    art_transvegi, art_trunk, art_tuft, art_walk)

TYPES = {}


def add_type(name, art, ident, container=None, **keys):
    """art is (type image, {direction: frames} or None). keys are descriptor keys."""
    image, ways = art
    desc = [("worldFTileIDString", ident), ("worldFTileTransparency", keys.pop("worldFTileTransparency", 255))]
    if ways:
        desc.append(("animContainer", container or name))
    desc += list(keys.items())
    TYPES[name] = {"image": image, "ways": ways, "container": container or name, "desc": desc}


MOONLIT_RIM = (150, 160, 206)


def moonlit(im):
    """The outline pixels at the edge of the figure (next to transparency or the image
    border) turned to a pale rim; the inner lines stay dark."""
    out = im.copy()
    for y in range(im.h):
        for x in range(im.w):
            if im.get(x, y) != C("k"):
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if not (0 <= xx < im.w and 0 <= yy < im.h) or im.get(xx, yy) == WHITE:
                    out.set(x, y, MOONLIT_RIM)
                    break
    return out


def add_night_variant(name):
    """NAME_NIGHT: the type's images and frames with moonlit rims, its descriptor the
    same but for its own frame folder. The identity is the same, so it acts the same."""
    t = TYPES[name]
    night = name + "_NIGHT"
    ways = {d: [moonlit(f) for f in frames] for d, frames in t["ways"].items()} if t["ways"] else None
    desc = [(k, night if k == "animContainer" else v) for k, v in t["desc"]]
    TYPES[night] = {"image": moonlit(t["image"]), "ways": ways, "container": night, "desc": desc}


HALO_WARM = [(22, 14, 4), (44, 30, 8), (70, 48, 14), (96, 66, 22)]
HALO_COOL = [(6, 16, 26), (12, 32, 50), (20, 52, 78), (30, 74, 104)]


def build_types():
    TYPES.clear()
    solid = {"worldFTileCollision": 1}

    # Markers and backdrops.
    add_type("MAPSTART", art_blank(1, 1), "MAPSTART")
    add_type("BORDER", art_blank(4, 4), "BORDER", **solid)
    add_type("BG_TITLE", (bg_title(), None), "BACKGROUND", worldFStretch=1)
    add_type("GROUND_NIGHT", (ground_night(), None), "GROUND")
    add_type("GROUND_MEADOW", (ground_meadow(), None), "GROUND")
    add_type("GROUND_GARDEN", (ground_garden(), None), "GROUND")
    add_type("GROUND_POND", (ground_pond(), None), "GROUND")
    add_type("LOAD", art_loadpicture(), "LOADSCREEN")
    add_type("LOADCIRCLE", art_loadcircle(), "LOADSCREEN")

    # Creatures.
    add_type("LIGHTBLUE", art_lightblue(), "LIGHTBLUE", worldFTileTransparency=230,
             worldFTileVELO=0.5, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileCollision=1,
             worldFTileRandomMove=120, animTimer=150, animAutoPlay=1)
    add_type("BASEWANZE", art_basewanze(), "BASEWANZE",
             worldFTileVELO=0.45, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileCollision=1,
             worldFTileRandomMove=120, worldFTileUseMoveLogic=23, animTimer=110, animAutoPlay=0)
    # Collision code 2: a spider stops at walls, passes grass and rides
    # transports, but is not in the collision list, so nothing stops at a spider
    # and riders on a conveyor cannot jam one another.
    add_type("YELLOWSPIDER", art_yellowspider(), "YELLOWSPIDER",
             worldFTileVELO=0.6, worldFTileMoveH=-1, worldFTileMoveV=1, worldFTileCollision=2,
             worldFTileRandomMove=120, animTimer=90, animAutoPlay=1)
    add_type("HERO", art_hero(), "HERO",
             worldFTilePlayerID=1, worldFTileUseKeyboard=1, worldFTileVELO=1.5,
             worldFTileCollision=1, animTimer=180, animAutoPlay=1)
    add_type("BUTTERFLY", art_butterfly(), "BUTTERFLY",
             worldFTileFollowObject=1, worldFTileFollow="HERO", worldFTileVELO=1.7,
             worldFTileMoveH=1, worldFTileMoveV=1, worldFTileRandomMove=-1,
             animTimer=80, animAutoPlay=1)
    add_type("FROG", art_frog(), "FROG", worldFTileCollision=1, animTimer=380, animAutoPlay=1,
             worldFTileSoundFile="CROAK", worldFTileSoundDuration=4700, worldFTileSoundVolume=45)
    add_type("CRICKET", art_cricket(), "CRICKET", animTimer=120, animAutoPlay=1,
             worldFTileSoundFile="CHIRP", worldFTileSoundDuration=3300, worldFTileSoundVolume=25)
    add_type("OWL", art_owl(), "OWL", worldFTileCollision=1, animTimer=700, animAutoPlay=1,
             worldFTileSoundFile="HOOT", worldFTileSoundDuration=6400, worldFTileSoundVolume=40)
    add_type("DUCK", art_duck(), "DUCK",
             worldFTileVELO=0.35, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileCollision=1,
             worldFTileRandomMove=120, worldFTileUseMoveLogic=23, animTimer=260, animAutoPlay=0,
             worldFTileSoundFile="QUACK", worldFTileSoundDuration=5300, worldFTileSoundVolume=35)
    # Ducklings follow in a chain and do not collide: a follower that collides
    # keeps pressing into the one it follows, which then can never move off.
    for i, leader in ((1, "DUCK"), (2, "DUCKLING1"), (3, "DUCKLING2")):
        add_type("DUCKLING%d" % i, art_duckling(i), "DUCKLING%d" % i,
                 worldFTileFollowObject=1, worldFTileFollow=leader, worldFTileVELO=0.45,
                 worldFTileMoveH=1, worldFTileMoveV=1, worldFTileRandomMove=-1,
                 animTimer=240, animAutoPlay=1)
    add_type("SEED", art_seed(), "SEED", worldFTileTransparency=240,
             worldFTileVELO=0.35, worldFTileMoveH=1, worldFTileMoveV=-1, worldFTileRandomMove=110,
             worldFTileLifeTime=12, worldFTileTimerMS=900, animTimer=300, animAutoPlay=1)
    add_type("WISP", art_wisp(), "WISP", worldFTileTransparency=200,
             worldFTileFadeIn=200, worldFTileFadeInStep=0.5,
             worldFTileVELO=0.3, worldFTileMoveH=1, worldFTileMoveV=1, worldFTileRandomMove=127,
             animTimer=160, animAutoPlay=1,
             worldFTileSoundFile="CHIME", worldFTileSoundDuration=5600, worldFTileSoundVolume=22)

    # Fired objects and the objects that fire them.
    add_type("GREENFIREFLY", art_greenfirefly(), "GREENFIREFLY", postEFFECT="2x2",
             worldFTileVELO=1.4, worldFTileMoveH=1, worldFTileMoveV=-1, worldFTileRandomMove=127,
             worldFTileHideOnStart=1, worldFTileFlire=5, animTimer=100, animAutoPlay=1)
    add_type("WATERPIXEL", art_waterpixel(), "WATERPIXEL", worldFTileTransparency=235,
             worldFTileVELO=1.0, worldFTileMoveH=1, worldFTileMoveV=-1, worldFTileRandomMove=30,
             worldFTileHideOnStart=1, worldFTileLifeTime=4, worldFTileTimerMS=140,
             animTimer=90, animAutoPlay=1)
    add_type("LANTERN", art_lantern(), "LANTERN", useWeapon="GREENFIREFLY", **solid)
    add_type("FOUNTAIN", art_fountain(), "FOUNTAIN", useWeapon="WATERPIXEL", worldFTileCollision=1,
             worldFTileSoundFile="BUBBLE", worldFTileSoundDuration=2600, worldFTileSoundVolume=30)

    # Transports, vegetation, rotors and other props.
    for name, frames in art_walk().items():
        add_type(name, (frames[0], {"DEFAULT": frames}), name,
                 worldFTileTransport=1, worldFTileCollision=1, animTimer=80, animAutoPlay=1)
    add_type("TRANSVEGI", art_transvegi(), "TRANSVEGI", worldFTileCollision=1,
             worldFTileTouchTransparency=120, animTimer=280, animAutoPlay=1)
    add_type("DEFAULTROTOR", art_rotor(), "DEFAULTROTOR", worldFTileRotate=0.05, **solid)
    add_type("EMBER", art_ember(), "EMBER")
    add_type("CAMPFIRE", art_campfire(), "CAMPFIRE", worldFTileCollision=1, worldFTileFlire=6,
             animTimer=110, animAutoPlay=1,
             worldFTileSoundFile="CRACKLE", worldFTileSoundDuration=1900, worldFTileSoundVolume=30)
    add_type("SIGN", art_sign(), "SIGN", worldFTileFadeIn=255, worldFTileFadeInStep=1, **solid)
    add_type("PUDDLE", art_puddle(), "PUDDLE", worldFTileIsMirror=110, worldFTileMirrorAt="TOP")
    add_type("MIRROR", art_mirror(), "MIRROR", worldFTileIsMirror=170, worldFTileMirrorAt="RIGHT", **solid)
    add_type("REFLECT", art_reflect(24), "REFLECT", worldFTileIsMirror=70, worldFTileMirrorAt="TOP")
    add_type("MUSHROOM", art_mushroom(), "MUSHROOM", animTimer=600, animAutoPlay=1)
    # The night forest's creatures: the same kinds with moonlit rims, since their dark
    # outlines vanish against the night ground.
    for name in ("LIGHTBLUE", "BASEWANZE", "YELLOWSPIDER", "HERO"):
        add_night_variant(name)
    add_type("HALO_WARM", art_halo(32, HALO_WARM), "GLOW", postEFFECT="2x2")
    add_type("HALO_BIG", art_halo(64, HALO_WARM), "GLOW", postEFFECT="2x2")
    add_type("HALO_COOL", art_halo(32, HALO_COOL), "GLOW", postEFFECT="2x2")

    # Walls and scenery.
    for n in (128, 64, 32):
        add_type("HEDGE_H%d" % n, art_hedge(n, 16, n), "HEDGE", **solid)
        add_type("HEDGE_V%d" % n, art_hedge(16, n, n + 1), "HEDGE", **solid)
    add_type("BUSH", art_hedge(16, 16, 7), "HEDGE", **solid)
    add_type("ROCK", art_rock(16, 16, 1), "ROCK", **solid)
    add_type("BOULDER", art_rock(32, 24, 2), "ROCK", **solid)
    add_type("TRUNK", art_trunk(), "TREE", **solid)
    add_type("PINE", art_pine(), "TREE", **solid)
    add_type("CANOPY", art_canopy(), "CANOPY", worldFTileTransparency=235)
    add_type("FLOWERS_Y", art_flowers("y", 1), "DECOR")
    add_type("FLOWERS_P", art_flowers("p", 2), "DECOR")
    add_type("FLOWERS_U", art_flowers("U", 3), "DECOR")
    add_type("TUFT", art_tuft(4), "DECOR")
    add_type("LILYPAD", art_lilypad(False), "DECOR")
    add_type("LILYFLOWER", art_lilypad(True), "DECOR")
