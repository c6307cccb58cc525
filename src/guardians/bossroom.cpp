/*
 * Carries a guardian fight from entry to exit. Entering copies the gate's exit table into shared
 * state, keeps a pointer to its actions, and starts three tasks: a controller that waits and then
 * makes the guardian, a tile animator, and a curtain that opens in two halves. The controller
 * holds back while the curtain is active. The exit later reads the shared table and actions, tells
 * a win from any other ending, and clears the flag that keeps the animator running. The banner and
 * the item conversion stand beside this sequence.
 */
#include "guardians/bossroom.h"

#include <algorithm>
#include <cstdio>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/system.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "effects/banner.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "player/inventory.h"
#include "player/player_action.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/overlay.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/room_layer.h"
#include "world/scroll.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

struct ControllerSlot {
    TaskFn create;  // null: no guardian
    int32_t track;  // -1 none
};
// The index is the slot number. Slots 12 to 14 share one creation function, and a track of -1
// means the controller starts no music for that slot.
const ControllerSlot controller_slots[BOSSROOM_SLOT_COUNT] = {
    {guardian0_create, 8},   {guardian1_create, 12},  {guardian2_create, 16},  {guardian3_create, 19},
    {guardian4_create, 30},  {guardian5_create, 34},  {guardian6_create, 36},  {guardian7_create, 38},
    {guardian8_create, 40},  {guardian9_create, -1},  {nullptr, -1},           {nullptr, -1},
    {guardian12_create, -1}, {guardian12_create, -1}, {guardian12_create, -1},
};

enum : int {
    GATE_INT_FIRST = 1,  // the gate's ints 1..31 travel to the guardian
    GATE_INT_END = 32,
    GATE_EXIT_FIRST = 24,
    CONTROLLER_WORK_COUNT = 0,
    CONTROLLER_WORK_MUSIC = 1,
    ANIMATOR_INT_COUNT = 0,
    ANIMATOR_INT_SLOT = 1,
    CURTAIN_WORK_LIVE = 0,
    HALF_INT_SIDE = 0,  // 0 left, 1 right
    HALF_PTR_PARENT = 0,
    HALF_FLOAT_OFFSET = 0,
    CURTAIN_DEPTH = -12,
    CURTAIN_LAST_COLUMN = 31,
    SOUND_HEAL = 82,
    SOUND_ITEM_USE = 140,
    SOUND_PRIORITY = 15,
    ITEM_REFILL = 114,
    ITEM_CONVERTED = 116,
    ITEM_USE_FRAMES = 10,
    FIRST_GATE_ACTION_AT_EXIT = 2,  // the gate applied the first two itself
};

constexpr float CURTAIN_RIGHT_LIMIT = 660.0f;
constexpr float CURTAIN_LEFT_LIMIT = -40.0f;
constexpr float TILE = 20.0f;
constexpr float CURTAIN_STEP = 4.0f;

void controller_start(Task* t, int32_t count, int32_t music)
{
    t->work[CONTROLLER_WORK_COUNT] = count;
    t->work[CONTROLLER_WORK_MUSIC] = music;
    t->update_fn = bossroom_controller_spawn;
}

bool slot_known(int32_t n)
{
    return n >= 0 && n < BOSSROOM_SLOT_COUNT;
}

void play_music(int32_t track, int32_t mode)
{
    // While the hold flag is up, both the stop on entry and the guardian's own track are
    // suppressed, so the current music plays on.
    if ((flag_words[4] & BGM_FW4_HOLD) == 0)
        bgm_request(track, mode, 1);
}

void warp_out(const BossroomExitPlace& e)
{
    warp_to_reload(e.field, e.room, e.screen, e.x, e.y);
}

void spawn_half(Task* parent, float x, int32_t side)
{
    task_spawn_pos.x = x;
    task_spawn_pos.y = 0.0f;
    // The halves read these back as ints[0] and ptrs[0], so the pushes must keep matching
    // HALF_INT_SIDE and HALF_PTR_PARENT.
    task_push_int(side);
    task_push_ptr(parent);
    task_create(BOSSROOM_CURTAIN_HALF_LIST, bossroom_curtain_half_create);
}

}  // namespace

// Decodes one exit from the shared table, where -1 in a word keeps the current value. A place of
// 305 means room 3, screen 5. A position of 1210 means column 12, row 10, which gives x 240 and y
// 200 - 8 = 192.
BossroomExitPlace bossroom_exit_place(int32_t first)
{
    const int32_t* w = &bossroom_exit_table[first];
    BossroomExitPlace e;
    e.field = w[BOSSROOM_EXIT_FIELD] == -1 ? cur_field : uint8_t(w[BOSSROOM_EXIT_FIELD]);
    if (w[BOSSROOM_EXIT_PLACE] == -1) {
        e.room = cur_room;
        e.screen = cur_screen;
    } else {
        e.room = uint8_t(w[BOSSROOM_EXIT_PLACE] / 100);
        e.screen = uint8_t(w[BOSSROOM_EXIT_PLACE] % 100);
    }
    if (w[BOSSROOM_EXIT_POSITION] == -1) {
        e.x = player_task ? player_task->x : 0.0f;
        e.y = player_task ? player_task->y : 0.0f;
    } else {
        e.x = float(w[BOSSROOM_EXIT_POSITION] / 100) * TILE;
        e.y = float(w[BOSSROOM_EXIT_POSITION] % 100) * TILE - 8.0f;
    }
    e.mode = w[BOSSROOM_EXIT_MODE];
    return e;
}

void bossroom_enter(int32_t n, int32_t music, Task* gate)
{
    // Every fight starts with these words at zero, so nothing carries over from an earlier
    // guardian.
    for (int32_t& w : guardian_state_words)
        w = 0;
    // The slot number takes index 0, so the gate's ints 1 to 31 keep their own indexes in the
    // controller.
    task_push_int(n);
    for (int i = GATE_INT_FIRST; i < GATE_INT_END; i++)
        task_push_int(gate->ints[i]);
    task_create(BOSSROOM_CONTROLLER_LIST, music ? bossroom_controller_create : bossroom_controller_create_silent);
    for (int i = 0; i < 8; i++)
        bossroom_exit_table[i] = gate->ints[GATE_EXIT_FIRST + i];

    const Placement* p = gate->slot ? gate->slot->placement : nullptr;
    // The list is pointed to, not copied, so the placement has to stay in memory until the exit
    // has applied its remaining actions. A gate without a slot or placement simply has none.
    bossroom_gate_actions = p ? p->actions : nullptr;
    bossroom_gate_action_count = p ? p->action_count : 0;
    task_push_ptr(bossroom_gate_actions);
    // The count and then the slot land in ints[0] and ints[1], the order the animator's constants
    // expect.
    task_push_int(bossroom_gate_action_count);
    task_push_int(n);
    task_create(BOSSROOM_ANIMATOR_LIST, bossroom_tile_animator_create);

    if (music)
        play_music(-1, BGM_MODE_STOP);
    arena_drift = {};
    bossroom_slot = n;
    bossroom_load_picture();
    flag_words[2] |= BOSSROOM_FW2_SHOWN;
    bossroom_create_layers(n);

    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    bossroom_entry_x = gate->x - sx;
    bossroom_entry_y = gate->y - sy - 8.0f;
    // This is the screen column where the curtain opens: a gate 310 pixels from the screen's left
    // edge gives 15.
    task_push_int(int32_t((gate->x - sx) / TILE));
    bossroom_curtain_parent = task_create(BOSSROOM_CURTAIN_LIST, bossroom_curtain_create);
}

void bossroom_create_layers(int32_t n)
{
    FieldMap* map = guardian_maps && n >= 0 && n < GUARDIAN_MAP_COUNT ? &guardian_maps[n] : nullptr;
    // A slot without a map keeps the room's own cells and layers.
    boss_map = nullptr;
    if (!map || !map->rooms || map->room_count == 0)
        return;
    boss_map = map;
    const RoomMap& r = map->rooms[0];
    // The map is already set as the boss map here, but layers are built only if its first room has
    // them and names a valid main layer.
    if (!r.layers || r.main_layer >= r.layer_count)
        return;
    room_create_plane_objects(r, bossroom_layer_create, r.header != map->graphics ? 1 : 0, n, false);
    room_reset_anim_lists(map);
}

void bossroom_exit()
{
    // Both places are decoded before anything is changed, since a -1 word falls back on the
    // current room or the player's position.
    const BossroomExitPlace won = bossroom_exit_place(0), other = bossroom_exit_place(BOSSROOM_EXIT_OTHER);
    // Beaten only by a guardian that was made and has no life left; the exit
    // runs from its destroy, while it still lives.
    const Task* g = bossroom_guardian_ref().get();
    const bool beaten = g && g->life < 1;
    bossroom_guardian = nullptr;
    bossroom_guardian_serial = 0;
    guardian_active = 0;
    flag_words[2] &= ~FW2_BOSS_LAYERS_ENDED;
    flag_words[1] &= ~(BOSSROOM_FW1_EXIT_CLEAR | BOSSROOM_FW1_STRIKE | BOSSROOM_FW1_ANIMATOR);
    tex_release(&field_texture);
    bossroom_slot = -1;
    arena_drift = {};
    // With the player dead, the cleanup above still happens, but the shown flag stays up and there
    // are no actions, healing or warp.
    if (player_life() < 1)
        return;
    flag_words[2] &= ~BOSSROOM_FW2_SHOWN;
    const bool clearing = system_flag(SYSF_TASK_CLEARING);

    if (!beaten) {
        if (clearing)
            return;
        warp_out(other);
        // Mode 0 starts no action, and higher modes are shifted down by one, so mode 3 starts
        // action 2.
        if (other.mode != 0)
            player_action_start(other.mode - 1);
        return;
    }

    for (int32_t i = FIRST_GATE_ACTION_AT_EXIT; bossroom_gate_actions && i < bossroom_gate_action_count; i++) {
        const PlacementFlagOp& a = bossroom_gate_actions[i];
        flag_op(a.value, a.op, a.flag);
    }
    // While tasks are being cleared, a win still applies its flag actions above, but the healing
    // and the warp are left out.
    if (clearing)
        return;
    if ((flag_words[4] & BOSSROOM_FW4_NO_HEAL) == 0) {
        flag_words[3] |= BOSSROOM_FW3_HEALED;
        if (player_task)
            player_task->life = player_max_life * 32;
        player_exp = 0;
        se_play(SOUND_HEAL, SOUND_PRIORITY);
    }
    // After a win, a mode outside 0 to 4 leaves the player in the room with no warp. The other
    // exit above has no such test.
    if (won.mode < 0 || won.mode > 4)
        return;
    warp_out(won);
    if (won.mode != 0)
        player_action_start(won.mode - 1);
}

void bossroom_banner_show(int32_t name)
{
    // One banner at a time: it never ends by itself and the exit's warp leaves
    // list 0 alone, so an earlier one would stay behind the new one.
    bossroom_banner_remove();
    task_push_int(-13);
    task_push_int(name);
    bossroom_banner = task_create(BOSSROOM_BANNER_LIST, fx_guardian_banner_create);
    bossroom_banner_serial = bossroom_banner ? bossroom_banner->serial : 0;
}

void bossroom_banner_remove()
{
    if (!bossroom_banner)
        return;
    // The record may have been reused since the banner ended by itself.
    if (bossroom_banner->serial == bossroom_banner_serial)
        task_kill_with_destroy(bossroom_banner);
    bossroom_banner = nullptr;
}

// ---- the controller spawner ----

void bossroom_controller_create(Task* t)
{
    controller_start(t, 0, 1);
}

void bossroom_controller_create_silent(Task* t)
{
    // Starting at -1 makes the silent controller count one update longer than the one with music,
    // which starts at 0.
    controller_start(t, -1, 0);
}

bool bossroom_controller_spawn(Task* t)
{
    const int32_t n = t->ints[0];
    // The old count decides about the music, which therefore starts on the first update, while the
    // delay below compares the new one.
    const int32_t count = t->work[CONTROLLER_WORK_COUNT]++;
    if (count == 0 && t->work[CONTROLLER_WORK_MUSIC] && slot_known(n) && controller_slots[n].track >= 0)
        play_music(controller_slots[n].track, BGM_MODE_PLAY);
    if (t->work[CONTROLLER_WORK_COUNT] < BOSSROOM_SPAWN_DELAY || bossroom_curtain_active)
        return true;
    // A slot that makes no guardian (10 and 11, or one the placement should not
    // name) would leave the player held by the gate's strike in an empty room:
    // it lets go and leaves by the other way at once.
    if (!slot_known(n) || !controller_slots[n].create) {
        if (!slot_known(n))
            std::fprintf(stderr, "world: guardian room slot %d names no guardian\n", int(n));
        guardian_start_free();
        bossroom_exit();
        return false;
    }
    // The slot number is left out this time, so the gate's ints 1 to 31 arrive in the guardian one
    // index lower, at 0 to 30.
    for (int i = GATE_INT_FIRST; i < GATE_INT_END; i++)
        task_push_int(t->ints[i]);
    // The task is made without running its creation function, so that its view, field buffer and
    // list are already set when that function runs.
    Task* g = task_create_unstarted(BOSSROOM_GUARDIAN_LIST, controller_slots[n].create);
    if (g) {
        g->field_buf = field_buffer_index;
        g->view = view_index;
        g->slot_list = screen_list_index;
        g->create_fn(g);
    } else {
        // No task took the pushed ints, so they are cleared here and cannot reach the next task
        // created.
        slot_clear_args();
    }
    bossroom_guardian = g;
    bossroom_guardian_serial = g ? g->serial : 0;
    guardian_active = 1;
    guardian_counter = 0;
    return false;
}

// ---- the tile animator ----

void bossroom_tile_animator_create(Task* t)
{
    flag_words[1] |= BOSSROOM_FW1_ANIMATOR;
    t->work[0] = 0;  // its frame counter
    t->update_fn = bossroom_tile_animator_update;
}

bool bossroom_tile_animator_update(Task* t)
{
    // The exit lowers this flag, and that is how the animator learns to end.
    if ((flag_words[1] & BOSSROOM_FW1_ANIMATOR) == 0)
        return false;
    t->work[0]++;
    room_boss_tile_anim_advance(t->ints[ANIMATOR_INT_SLOT], t->work[0]);
    return true;
}

// ---- the curtain ----

void bossroom_curtain_create(Task* t)
{
    const int32_t c = t->ints[0];
    bossroom_curtain_first = uint8_t(c);
    bossroom_curtain_last = uint8_t(c + 1);
    bossroom_curtain_active = 1;
    // The live count is set before the halves are spawned, because each half lowers it when it is
    // destroyed.
    t->work[CURTAIN_WORK_LIVE] = 2;
    t->update_fn = obj_callback_true;
    t->after_hit_fn = bossroom_curtain_after_hit;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    // The halves start on the two edges of the gate's column. For column 15 they begin at x 300
    // and 320 and move apart.
    spawn_half(t, float(c) * TILE, 0);
    spawn_half(t, float(c) * TILE + TILE, 1);
}

bool bossroom_curtain_after_hit(Task* t)
{
    if (t->work[CURTAIN_WORK_LIVE] > 0)
        return true;
    bossroom_curtain_active = 0;
    // The shared pointer is cleared only if it still names this curtain, so a newer one is not
    // forgotten.
    if (bossroom_curtain_parent == t)
        bossroom_curtain_parent = nullptr;
    return false;
}

void bossroom_curtain_half_create(Task* t)
{
    t->depth = CURTAIN_DEPTH;
    t->z = float(CURTAIN_DEPTH);
    t->queue_draw_fn = drawq_enqueue_self;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    // The left half is drawn one tile further left, so both halves lie outside the opening between
    // them.
    t->floats[HALF_FLOAT_OFFSET] = t->ints[HALF_INT_SIDE] ? 0.0f : -TILE;
    t->update_fn = bossroom_curtain_half_update;
    t->draw_fn = bossroom_curtain_half_draw;
    t->destroy_fn = bossroom_curtain_half_destroy;
}

bool bossroom_curtain_half_update(Task* t)
{
    if (t->ints[HALF_INT_SIDE]) {
        // At 4 pixels an update, a right half starting at 320 reaches the limit of 660 on its 85th
        // update.
        t->x += CURTAIN_STEP;
        if (t->x >= CURTAIN_RIGHT_LIMIT)
            return false;
        // The limit lies beyond the last column: at x 656 the division gives 32, which is held to
        // 31.
        bossroom_curtain_last = uint8_t(std::min(int32_t(t->x / TILE), int32_t(CURTAIN_LAST_COLUMN)));
        return true;
    }
    t->x -= CURTAIN_STEP;
    if (t->x <= CURTAIN_LEFT_LIMIT)
        return false;
    // Left of the screen the column turns negative, for instance -1 at x -36. Without the lower
    // bound the cast to a byte would turn that into 255.
    bossroom_curtain_first = uint8_t(std::max(int32_t(t->x / TILE), 0));
    return true;
}

void bossroom_curtain_half_draw(Task* t)
{
    const float x = t->x + t->floats[HALF_FLOAT_OFFSET], z = t->z, bottom = 480.0f;
    struct Band {
        float left, right;
        uint8_t left_colour[4], right_colour[4];  // alpha, red, green, blue
    };
    // Faint blue at the band's edges, grey toward its middle, white in its core.
    constexpr uint8_t edge[4] = {180, 0, 0, 80}, mid[4] = {180, 180, 180, 180}, core[4] = {180, 180, 180, 255};
    // All the bands are centred on x + 10. The wide pair comes first, the narrower pair over it
    // and the plain core last, so the order of the array is the order of layering.
    const Band bands[5] = {
        {x - 20.0f, x + 10.0f, {edge[0], edge[1], edge[2], edge[3]}, {mid[0], mid[1], mid[2], mid[3]}},
        {x + 10.0f, x + 40.0f, {mid[0], mid[1], mid[2], mid[3]}, {edge[0], edge[1], edge[2], edge[3]}},
        {x - 10.0f, x + 10.0f, {edge[0], edge[1], edge[2], edge[3]}, {mid[0], mid[1], mid[2], mid[3]}},
        {x + 10.0f, x + 30.0f, {mid[0], mid[1], mid[2], mid[3]}, {edge[0], edge[1], edge[2], edge[3]}},
        {x, x + 20.0f, {core[0], core[1], core[2], core[3]}, {core[0], core[1], core[2], core[3]}},
    };
    gx_set_texture_stage_preset(3);
    // The vertex count must match the loops below: 5 bands of 4 corners make 20.
    gx_begin(GX_QUADS, 20);
    for (const Band& b : bands) {
        const float xs[4] = {b.left, b.right, b.right, b.left}, ys[4] = {0.0f, 0.0f, bottom, bottom};
        for (int v = 0; v < 4; v++) {
            // Corners 1 and 2 are the right-hand ones, so the colour blends across the band and
            // stays constant from top to bottom.
            const uint8_t* c = v == 1 || v == 2 ? b.right_colour : b.left_colour;
            gx_vertex_pos(xs[v], ys[v], z);
            gx_vertex_colour(c[0], c[1], c[2], c[3]);
        }
    }
    gx_end();
    gx_set_texture_stage_preset(2);
}

void bossroom_curtain_half_destroy(Task* t)
{
    Task* parent = static_cast<Task*>(t->ptrs[HALF_PTR_PARENT]);
    // The parent may have ended before its halves, so its count is touched only while it is
    // active.
    if (parent && parent->active)
        parent->work[CURTAIN_WORK_LIVE]--;
}

// ---- the item conversion ----

void world_item_use_create(Task* t)
{
    flag_words[1] |= BOSSROOM_FW1_ITEM_USE;
    se_play(SOUND_ITEM_USE, SOUND_PRIORITY);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[0] = 0;  // its updates so far
    t->update_fn = world_item_use_update;
    t->destroy_fn = world_item_use_destroy;
}

bool world_item_use_update(Task* t)
{
    // The first nine updates only count. The tenth takes one refill item away and adds six of the
    // converted one.
    if (++t->work[0] < ITEM_USE_FRAMES)
        return true;
    inv_add(ITEM_REFILL, -1, 1);
    inv_add(ITEM_CONVERTED, 6, 1);
    return false;
}

void world_item_use_destroy(Task*)
{
    // The flag is lowered in the destroy callback and not in the last update, so an earlier end
    // that runs this callback clears it as well.
    flag_words[1] &= ~BOSSROOM_FW1_ITEM_USE;
}
