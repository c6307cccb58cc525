// The caption banner (type 191), which fades in a panel with the area's name
// picture and its script line, holds it and fades it out; and the caption
// override (type 200), which puts a fixed text in place of every caption lookup
// while its placement conditions hold. An override that ends clears the lookup
// only while it is the one that set it, so that the override of a room scrolled
// into (made before the room left ends) keeps its hold, even on the same text.
// Game thread only.
//
// Banner slots: ints[0] (p0) the picture number; work[0] hold counter; work[2]
// the row of the text lookup; floats[0..1] the picture's texel origin; the
// banner alpha is the sprite's corner alpha.
// Override slots: ints[0] (p0) the text id, negative clears.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_CAPTION_FADING_IN = 0,
    GIM_CAPTION_HOLDING = 1,
    GIM_CAPTION_FADING_OUT = 2,
    GIM_CAPTION_DEPTH = -11,
    GIM_CAPTION_OVERRIDE_HOLDING = 0,
    GIM_CAPTION_OVERRIDE_RELEASED = 1,
    GIM_CAPTION_OVERRIDE_FINISHED = 2,
};

enum : int {
    GIM_CAPTION_WORK_HOLD = 0,
    GIM_CAPTION_WORK_ROW = 2,
    GIM_CAPTION_FLOAT_U = 0,
    GIM_CAPTION_FLOAT_V = 1,
};

// The name picture's texel origin on the picture sheet for a picture number.
void gim_caption_picture_origin(int32_t picture, bool extra_pack, float* u, float* v);

// Type 191.
void gim_caption_create(Task* task);
bool gim_caption_update(Task* task);
void gim_caption_draw(Task* task);

// Type 200.
void gim_caption_override_create(Task* task);
bool gim_caption_override_update(Task* task);
void gim_caption_override_destroy(Task* task);
