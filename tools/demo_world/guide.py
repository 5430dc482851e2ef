"""The guide for users, written next to the world as LEVELS.md."""

LEVELS_MD = """# The TESSARA demo world

Everything in this folder is made by `tools/make_demo_world.py`: the pictures
are drawn by the script and the sounds are synthesised by it. Run it again to
rebuild the folder; two runs give the same files.

Start the engine with this folder as its working folder. The world runs by
itself; you only watch, and you may walk the gnome where there is one.

## Keys

- Space: leave the start screen for the meadow.
- Arrow keys: walk the gnome (the view travels with him).
- Left Alt + Left Ctrl + Page Up / Page Down: next / previous level.
- M: overview of the whole level at a fifth of its size; M again to return.
- P: pause. F10: mirror copies off and on.
- Left Alt + Left Ctrl + S: level music off and on.
- Left Alt + Left Ctrl + D: the diagnostics overlay.
- Left Alt + Left Ctrl + K: ends the gnome.
- Escape + Left Alt: quit.

The levels are 1000 (the start screen), then 0, 1, 2 and 3. Stepping past
level 3, or below level 0, asks for a level that does not exist: the engine then
shows its "missing connection" screen, and it keeps showing it over every level
until the program is restarted. So from level 3 go back with Page Down.

## Level 1000: the start screen

A picture of hills under a blue sky with the title TESSARA and the words
PRESS SPACE, stretched over the whole screen. A few jellies, beetles and
spiders wander slowly on the grass below the title, between two pinwheels and
some tall grass. Press Space to go to the meadow.

## Level 0: the meadow

A meadow about two screens wide and two screens high, fenced by hedges. You
start in the middle with the gnome; the arrow keys walk him and the view goes
with him. A butterfly follows him wherever he goes.

On the first screen:

- Light blue jellies (LIGHTBLUE) float about and bounce off whatever they meet,
  but pass through each other and through tall grass.
- Red beetles (BASEWANZE) crawl along one axis at a time and turn their heads
  to the way they go; yellow spiders (YELLOWSPIDER) scuttle in every direction.
  Both stop at obstacles and walk straight through tall grass (TRANSVEGI),
  which turns see-through while something is inside it. Spiders are small
  enough that nothing else stops at them.
- A ring of moving slabs around the camp fire: the top row carries to the
  right, the right side down, the bottom row to the left and the left side up
  (WALKRIGHT, WALKDOWN, WALKLEFT, WALKUP). Spiders that step on it ride round
  and round; the gnome is carried too.
- Pinwheels (DEFAULTROTOR) turn, and now and then change speed or stop.
- The lantern in the top right corner releases green fireflies
  (GREENFIREFLY). They glow, twinkle, swarm out and are gone once they leave
  the screen; then the lantern sends them out again.
- The fountain in the pond sprays water drops (WATERPIXEL) that vanish after
  a moment.
- The camp fire flickers and crackles; the frog croaks and the cricket chirps
  while they are on the screen.
- The wooden sign fades in slowly.
- The puddle below the path shows a copy of what is above it, and the standing
  mirror shows what is to its right.
- Dandelion seeds drift about and vanish after about twenty seconds.

Walk around to find a wood in the west, a rock garden in the east, a flower
field in the north with more pinwheels and seeds, and a second pond with a
frog in the south-east.

## Level 1: the conveyor garden

A walled courtyard in three parts, seen whole on one screen. Two long
conveyor lanes run through gaps in the inner walls: the upper one carries
everything to the east, the lower one back to the west. In the middle a ring
of slabs turns round a large pinwheel, with spiders riding on it. Jellies and
beetles live in the west, spiders in the east; tall-grass gates in the inner
walls let creatures wander across, and whatever steps on a lane is carried to
the other side.

## Level 2: the pond

A big pond with two fountains spraying water, lily pads and two frogs. A duck
paddles about with three ducklings in a row behind it: each duckling follows
the one in front. Along the top of the pond the water shows a faint copy of
the shore above it. Around the pond jellies, beetles and spiders wander in the
grass, a pinwheel turns by the path and a cricket chirps in the corner.

## Level 3: the night forest

A dark pine forest three screens wide, to walk through with the gnome. The
lanterns, the camp fire and blue glowing mushrooms give light that is added to
the picture beneath it (additive blending), and the fireflies from the
lanterns glow the same way. Two pale wisps fade in out of the dark and drift
about with a soft chime; an owl hoots from among the trees to the east.
Creatures roam the forest floor.

## Things worth knowing

- Fireflies only leave when they cross the edge of the screen; a lantern in
  the middle of the screen has a cloud of them hanging about it for a while.
- Objects only act while they are on the screen. In the meadow and the night
  forest the creatures off the screen wait where they are until you come
  near, and walls off the screen do not stop a creature that is half out of
  view.
- On a 16:9 screen the lowest tenth of the world is below the edge of the
  screen; the levels keep the creatures above it. On a 4:3 or 5:4 screen a
  dark bar fills the bottom of the screen instead.
- Each level starts with a loading screen: two emblems turn while the objects
  are made, one step per object, to a little loading tune.
"""
