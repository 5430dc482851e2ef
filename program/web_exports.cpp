// What the web page asks of the engine while it runs: the level on the screen, so that a
// new version of the world dropped onto the page starts where the author was looking.
#include <emscripten.h>

#include "state.h"

// The level shown (a start screen is a level too), or -1 before the first one and while
// one is loading.
extern "C" EMSCRIPTEN_KEEPALIVE int TessaraLevelShown() {
    return World.CurrentLevel == NoLevelShown || World.LevelLoading != 0 ? -1 : World.CurrentLevel;
}
