"""Which area of the code a source file (and a function in it) belongs to."""

# The engine's areas, drawn by default.
ENGINE_AREAS = ["configuration", "core", "content", "simulation", "presentation", "input", "overlay"]

# The author's tools, drawn only when asked for: a default sample keeps measuring the
# engine at the same cost, and its figures stay comparable with earlier runs.
TOOL_AREAS = ["reload", "command-line", "checker", "editor", "files"]

# Every area, in the order the draw shuffles them; new areas go at the end, so that a seed
# keeps its picks in the areas that were there before.
AREAS = ENGINE_AREAS + TOOL_AREAS

# Names for several areas at once on the command line.
GROUPS = {"engine": ENGINE_AREAS, "tools": TOOL_AREAS}

# The tools' sources by the start of their path, so that a file split in two stays in its area.
TOOL_SOURCES = [
    ("engine/live_reload", "reload"),
    ("engine/halt", "reload"),
    ("engine/problem_list", "reload"),
    ("engine/command_line", "command-line"),
    ("tools/tessara_check", "checker"),
    ("editor/", "editor"),
    # The files an author's tools read, watch and write: the platform's file, folder-watch
    # and image-header code, and the F12 screenshot (too small to be an area of its own,
    # where a fair share would draw most of its sites in every sample).
    # The Windows twins are not built here, so no test of this machine can judge them.
    ("platform/pf_files", "files"),
    ("platform/posix/pf_files", "files"),
    ("platform/pf_paths", "files"),
    ("platform/pf_watch", "files"),
    ("platform/posix/pf_watch", "files"),
    ("platform/pf_image_header", "files"),
    ("presentation/screenshot", "files"),
]

# The no-data banner and the 2D stage that draws it sit in the frame node but are drawing
# code, so they count with the presentation.
BANNER_FUNCTIONS = {"DrawNoDataScreen", "OutputStage"}


def floor_area_of(path, function):
    folder = path.split("/", 1)[0]
    if folder == "core":
        return "configuration"  # configuration, numbers, errors and logs, the global tables
    if path == "engine/frame.cpp" and function in BANNER_FUNCTIONS:
        return "presentation"
    if path == "engine/world_frame.cpp":
        return "presentation"  # the world frame: what is drawn, in which order, at what rate
    if folder == "engine":
        return "core"
    if path == "presentation/input.cpp":
        return "input"
    if folder in ("content", "simulation", "presentation", "overlay"):
        return folder
    return None


def tool_area_of(path):
    return next((area for start, area in TOOL_SOURCES if path.startswith(start)), None)


def area_of(path, function, asked=ENGINE_AREAS):
    """The area a site counts in when the areas `asked` are drawn. A tool's file on an
    engine floor counts with that floor unless its own area is asked for, so a sample of
    the engine's areas draws the sites it drew before the tools had areas."""
    floor = floor_area_of(path, function)
    tool = tool_area_of(path)
    if tool is not None and (floor is None or tool in asked):
        return tool
    return floor


def is_mutable_source(path):
    # Sources only: a mutated header recompiles most of the engine and the tests twice per
    # mutant, which would cost more than the whole rest of a sample.
    return path.endswith(".cpp") and area_of(path, None) is not None
