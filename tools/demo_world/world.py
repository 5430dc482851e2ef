"""Writes the world folder: the configuration, the type images, descriptors and frames,
the level files, the sounds and the guide. Every text file uses CR LF line ends."""
import os
import shutil

from .guide import LEVELS_MD
from .levels import LEVEL_BUILDERS, check_level, check_start_positions
from .object_types import TYPES, build_types
from .pixels import WHITE, write_png
from .sounds import write_sounds

CRLF = "\r\n"

MAX_OBJECTS = 2000
MAX_ANIM_FRAMES = 8

CONFIG = [
    ("SYSTEMTEXT", "CORE\\systext.crc"),
    ("GRIDSIZE", "32"),
    ("MATRIXSIZE", "40"),
    ("MATRIX_OFFSET_X", "0"),
    ("MATRIX_OFFSET_Y", "0"),
    ("APPMODE", "0"),
    ("CODECS", "CORE\\codecs.crc"),
    ("GFX", "GFX\\"),
    ("MAXOBJECTS", str(MAX_OBJECTS)),
    ("SIMCORE", "LEVELS\\"),
    ("SOURCEWIDTH", "640"),
    ("SOURCEHEIGHT", "400"),
    ("ANIMSYSTEM", "ANIM\\"),
    ("MAXANIMFRAMES", str(MAX_ANIM_FRAMES)),
    ("SOUNDPATH", "SOUND\\"),
    ("FILELOADMUSIC", "LOADMUSIC"),
    ("ERRORPATH", "CORE\\errors.log"),
    ("WARNINGS", "CORE\\warnings.log"),
    ("USRSCROLL", "0"),
    ("VERSION", "TESSARA DEMO WORLD 1.0"),
    ("DYNAMICSCROLL", "1"),
    ("PIP", "0"),
    ("APPENTRY", "1000"),
    ("APPSMOOTH", "0"),
    ("MULTITASK", "5"),
]

CODECS = [("GFXCODEC", ".png"), ("SOUNDCODEC", ".ogg"), ("MUSICCODEC", ".ogg")]

SYSTEM_TEXTS = [
    ("#ERROR_UNKNOWN", "An unknown error has occurred."),
    ("#ERROR_INIT_IO", "The keyboard, mouse or joystick could not be started."),
    ("#ERROR_INIT_2D_GFX", "The 2D drawing service could not be started."),
    ("#ERROR_INIT_3D_GFX", "The 3D sprite service could not be started. Please check the graphics driver."),
    ("#ERROR_INIT_UI", "The user interface could not be started."),
    ("#ERROR_INIT_INIT", "TESSARA could not read its set-up files. Start it in the folder that holds CORE, "
                         "and check that CORE\\ini.crc and the system text file it names are there."),
    ("#ERROR_OPEN_DEVELOPER_WINDOW", "The developer window could not be opened."),
    ("#ERROR_OPEN_WORLD_SCREEN", "The full screen could not be opened. Please check the display and its driver."),
]


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + CRLF for line in lines).encode("latin-1"))


def pairs(items):
    out = []
    for k, v in items:
        out += [k, str(v)]
    return out


def value_text(v):
    if isinstance(v, float):
        return repr(v)
    return str(v)


def write_core(out):
    core = os.path.join(out, "CORE")
    os.makedirs(core, exist_ok=True)
    write_lines(os.path.join(core, "ini.crc"), pairs(CONFIG))
    codec_lines = []
    for k, v in CODECS:
        codec_lines += [k, "-", v, "-"]
    write_lines(os.path.join(core, "codecs.crc"), codec_lines)
    write_lines(os.path.join(core, "systext.crc"), pairs(SYSTEM_TEXTS))


def write_types(out):
    gfx = os.path.join(out, "GFX")
    anim = os.path.join(out, "ANIM")
    os.makedirs(gfx, exist_ok=True)
    written = set()
    for name, t in sorted(TYPES.items()):
        if name.startswith(("BG_", "GROUND_")):
            assert WHITE not in t["image"].px, name
        write_png(os.path.join(gfx, name + ".png"), t["image"])
        write_lines(os.path.join(gfx, name + ".dll"), [x for k, v in t["desc"] for x in (k, value_text(v))])
        if t["ways"] and t["container"] not in written:
            written.add(t["container"])
            for direction, frames in sorted(t["ways"].items()):
                assert len(frames) <= MAX_ANIM_FRAMES
                folder = os.path.join(anim, t["container"], direction)
                os.makedirs(folder, exist_ok=True)
                for i, f in enumerate(frames, 1):
                    write_png(os.path.join(folder, "%d.png" % i), f)


def write_levels(out, levels):
    folder = os.path.join(out, "LEVELS")
    os.makedirs(folder, exist_ok=True)
    for lv in levels:
        write_lines(os.path.join(folder, "LVL%d.dll" % lv.number), lv.text())


def write_world(out):
    """Builds every type and level, checks the levels and writes the world into out."""
    build_types()
    levels = [build() for build in LEVEL_BUILDERS]
    for lv in levels:
        check_level(lv, MAX_OBJECTS)
        check_start_positions(lv)
    os.makedirs(out, exist_ok=True)
    for sub in ("GFX", "ANIM", "SOUND", "LEVELS"):
        shutil.rmtree(os.path.join(out, sub), ignore_errors=True)
    write_core(out)
    write_types(out)
    write_levels(out, levels)
    write_sounds(out)
    with open(os.path.join(out, "LEVELS.md"), "w", newline="\n") as f:
        f.write(LEVELS_MD)
    with open(os.path.join(out, ".gitignore"), "w", newline="\n") as f:
        f.write("# written by the engine while it runs\nCORE/*.log\n")
    for lv in levels:
        print("level %5d: %3d objects  %s" % (lv.number, len(lv.objects), lv.title))
