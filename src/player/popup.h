// The item-gain count pop-ups.
#pragma once
#include <cstdint>

// PENDING: the count pop-ups are not built yet.
// Shows "+delta" of item id, staggered by index among the pop-ups of one frame.
void inv_gain_popup_spawn(int32_t index, int32_t id, int32_t delta);
