// Compiled on purpose as part of a lower floor: the header it names belongs to a higher
// floor (or a sibling), so the compiler must not find it.
#include FLOOR_CHECK_HEADER

int FloorCheck() { return 0; }
