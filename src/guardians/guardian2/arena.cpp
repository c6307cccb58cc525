// Guardian 2's arena: the controller that lowers the view through the first
// scene, swaps to the sideways scene once the board has bounced, scrolls ever
// faster, keeps the camera on the board's level and leaves the room at the end;
// and the board the player rides.
#include "guardians/guardian2/guardian2.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bg.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

constexpr float G2_PI = 3.14159265358979f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_BOARD = 150,
    SE_BOARD_RUN = 151,
    SCENE_LAYERS = 11,
    SCENE2_LAYERS = 8,
    BLEND_ALPHA = 2,
    STRIP_LIST = 3,
    BOARD_LIST = 4,
    BODY_LIST = 11,
    FLAG_COUNT = 4096,
    ACTION_JUMP = 2,   // the player action's state the board's jump sets
    ACTION_PAST = 3,   // the player action beyond this has landed
};

// The digit in each name is the index of the flag word the bit belongs to: FW1 bits go with
// flag_words[1], FW2 with flag_words[2] and FW3 with flag_words[3]. Used with another word, the
// same bit would mean something else.
enum : uint32_t {
    FW1_QUIET_LOG = 0x20000,
    FW1_NO_MENU = 0x100,
    FW2_DYNAMIC_TERRAIN = 0x4000,
    FW2_SCENE = 0x80000,
    FW3_GUARDIAN = 0x800,
};

// The offset is the arena's vertical shift in pixels. It runs from 480 down to -80, 560 in all, so
// at 12 an update the descent takes 47 updates, the last one cut short at the limit.
constexpr float START_OFFSET = 480.0f, LOW_OFFSET = -80.0f, DESCENT_STEP = 12.0f;
constexpr float START_SPEED = 2.0f, SPEED_STEP = 0.25f;
constexpr float BAND_LOW = 470.0f, BAND_HIGH = 370.0f, CAMERA_PULL = 0.05f;
constexpr float BOARD_X = 380.0f, BOARD_Y = -40.0f;
constexpr float BODY_X = 680.0f, BODY_Y = 175.0f;
constexpr float BOARD_LEAD = 22.0f, BOARD_FLOOR_PROBE = 20.0f, BOARD_AHEAD = 40.0f;
constexpr float FALL_STEP = 0.25f, BOUNCE_ABOVE = 1.0f, BOUNCE = -0.075f;
constexpr float TILT_BACK = 8.0f, TILT_FRONT = 35.0f, TILT_SPAN_MAX = 100.0f;
constexpr float HOLD_DESCENT = 60.0f, HOLD_RIDE = 48.0f;
constexpr float JUMP_FLOOR = 140.0f, JUMP_TILT = 25.0f, GONE_X = -80.0f;
constexpr float FIRST_RUN_SOUND = 440.0f, RUN_SOUND_GAP = 640.0f;

// The first scene's parallax: layers 0..5 sink by these shares of the offset.
constexpr float parallax[6] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};

// The y values of layers 0 to 5 in the first scene are what set_parallax gives at the starting
// offset, so nothing jumps on the first moving frame: layer 0 starts at -80 + 560 * 0.3 = 88. A
// change to START_OFFSET, LOW_OFFSET or a share needs these changed with it.
struct SceneLayer {
    int32_t room, depth;
    float scale_x, scale_y, y;
};
// Depths from room depth base - 25.
constexpr SceneLayer first_scene[SCENE_LAYERS] = {
    {1, 0, 0.3f, 0.3f, 88.0f},    {2, 1, 0.4f, 0.4f, 144.0f},   {3, 2, 0.5f, 0.5f, 200.0f},
    {4, 3, 0.6f, 0.6f, 256.0f},   {5, 4, 0.7f, 0.7f, 312.0f},   {6, 5, 0.8f, 0.8f, 368.0f},
    {7, 8, 1.0f, 1.0f, 480.0f},   {8, 10, 1.2f, 1.0f, 480.0f},  {12, 12, 1.0f, 0.95f, 0.0f},
    {11, 18, 1.0f, 0.95f, 0.0f},  {10, 32, 1.0f, 1.0f, 0.0f},
};
constexpr float second_scale_x[SCENE2_LAYERS] = {0.2f, 0.3f, 0.45f, 0.6f, 0.7f, 0.8f, 1.0f, 1.2f};
// Depths from room depth base - 35; the last layer stands before the room.
constexpr int32_t second_depth[SCENE2_LAYERS - 1] = {0, 4, 8, 12, 16, 25, 34};

BgLayerSet* scene(Task* t, int n)
{
    return static_cast<BgLayerSet*>(t->ptrs[n]);
}

// Both copies of the layer get the same y, so they stay level with each other. A missing set or an
// index past its layers is ignored, which lets callers go on when bg_create gave nothing.
void set_layer_y(BgLayerSet* set, int i, float y)
{
    if (!set || i >= set->layer_count)
        return;
    set->layers[i].copies[0].y = y;
    set->layers[i].copies[1].y = y;
}

// Layers 0..5 sink with the offset by their share, 6 and 7 with it whole.
void set_parallax(BgLayerSet* set, float offset)
{
    // Measured from LOW_OFFSET, so these layers all meet at -80 when the descent ends, whatever
    // their share. At offset 0, layer 0 stands at -80 + 80 * 0.3 = -56 and layer 5 at -80 + 80 *
    // 0.8 = -16.
    for (int i = 0; i < 6; i++)
        set_layer_y(set, i, LOW_OFFSET - (LOW_OFFSET - offset) * parallax[i]);
    set_layer_y(set, 6, offset);
    set_layer_y(set, 7, offset);
}

// A child is kept as a pointer and the serial it had when it was made, in two separate arrays. The
// two must be stored and passed together, and callers test the result before using it.
TaskRef child(const Task* t, int ptr, int serial)
{
    return TaskRef(t->ptrs[ptr], t->work[serial]);
}

// A child the pool could not give: the arena cannot run, so it ends unbeaten.
bool give_up(Task* t, const Task* made)
{
    if (made && made->serial != 0)
        return false;
    // Life stays 0 while the arena runs, so 1 serves as the mark of failure: the next
    // guardian2_arena_update sees it and returns false.
    t->life = 1;
    return true;
}

// Runs from guardian2_arena_step on the first pass of the descent. Each child is made by setting
// the spawn place, pushing the arena's pointer and then spawning, in that order, since
// guardian2_board_create already reads the arena from its own ptrs.
void descent_starts(Task* t)
{
    flag_words[2] |= FW2_DYNAMIC_TERRAIN;
    world_spawn_at(0.0f, 0.0f);
    task_push_ptr(t);
    Task* strip = slot_spawn(STRIP_LIST, guardian2_strip_create);
    t->ptrs[GUARDIAN2_PTR_STRIP] = strip;
    t->work[GUARDIAN2_WORK_STRIP_SERIAL] = int32_t(strip->serial);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    world_spawn_at(sx + BOARD_X, sy + BOARD_Y);
    task_push_ptr(t);
    Task* board = slot_spawn(BOARD_LIST, guardian2_board_create);
    t->ptrs[GUARDIAN2_PTR_BOARD] = board;
    t->work[GUARDIAN2_WORK_BOARD_SERIAL] = int32_t(board->serial);
    if (give_up(t, strip) || give_up(t, board))
        return;
    // Reached once both children exist, so a failed start leaves the flag unset. A number outside
    // 0 to 4095 means no flag is set and no message logged.
    const int32_t flag = t->ints[GUARDIAN2_INT_FLAG];
    if (flag < 0 || flag >= FLAG_COUNT)
        return;
    flag_op(1, FLAG_OP_SET, uint16_t(flag));
    if ((flag_words[1] & FW1_QUIET_LOG) == 0)
        if (const int32_t message = scriptdata_message_for_flag(flag))
            scriptdata_log_message(message);
}

// The first scene is destroyed and its pointer cleared before the second is made, so
// guardian2_arena_release does not destroy it again. The speed, the offset and the state are set
// even if the new set could not be made; the layer calls then do nothing.
void swap_scenes(Task* t)
{
    bg_destroy(scene(t, GUARDIAN2_PTR_SCENE));
    t->ptrs[GUARDIAN2_PTR_SCENE] = nullptr;
    BgLayerSet* set = bg_create(SCENE2_LAYERS, 0, boss_map);
    t->ptrs[GUARDIAN2_PTR_SCENE2] = set;
    const int32_t e = object_depth_base - 35;
    for (int i = 0; set && i < SCENE2_LAYERS; i++) {
        const int32_t depth = i < SCENE2_LAYERS - 1 ? e + second_depth[i] : foreground_depth + 2;
        bg_set_layer_opaque(set, i, i + 1, depth, second_scale_x[i], 0.0f, 1, 0.0f, LOW_OFFSET, 0, 0, 0,
                            BG_COLOUR_PLAIN);
    }
    flag_words[2] &= ~FW2_SCENE;
    flag_words[1] &= ~FW1_NO_MENU;
    t->floats[GUARDIAN2_FLOAT_SPEED] = START_SPEED;
    input_lock_mask = -1;
    t->floats[GUARDIAN2_FLOAT_OFFSET] = LOW_OFFSET;
    t->state = GUARDIAN2_ARENA_ENTRY;
}

// Adds 0.25 an update up to the top speed. From 2.0 with a top speed of 8.0 that takes 24 updates;
// a top speed below 2.25 takes hold at the first call. The layers move left, hence the minus sign.
void speed_up(Task* t)
{
    float& speed = t->floats[GUARDIAN2_FLOAT_SPEED];
    speed += SPEED_STEP;
    if (speed > t->floats[GUARDIAN2_FLOAT_TOP_SPEED])
        speed = t->floats[GUARDIAN2_FLOAT_TOP_SPEED];
    if (BgLayerSet* set = scene(t, GUARDIAN2_PTR_SCENE2))
        set->speed_x = -speed;
}

void spawn_body(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    // Marked before the spawn, so the entry state makes the body once, even though that state may
    // last many updates.
    t->work[GUARDIAN2_WORK_BODY_MADE] = 1;
    // The arena's 32 ints are handed on first and its pointer after them, ahead of the spawn that
    // takes them.
    for (int i = 0; i < 32; i++)
        task_push_int(t->ints[i]);
    task_push_ptr(t);
    world_spawn_at(sx + BODY_X, sy + BODY_Y);
    Task* body = slot_spawn(BODY_LIST, guardian2_body_create);
    t->ptrs[GUARDIAN2_PTR_BODY] = body;
    t->work[GUARDIAN2_WORK_BODY_SERIAL] = int32_t(body->serial);
}

// The offset's target follows the board's height; between the two thresholds
// the band keeps what it had, so a board hovering near one does not shake the view.
float camera_target(int32_t band, float b)
{
    if (band == 0) {
        if (b >= BAND_LOW)
            return LOW_OFFSET;
        return b > BAND_HIGH ? LOW_OFFSET / 2.0f : 0.0f;
    }
    if (b < BAND_HIGH)
        return 0.0f;
    return b >= BAND_LOW ? LOW_OFFSET : LOW_OFFSET / 2.0f;
}

// Eases the view towards the target by a twentieth of what is left: from -80 towards 0 it moves 4
// pixels, then 3.8. With no board the last target stands. The arena calls this after its state's
// own work, so the drift carries the speed of the same update.
void follow_board(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    float& offset = t->floats[GUARDIAN2_FLOAT_OFFSET];
    float& target = t->floats[GUARDIAN2_FLOAT_TARGET];
    // The board's height is taken without the offset. Were it included, moving the view would
    // change its own target. A height of 500 gives -80, 400 gives -40 and 300 gives 0.
    if (const Task* board = child(t, GUARDIAN2_PTR_BOARD, GUARDIAN2_WORK_BOARD_SERIAL).get())
        target = camera_target(t->work[GUARDIAN2_WORK_LEVEL], board->y - sy);
    const float dy = (target - offset) * CAMERA_PULL;
    offset += dy;
    arena_drift = {-t->floats[GUARDIAN2_FLOAT_SPEED], dy};
    set_parallax(scene(t, GUARDIAN2_PTR_SCENE2), offset);
}

Task* arena_of(const Task* t, int ptr, int serial)
{
    return TaskRef(t->ptrs[ptr], t->work[serial]).get();
}

uint8_t corner_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

// ---- board ----

float floor_at(Task* arena, float x)
{
    return guardian2_floor_height_at(arena, x);
}

// Null when there is no valid player reference, so each caller checks it and keeps the board going
// without one.
Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

void toggle_frame(Task* b)
{
    // The count goes up first, so the cell flips on the third, sixth and ninth call and so on,
    // between two neighbouring cells.
    if (++b->work[GUARDIAN2_BOARD_WORK_FRAMES] % 3 == 0)
        b->anim_seq ^= 1;
}

// Follows the player and returns the slope speed: what the board moved plus the scroll.
float follow_player(Task* b, const Task* arena, float sx)
{
    const Task* p = player();
    b->floats[GUARDIAN2_BOARD_FLOAT_PREV_X] = b->x;
    // The player's x is relative to the view while the board's is in the room, so the scroll is
    // added.
    if (p)
        b->x = sx + p->x + BOARD_LEAD;
    // With the arena at speed 5, a player who moved 3 to the right gives 8. Without a player the
    // board stays put and the result is the arena's speed alone.
    return b->x - b->floats[GUARDIAN2_BOARD_FLOAT_PREV_X] + arena->floats[GUARDIAN2_FLOAT_SPEED];
}

// The sound thresholds lie at 440, 1080, 1720 and so on. At most one sound plays per call, and the
// pitch alternates between 0 and -100, starting with 0.
void add_travel(Task* b, float s)
{
    float& travel = b->floats[GUARDIAN2_BOARD_FLOAT_TRAVEL];
    float& next = b->floats[GUARDIAN2_BOARD_FLOAT_NEXT_SOUND];
    travel += s;
    if (travel < next)
        return;
    next += RUN_SOUND_GAP;
    int32_t& turn = b->work[GUARDIAN2_BOARD_WORK_STEP_SOUND];
    guardian2_play(SE_BOARD_RUN, 0.96f, turn ? -100.0f : 0.0f);
    turn ^= 1;
}

float wrap_degrees(float a)
{
    while (a < 0.0f)
        a += 360.0f;
    // Also needed after the first loop: a tiny negative angle plus 360 can round to exactly 360,
    // which this turns into 0. The result is at least 0 and below 360.
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// Limits the angle to 50 degrees either way of level, on the 0 to 360 scale: 70 becomes 50 and 280
// becomes 310. The stored tilt keeps its full value for the ride down the slope; the drawing and
// the solid box use the limited one.
float drawn_angle(float tilt)
{
    if (tilt <= 50.0f || tilt >= 310.0f)
        return tilt;
    return tilt < 180.0f ? 50.0f : 310.0f;
}

// Called both for a fall that ends and for each update spent on the floor. The sound and the glow
// come with a downward speed, so plain riding stays quiet.
void land(Task* b, Task* arena, float f, float s, float sx)
{
    float& vy = b->floats[GUARDIAN2_BOARD_FLOAT_VY];
    // Read before the speed is replaced below. A landing at 8 bounces to -0.6, while one at 1 or
    // less stops at 0.
    const bool fell = vy > 0.0f;
    vy = vy > BOUNCE_ABOVE ? vy * BOUNCE : 0.0f;
    float& tilt = b->floats[GUARDIAN2_BOARD_FLOAT_TILT];
    if (fell) {
        guardian2_play(SE_BOARD, 1.0f, 0.0f);
        // The glow flies backwards along the tilt the board had before touching down, so this must
        // come before the tilt is worked out anew.
        const float back = (tilt + 180.0f) * G2_PI / 180.0f;
        for (float spread : {0.0f, 25.0f, -5.0f})
            fx_spawn_glow_particle(b->x, b->y + arena->floats[GUARDIAN2_FLOAT_OFFSET],
                                   s, back + spread * G2_PI / 180.0f);
    }
    b->y = f;
    const float sx_board = b->x - sx;
    const float h0 = floor_at(arena, sx_board + TILT_BACK), h1 = floor_at(arena, sx_board + TILT_FRONT);
    // The slope is taken over 27 pixels. A floor 27 lower at the front gives 45 degrees, and one
    // 27 higher gives -45, wrapped to 315. A difference of 100 or more is not taken as a slope,
    // and the old tilt stays.
    if (std::fabs(h1 - h0) < TILT_SPAN_MAX)
        tilt = wrap_degrees(std::atan2(h1 - h0, TILT_FRONT - TILT_BACK) * 180.0f / G2_PI);
}

// One update of riding: follow the player, move along the slope, then compare with the floor and
// either fall or settle. The player's height is set last, from the board's final height.
void ride(Task* b, Task* arena, float sx, float sy)
{
    toggle_frame(b);
    const float s = follow_player(b, arena, sx);
    float& tilt = b->floats[GUARDIAN2_BOARD_FLOAT_TILT];
    // Heights grow downwards, so a tilt of 45 degrees at a slope speed of 8 lowers the board by
    // about 5.7, and a tilt of 315 raises it by as much.
    b->y += std::sin(tilt * G2_PI / 180.0f) * s;
    const Task* p = player();
    // Without a player, taking the lead off the board's own x gives back the place the player last
    // had.
    const float f = floor_at(arena, (p ? p->x : b->x - sx - BOARD_LEAD) + BOARD_FLOOR_PROBE) + sy;
    float& vy = b->floats[GUARDIAN2_BOARD_FLOAT_VY];
    if (b->y < f) {
        // A speed of exactly 0 means the board was resting until now, so the take-off sound plays
        // once. It must be tested before gravity is added. After a bounce the speed is negative
        // and no such sound plays.
        if (vy == 0.0f)
            guardian2_play(SE_BOARD, 1.0f, 100.0f);
        vy += FALL_STEP;
        b->y += vy;
        if (b->y >= f)
            land(b, arena, f, s, sx);
    } else {
        // On the floor, or a rising floor under it: it rides on.
        land(b, arena, f, s, sx);
        add_travel(b, s);
    }
    const bool descent = arena->state == GUARDIAN2_ARENA_DESCENT;
    b->floats[GUARDIAN2_BOARD_FLOAT_ANGLE] = descent ? 0.0f : drawn_angle(tilt);
    if (Task* held = player()) {
        // The board's height on the screen, with the view's offset included, because the player's
        // height is relative to the view.
        const float top = b->y - sy + arena->floats[GUARDIAN2_FLOAT_OFFSET];
        // In the descent the player is fixed 60 above the board. Afterwards they are lifted just
        // when they sink lower than 48 above it, so they can still jump off.
        if (descent)
            held->y = top - HOLD_DESCENT;
        else if (held->y > top - HOLD_RIDE)
            held->y = top - HOLD_RIDE;
    }
}

// The board keeps its height here and follows the player sideways until the floor 40 pixels ahead
// of them is higher on the screen than 140. Then it gives the player action its jump, if that
// action still exists, and is left behind.
void victory_run(Task* b, Task* arena, float sx)
{
    toggle_frame(b);
    add_travel(b, follow_player(b, arena, sx));
    const Task* p = player();
    if (!p || !(floor_at(arena, p->x + BOARD_AHEAD) < JUMP_FLOOR))
        return;
    if (Task* action = TaskRef(b->ptrs[GUARDIAN2_BOARD_PTR_ACTION], b->work[GUARDIAN2_BOARD_WORK_ACTION_SERIAL]).get())
        action->state = ACTION_JUMP;
    b->floats[GUARDIAN2_BOARD_FLOAT_TILT] = JUMP_TILT;
    b->floats[GUARDIAN2_BOARD_FLOAT_ANGLE] = JUMP_TILT;
    guardian2_play(SE_BOARD, 1.0f, -300.0f);
    b->state = GUARDIAN2_BOARD_JUMPED;
}

// Whether the victory's player action has jumped off the board and landed. A
// board that has gone never gives the jump it was to give: it is given here.
bool jumped_and_landed(Task* action, bool board_gone)
{
    // An action that is already jumping or further on is left alone, so this cannot send it back
    // to the start of the jump.
    if (board_gone && action->state < ACTION_JUMP)
        action->state = ACTION_JUMP;
    return action->state > ACTION_PAST;
}

}  // namespace

// ================================================================ shared

void guardian2_init_sprite(Task* t)
{
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
}

void guardian2_play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

// ================================================================ controller

void guardian2_create(Task* t)
{
    // The gate's hold on input, the overlay and the menu stays through the
    // descent: the swap lets them go.
    t->life = 0;
    // The ints are left out of the clearing on purpose, because they hold the spawn's arguments,
    // which are read here and later. Fields with a starting value, such as the level and the
    // offset, are set after the loops.
    for (int i = 0; i <= 4; i++)
        t->floats[i] = 0.0f;
    t->state = GUARDIAN2_ARENA_DESCENT;
    for (int i = 0; i <= 10; i++)
        t->work[i] = 0;
    for (int i = 0; i <= 5; i++)
        t->ptrs[i] = nullptr;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[GUARDIAN2_WORK_LEVEL] = 2;
    t->update_fn = guardian2_arena_update;
    t->after_hit_fn = guardian2_arena_step;
    t->destroy_fn = guardian2_arena_release;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;

    BgLayerSet* set = bg_create(SCENE_LAYERS, 1, boss_map);
    t->ptrs[GUARDIAN2_PTR_SCENE] = set;
    const int32_t d = object_depth_base - 25;
    for (int i = 0; set && i < SCENE_LAYERS; i++) {
        const SceneLayer& l = first_scene[i];
        bg_set_layer(set, i, l.room, d + l.depth, l.scale_x, l.scale_y, 1, 0.0f, l.y, 0, 0, 0, 255,
                     BG_COLOUR_PLAIN, 0);
    }
    t->floats[GUARDIAN2_FLOAT_OFFSET] = START_OFFSET;
    // The argument is in thousandths of a pixel per update: 8000 gives 8.0.
    t->floats[GUARDIAN2_FLOAT_TOP_SPEED] = float(t->ints[GUARDIAN2_INT_TOP_SPEED]) * 0.001f;
    flag_words[3] |= FW3_GUARDIAN;
}

// Handles the changes of scene and the closing fade, while guardian2_arena_update moves things. In
// this file the states go from descent to entry at the swap, from victory to fade once the player
// has landed, and from fade to faded a step later.
bool guardian2_arena_step(Task* t)
{
    switch (t->state) {
    case GUARDIAN2_ARENA_DESCENT:
        // True until the board is made: the update does not lower the view without a live board,
        // so the offset is still exactly the 480 it was given and the comparison is sound.
        if (t->floats[GUARDIAN2_FLOAT_OFFSET] == START_OFFSET && !t->ptrs[GUARDIAN2_PTR_BOARD]) {
            descent_starts(t);
            break;
        }
        if (t->floats[GUARDIAN2_FLOAT_OFFSET] <= LOW_OFFSET)
            if (const Task* board = child(t, GUARDIAN2_PTR_BOARD, GUARDIAN2_WORK_BOARD_SERIAL).get())
                if (board->floats[GUARDIAN2_BOARD_FLOAT_VY] < 0.0f)
                    swap_scenes(t);
        break;
    case GUARDIAN2_ARENA_FADE:
        // The state moves on at once so that the fade is started a single time; the faded state
        // then polls it.
        t->state = GUARDIAN2_ARENA_FADED;
        t->life = 0;
        fade_start(255, 255, 255, 0, 5);
        break;
    case GUARDIAN2_ARENA_FADED:
        // The fade at full strength: it may ramp back once the room is left.
        if (fade_resume())
            return false;
        break;
    default:
        break;
    }
    return true;
}

bool guardian2_arena_update(Task* t)
{
    // A child the pool could not give ends the arena, unbeaten.
    if (t->life > 0)
        return false;
    switch (t->state) {
    case GUARDIAN2_ARENA_DESCENT: {
        // The view waits at its starting offset until the board is there, and stops if the board
        // goes.
        if (!child(t, GUARDIAN2_PTR_BOARD, GUARDIAN2_WORK_BOARD_SERIAL).alive())
            return true;
        float& offset = t->floats[GUARDIAN2_FLOAT_OFFSET];
        const float before = offset;
        offset -= DESCENT_STEP;
        if (offset < LOW_OFFSET)
            offset = LOW_OFFSET;
        BgLayerSet* set = scene(t, GUARDIAN2_PTR_SCENE);
        set_parallax(set, offset);
        // These layers start at 0 and rise with the view: by the end, 8 and 9 stand at -532 and 10
        // at -560.
        set_layer_y(set, 8, (offset - START_OFFSET) * 0.95f);
        set_layer_y(set, 9, (offset - START_OFFSET) * 0.95f);
        set_layer_y(set, 10, offset - START_OFFSET);
        // The frame's change, as the later states drift: the offset itself would
        // throw every drifting effect hundreds of pixels a frame.
        arena_drift = {0.0f, offset - before};
        return true;
    }
    case GUARDIAN2_ARENA_ENTRY:
        speed_up(t);
        if (t->work[GUARDIAN2_WORK_BODY_MADE] == 0) {
            spawn_body(t);
            if (give_up(t, static_cast<Task*>(t->ptrs[GUARDIAN2_PTR_BODY])))
                return false;
        }
        break;
    case GUARDIAN2_ARENA_CHASE:
    case GUARDIAN2_ARENA_DEFEAT:
        speed_up(t);
        break;
    case GUARDIAN2_ARENA_VICTORY: {
        Task* board = child(t, GUARDIAN2_PTR_BOARD, GUARDIAN2_WORK_BOARD_SERIAL).get();
        const TaskRef action = child(t, GUARDIAN2_PTR_ACTION, GUARDIAN2_WORK_ACTION_SERIAL);
        // The first update of the victory hands the player action to the board, pointer and serial
        // together, and starts its last run. Later updates watch the action itself.
        if (board && !board->ptrs[GUARDIAN2_BOARD_PTR_ACTION]) {
            board->ptrs[GUARDIAN2_BOARD_PTR_ACTION] = action.task;
            board->work[GUARDIAN2_BOARD_WORK_ACTION_SERIAL] = int32_t(action.serial);
            board->state = GUARDIAN2_BOARD_VICTORY;
        } else if (Task* a = action.get()) {
            if (jumped_and_landed(a, board == nullptr))
                t->state = GUARDIAN2_ARENA_FADE;
        } else {
            // No player action to wait on.
            t->state = GUARDIAN2_ARENA_FADE;
        }
        break;
    }
    default:
        break;
    }
    follow_board(t);
    return true;
}

// The arena can end in either scene, so both are let go. The drift is shared with the effects and
// is set back to zero, or it would keep its last value after the arena is gone.
void guardian2_arena_release(Task* t)
{
    bg_destroy(scene(t, GUARDIAN2_PTR_SCENE));
    bg_destroy(scene(t, GUARDIAN2_PTR_SCENE2));
    t->ptrs[GUARDIAN2_PTR_SCENE] = nullptr;
    t->ptrs[GUARDIAN2_PTR_SCENE2] = nullptr;
    guardian_release(t, 0);
    arena_drift = {};
}

// ================================================================ board

void guardian2_board_create(Task* b)
{
    // The arena pushed its own pointer before the spawn. Its serial is stored further down, after
    // the loops that clear the fields, and later calls look the arena up by both.
    Task* arena = static_cast<Task*>(b->ptrs[GUARDIAN2_BOARD_PTR_ARENA]);
    b->depth = object_depth_base + 8;
    b->z = float(int16_t(b->depth));
    b->layer = 0;
    b->anim_seq = GUARDIAN2_BOARD_CELL;
    b->life = 1;
    b->state = GUARDIAN2_BOARD_START;
    b->orient = 0;
    b->pause_mask = TASK_PAUSE_TRANSITION;
    b->update_fn = guardian2_board_update;
    b->post_update_fn = guardian2_board_post_update;
    b->queue_draw_fn = drawq_enqueue_self;
    b->draw_fn = guardian2_board_draw;
    b->after_hit_fn = nullptr;
    b->destroy_fn = obj_destroy_release_slot;
    b->ptrs[GUARDIAN2_BOARD_PTR_ACTION] = nullptr;
    for (int i = 0; i <= 3; i++)
        b->work[i] = 0;
    for (int i = 0; i <= 5; i++)
        b->floats[i] = 0.0f;
    b->floats[GUARDIAN2_BOARD_FLOAT_NEXT_SOUND] = FIRST_RUN_SOUND;
    b->work[GUARDIAN2_BOARD_WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    guardian2_init_sprite(b);
}

// Ends the board once the arena is gone, since every moving state needs the arena's speed or
// offset.
bool guardian2_board_update(Task* b)
{
    Task* arena = arena_of(b, GUARDIAN2_BOARD_PTR_ARENA, GUARDIAN2_BOARD_WORK_ARENA_SERIAL);
    if (!arena)
        return false;
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    switch (b->state) {
    case GUARDIAN2_BOARD_START:
        // Puts the board under the player before the first ride. Otherwise the step from its spawn
        // place would count as slope speed in follow_player.
        if (const Task* p = player())
            b->x = sx + p->x + BOARD_LEAD;
        b->state = GUARDIAN2_BOARD_RIDING;
        break;
    case GUARDIAN2_BOARD_RIDING:
        ride(b, arena, sx, sy);
        break;
    case GUARDIAN2_BOARD_VICTORY:
        victory_run(b, arena, sx);
        break;
    case GUARDIAN2_BOARD_JUMPED:
        b->x -= arena->floats[GUARDIAN2_FLOAT_SPEED];
        // Once it is 80 pixels past the left edge, the board stops being drawn and being solid.
        // The task itself lives on, so the arena still finds it and can read its height.
        if (b->x - sx < GONE_X) {
            b->queue_draw_fn = nullptr;
            b->draw_fn = nullptr;
            b->post_update_fn = nullptr;
            b->state = GUARDIAN2_BOARD_GONE;
        }
        break;
    default:
        break;
    }
    return true;
}

void guardian2_board_post_update(Task* b)
{
    const Task* arena = arena_of(b, GUARDIAN2_BOARD_PTR_ARENA, GUARDIAN2_BOARD_WORK_ARENA_SERIAL);
    if (!arena)
        return;
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    // The box is in view coordinates and shifted by the offset like the drawing, so what the
    // player stands on matches what is seen. It turns by the limited angle too.
    coll_solidbox_add(b->x - sx - 20.0f, b->y - sy + arena->floats[GUARDIAN2_FLOAT_OFFSET] - 4.0f, 40.0f, 24.0f,
                      b->floats[GUARDIAN2_BOARD_FLOAT_ANGLE], 20.0f, 0.0f, b, 0.0f,
                      b->floats[GUARDIAN2_BOARD_FLOAT_VY], 0);
}

void guardian2_board_draw(Task* b)
{
    const Task* arena = arena_of(b, GUARDIAN2_BOARD_PTR_ARENA, GUARDIAN2_BOARD_WORK_ARENA_SERIAL);
    const AnimSet* set = anim_set_by_id(GUARDIAN2_SET_BODY);
    // The cell number is checked against the loaded set, because toggle_frame changes it without
    // knowing how many cells there are.
    if (!arena || !set || b->anim_seq >= set->cell_count)
        return;
    const AnimCell* cell = &set->cells[b->anim_seq];
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    const float X = b->x - sx, Y = b->y - sy + arena->floats[GUARDIAN2_FLOAT_OFFSET];
    sprite_set_uv_rect(&b->sprite, cell->x, cell->y, cell->width, cell->height);
    sprite_bind_texture(&b->sprite);
    gx_set_blend_preset(BLEND_ALPHA);
    gx_begin(GX_QUADS, 4);
    // The rotation is about a point 15 right of and 16 below the quad's corner, so it must be set
    // before the quad is emitted.
    math_set_rotation_about(b->floats[GUARDIAN2_BOARD_FLOAT_ANGLE], X - 9.0f, Y - 14.0f);
    float qx = X - 24.0f, qy = Y - 30.0f;
    anim_snap_to_pixel(qx, qy);
    sprite_emit_quad_transformed(&b->sprite, qx, qy, b->z, corner_alpha(b), b->orient);
    gx_end();
}
