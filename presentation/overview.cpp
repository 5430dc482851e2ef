#define FAULT_MODULE "gui"
// The zoomed-out overview of the whole level: its switch, and the sprites sized for it
// and back.
#include "overview.h"

#include "numbers.h"
#include "pf_graphics.h"
#include "pf_system.h"
#include "state.h"

void ToggleOverview() {
    FAULT_MARK();
    View.OverviewMode = static_cast<int8_t>(1 - View.OverviewMode);
    if (View.OverviewMode == 1) {
        EnterOverview();
    } else {
        LeaveOverview();
    }
}

int32_t EnterOverview() {
    FAULT_MARK();
    View.OverviewZoomX = 0.2f;
    View.OverviewZoomY = 0.2f;
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        if (o.worldFStretch != 0) continue;
        PfSpriteZoom(o.CurrentSprite, CeilToInt32(o.Width * View.OverviewZoomX),
                     CeilToInt32(o.Height * View.OverviewZoomY));
    }
    return 0;
}

int32_t LeaveOverview() {
    FAULT_MARK();
    View.OverviewZoomX = 1.0f;
    View.OverviewZoomY = 1.0f;
    // Stretched objects included: they get their level size back, not the full screen.
    for (int32_t i = 0; LiveObjectIndex(i); ++i) {
        const WorldObject& o = World.Objects[static_cast<size_t>(i)];
        PfSpriteZoom(o.CurrentSprite, RoundToInt32(o.Width), RoundToInt32(o.Height));
    }
    return 0;
}
