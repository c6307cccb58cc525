// The sliding hint panel: one line of help text on a bar at the bottom right of
// the screen. It slides in from the right edge in 9 updates, stays until its
// parent writes 2 into its state, slides out the way it came and ends; its end
// clears the parent's pointer slot that holds it, while the parent is still the
// task that made it. The warp screen, the menu, the conversation window and the
// shop make it.
// A parent pushes, in this order, then creates it on a list of its choice:
//   int  kind: 10000 shows the line as given, any other kind line + 43
//   int  the line of text 4
//   ptr  the parent
//   int  the parent's pointer slot that will hold the panel
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SLIDE_PANEL_SHOWN_AS_GIVEN = 10000,
    SLIDE_PANEL_LINE_OFFSET = 43,
    // States.
    SLIDE_PANEL_SLIDING_IN = 0,
    SLIDE_PANEL_SHOWN = 1,
    SLIDE_PANEL_LEAVING = 2,  // written by the parent
    // Its slots.
    SLIDE_PANEL_INT_KIND = 0,
    SLIDE_PANEL_INT_LINE = 1,
    SLIDE_PANEL_INT_PARENT_SLOT = 2,
    SLIDE_PANEL_PTR_PARENT = 0,
    SLIDE_PANEL_WORK_PARENT_SERIAL = 1,
    SLIDE_PANEL_FLOAT_X = 0,      // the bar's left edge
    SLIDE_PANEL_FLOAT_ANGLE = 1,  // 90 off the screen .. 0 fully in
};

// Flag-word bit the panel reads at its creation, as a bit of word 4: the menu
// makes its panel in front of the menu.
enum : uint32_t { SLIDE_PANEL_FW4_IN_MENU = 0x4 };

void menu_slide_panel_create(Task* task);
bool menu_slide_panel_update(Task* task);
void menu_slide_panel_draw(Task* task);
void menu_slide_panel_destroy(Task* task);
