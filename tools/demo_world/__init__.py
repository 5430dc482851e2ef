"""The demo world's generator, one job per module. tools/make_demo_world.py runs it.

pixels        the image type, the palette, drawing helpers, PNG writing, the pixel font
creatures     creature pixel art and animation frames
props         props, plants, effects and loading-screen art
grounds       level backgrounds and grounds
object_types  the type catalogue: each type's image, frames and descriptor
levels        the level layouts and the checks on them
sounds        level music and sound effects, synthesised and encoded with sox
guide         LEVELS.md, the guide for users
world         writes the world folder: configuration, types, levels, sounds, guide
"""
