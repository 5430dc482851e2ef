#define FAULT_MODULE "FWORLD"
#include "FWORLD.h"

#include "ENV.h"
#include "pf_graphics.h"

int32_t SizeWorldArrays() {
    Objects.resize(static_cast<size_t>(MAXOBJECTS) + 1);
    CollisionList.resize(static_cast<size_t>(MAXOBJECTS) + 1);
    Snapshots.resize(static_cast<size_t>(MAXOBJECTS) + 1);
    LastCollisionIndex = MAXOBJECTS;
    return 0;
}

int32_t WorldFrame() {
    if (ClearEachFrame == 1) PfClear(1, 1, 1);
    return 0;
}
int32_t DrawPip() { return 0; }
int32_t SmoothScreen() { return 0; }
