// Solid boxes: solid rectangles that objects register for one frame.
#pragma once

// PENDING: the solid boxes are not built yet.
// The two lists of 50 boxes, from the main heap at world set-up.
void solid_alloc_lists();
// Both lists empty.
void solid_clear_lists();
