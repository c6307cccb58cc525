// Placed scenery that follows the game flags: the animated decoration (type
// 163), a model that plays its forward sequence when its first action's flag
// comes to hold and its backward one when it stops holding; the picture (type
// 176), a strip of frames cut from a texture that closes into solid terrain while
// its flags are done; and the static sprite (type 114), which only holds a slot.
// Game thread only.
//
// Decoration slots (ints are the placement's p0..p22): ptrs[0] the AnimInstance;
// work[0] frames of the run; work[1] the waiting state after appearing; work[2]
// the damage of the running sequence; work[3] the parts' depth offset; work[4]
// 1 while the forward sequence runs; floats[0..1] the drawing offset; frame 1
// selects subtractive vertex colour. The look is the sprite's corner colours.
// Picture slots: work[0] step counter; work[10] cells to write at the next
// update; floats[2..3] size in pixels; floats[4..5] its place within the screen.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_DECO_APPEARING = 0,
    GIM_DECO_LEAVING = 1,
    GIM_DECO_WAIT_FORWARD = 2,
    GIM_DECO_WAIT_BACKWARD = 3,
    GIM_DECO_PLAYING = 4,
    GIM_PICTURE_OPEN = 0,
    GIM_PICTURE_SOLID = 1,
    GIM_PICTURE_CLOSING = 2,
    GIM_PICTURE_OPENING = 3,
    GIM_PICTURE_SOLID_CELL = 128,
};

enum : int {
    GIM_DECO_WORK_FRAMES = 0,
    GIM_DECO_WORK_NEXT_WAIT = 1,
    GIM_DECO_WORK_DAMAGE = 2,
    GIM_DECO_WORK_PART_DEPTH = 3,
    GIM_DECO_WORK_FORWARD = 4,
    GIM_PICTURE_WORK_STEP = 0,
    GIM_PICTURE_WORK_WRITE_CELLS = 10,
    GIM_PICTURE_FLOAT_SCREEN_X = 4,
    GIM_PICTURE_FLOAT_SCREEN_Y = 5,
};

// The animation set a decoration's p3 (and p22) names.
uint16_t gim_decoration_anim_set(int32_t p3, int32_t p22);

// Type 163.
void gim_decoration_create(Task* task);
bool gim_decoration_update(Task* task);
void gim_decoration_register_parts(Task* task);
void gim_decoration_draw(Task* task);

// Type 176.
void gim_picture_create(Task* task);
bool gim_picture_update(Task* task);
void gim_picture_post_update(Task* task);
bool gim_picture_hit(Task* task);
void gim_picture_draw(Task* task);

// Type 114.
void gim_static_sprite_create(Task* task);
