#include "player/player_passage.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "player/player.h"
#include "player/player_hazard.h"
#include "player/shield.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "player/progress.h"
#include "world/scroll.h"
#include "render/view.h"

namespace {

enum : int {
    PASSAGE_KIND_COUNT = 5,
    PASSAGE_WORK_PORTAL_SERIAL = 1,
    PASSAGE_SOUND_PRIORITY = 15,
    PORTAL_FRAME_TICKS = 4,
    PORTAL_FRAMES = 3,
};
constexpr float PASSAGE_SOUND_PITCH = -125.0f;
constexpr int32_t PORTAL_BLEND = 4;  // source alpha, one: the glow adds to the picture

// The clip window shows one side of a line through the portal.
enum class ClipSide : uint8_t { above, below, left_of, right_of };
enum : int { CLIP_ENTRY, CLIP_SLIDE_IN, CLIP_WARP, CLIP_SLIDE_OUT, CLIP_STAGES };

struct ClipRule {
    ClipSide side;
    float offset;  // the line: the passage's y (above, below) or x (left, right) plus this
};

struct PassageKind {
    float anchor_x, anchor_y;  // the passage's point from the player's
    float portal_x, portal_y;  // the portal's from the player's
    float slide_x, slide_y;    // per frame
    bool portal_slides;
    ClipRule clip[CLIP_STAGES];
    float cell_u, cell_v, cell_w, cell_h;
    float rotation, pivot_x, pivot_y;
};

// The five ways through a door: down (0), left (1), up (2), right (3), and down
// into the floor with the portal standing still (4).
const PassageKind passage_kinds[PASSAGE_KIND_COUNT] = {
    {4, -32, 4, -32, 0, 2.5f, true,
     {{ClipSide::below, 40}, {ClipSide::below, 40}, {ClipSide::above, 40}, {ClipSide::above, 40}},
     928, 0, 32, 80, 90, 16, 40},
    {40, -16, 40, -16, -2.5f, 0, true,
     {{ClipSide::left_of, 16}, {ClipSide::left_of, 16}, {ClipSide::right_of, 16}, {ClipSide::right_of, 16}},
     928, 0, 32, 80, 0, 16, 40},
    {4, 8, 4, 8, 0, -2.5f, true,
     {{ClipSide::above, 40}, {ClipSide::above, 40}, {ClipSide::above, 40}, {ClipSide::below, 40}},
     928, 0, 32, 80, 90, 16, 40},
    {-32, -16, -32, -16, 2.5f, 0, true,
     {{ClipSide::right_of, 16}, {ClipSide::right_of, 16}, {ClipSide::left_of, 16}, {ClipSide::left_of, 16}},
     928, 0, 32, 80, 0, 16, 40},
    {0, 0, -20, -16, 0, 2.5f, false,
     {{ClipSide::below, 40}, {ClipSide::below, 0}, {ClipSide::above, 40}, {ClipSide::above, 0}},
     480, 240, 80, 80, 0, 40, 40},
};

const PassageKind* passage_kind(int32_t kind)
{
    return kind >= 0 && kind < PASSAGE_KIND_COUNT ? &passage_kinds[kind] : nullptr;
}

void passage_set_clip(const PassageKind& k, int stage, float px, float py)
{
    const ClipRule& rule = k.clip[stage];
    float* c = player_state.clip_rect;
    const bool vertical = rule.side == ClipSide::above || rule.side == ClipSide::below;
    const float line = (vertical ? py : px) + rule.offset;
    float rect[4] = {0.0f, 0.0f, 640.0f, 480.0f};
    switch (rule.side) {
    case ClipSide::above: rect[3] = line; break;
    case ClipSide::below: rect[1] = line; rect[3] = 480.0f - line; break;
    case ClipSide::left_of: rect[2] = line; break;
    case ClipSide::right_of: rect[0] = line; rect[2] = 640.0f - line; break;
    }
    for (int i = 0; i < 4; i++)
        c[i] = rect[i];
}

Task* passage_portal(Task* t)
{
    Task* portal = static_cast<Task*>(t->ptrs[PASSAGE_PTR_PORTAL]);
    // The record may have gone to another task (a clear of all tasks).
    if (portal && (!portal->active || portal->serial != uint32_t(t->work[PASSAGE_WORK_PORTAL_SERIAL])))
        return nullptr;
    return portal;
}

// The passage's point and its portal at the player, as the kind places them.
void passage_anchor(Task* t, const PassageKind& k)
{
    const float x = player_task ? player_task->x : 0.0f, y = player_task ? player_task->y : 0.0f;
    t->x = x + k.anchor_x;
    t->y = y + k.anchor_y;
    if (Task* portal = passage_portal(t)) {
        portal->x = x + k.portal_x;
        portal->y = y + k.portal_y;
    }
}

void passage_slide(Task* t, const PassageKind& k)
{
    t->x += k.slide_x;
    t->y += k.slide_y;
    Task* portal = passage_portal(t);
    if (portal && k.portal_slides) {
        portal->x += k.slide_x;
        portal->y += k.slide_y;
    }
}

void passage_play_sound()
{
    se_play_entry(se_entry_for_id(PASSAGE_SOUND), PASSAGE_SOUND, PASSAGE_SOUND_PRIORITY, 1.0f, PASSAGE_SOUND_PITCH,
                  0.5f);
}

void passage_start_fade(Task* t)
{
    fade_start_default();
    t->state = PASSAGE_WAIT_WARP;
}

// Behind the fade: the player goes to the destination and the portal comes along.
void passage_warp(Task* t, const PassageKind& k)
{
    player_release_hold();
    warp_to(uint8_t(t->ints[PASSAGE_INT_FIELD]), uint8_t(t->ints[PASSAGE_INT_ROOM]),
            uint8_t(t->ints[PASSAGE_INT_SCREEN]), float(t->ints[PASSAGE_INT_X]), float(t->ints[PASSAGE_INT_Y]));
    flag_words[3] &= ~PASSAGE_FW3_HOLD;
    t->state = PASSAGE_SLIDE_OUT;
    fade_resume();
    se_play(PASSAGE_SOUND, PASSAGE_SOUND_PRIORITY);
    passage_anchor(t, k);
    t->work[PASSAGE_WORK_COUNTER] = 0;
    passage_set_clip(k, CLIP_WARP, t->x, t->y);
}

}  // namespace

void player_passage_start(int32_t kind, int32_t field, int32_t room, int32_t screen, int32_t x, int32_t y,
                          int32_t extra)
{
    for (int32_t v : {kind, field, room, screen, x, y, extra})
        task_push_int(v);
    task_create(PASSAGE_LIST, player_passage_create);
    passage_play_sound();
}

void player_passage_create(Task* t)
{
    t->update_fn = player_passage_update;
    t->destroy_fn = player_passage_destroy;
    t->state = PASSAGE_SLIDE_IN;
    t->work[PASSAGE_WORK_COUNTER] = 0;
    // The destroy ends what these name: never what the record's last task left.
    t->ptrs[PASSAGE_PTR_PORTAL] = t->ptrs[PASSAGE_PTR_SECOND] = nullptr;
    t->work[PASSAGE_WORK_PORTAL_SERIAL] = 0;
    const PassageKind* k = passage_kind(t->ints[PASSAGE_INT_KIND]);
    // A kind the map data should not hold: no door, the passage ends at once.
    if (!k)
        return;
    flag_words[2] |= PASSAGE_FW2_RUNNING;
    task_push_int(t->ints[PASSAGE_INT_KIND]);
    task_push_int(0);
    if (Task* portal = task_create(t->list, player_passage_portal_create)) {
        t->ptrs[PASSAGE_PTR_PORTAL] = portal;
        t->work[PASSAGE_WORK_PORTAL_SERIAL] = int32_t(portal->serial);
    }
    passage_anchor(t, *k);
    passage_set_clip(*k, CLIP_ENTRY, t->x, t->y);
}

bool player_passage_update(Task* t)
{
    const PassageKind* k = passage_kind(t->ints[PASSAGE_INT_KIND]);
    if (!k)
        return false;
    int32_t& counter = t->work[PASSAGE_WORK_COUNTER];
    switch (t->state) {
    case PASSAGE_SLIDE_IN:
        counter++;
        passage_slide(t, *k);
        passage_set_clip(*k, CLIP_SLIDE_IN, t->x, t->y);
        if (counter >= PASSAGE_SLIDE_FRAMES) {
            // Another fade still runs: wait for it to end before starting ours.
            if (flag_words[0] & FADE_FW0_BUSY)
                t->state = PASSAGE_HOLD;
            else
                passage_start_fade(t);
        }
        return true;
    case PASSAGE_HOLD:
        if (!(flag_words[0] & FADE_FW0_BUSY))
            passage_start_fade(t);
        return true;
    case PASSAGE_WAIT_WARP:
        if (flag_words[0] & FADE_FW0_REACHED)
            passage_warp(t, *k);
        return true;
    case PASSAGE_SLIDE_OUT:
        counter++;
        passage_slide(t, *k);
        passage_set_clip(*k, CLIP_SLIDE_OUT, t->x, t->y);
        return counter < PASSAGE_SLIDE_FRAMES;
    default:
        return true;
    }
}

void player_passage_destroy(Task* t)
{
    if (Task* portal = passage_portal(t))
        task_kill_with_destroy(portal);
    if (Task* second = static_cast<Task*>(t->ptrs[PASSAGE_PTR_SECOND]))
        task_kill_with_destroy(second);
    t->ptrs[PASSAGE_PTR_PORTAL] = t->ptrs[PASSAGE_PTR_SECOND] = nullptr;
    flag_words[2] &= ~PASSAGE_FW2_RUNNING;
    // The shield was up when the gimmick took the player over: raise it again.
    if (mode_flag_latch) {
        item_use_start();
        mode_flag_latch = 0;
    }
}

// ---- the portal ----

void player_passage_portal_create(Task* t)
{
    const PassageKind* k = passage_kind(t->ints[PORTAL_INT_KIND]);
    t->update_fn = player_passage_portal_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = player_passage_portal_draw;
    t->work[PORTAL_WORK_FRAME] = t->work[PORTAL_WORK_TICKS] = 0;
    t->depth = object_depth_base + PORTAL_DEPTH_OFFSET;
    t->z = float(t->depth);
    sprite_init_on_system_texture4(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    if (k)
        sprite_set_uv_rect(&t->sprite, k->cell_u, k->cell_v, k->cell_w, k->cell_h);
}

bool player_passage_portal_update(Task* t)
{
    if (++t->work[PORTAL_WORK_TICKS] >= PORTAL_FRAME_TICKS) {
        t->work[PORTAL_WORK_TICKS] = 0;
        t->work[PORTAL_WORK_FRAME] = (t->work[PORTAL_WORK_FRAME] + 1) % PORTAL_FRAMES;
    }
    return true;
}

void player_passage_portal_draw(Task* t)
{
    const PassageKind* k = passage_kind(t->ints[PORTAL_INT_KIND]);
    // No system picture (it failed to load): no glow, and no empty quad either.
    if (!k || !t->sprite.valid)
        return;
    sprite_set_uv_keep_size(&t->sprite, k->cell_u + k->cell_w * float(t->work[PORTAL_WORK_FRAME]), k->cell_v,
                            k->cell_w, k->cell_h);
    math_set_rotation_about(k->rotation, t->x + k->pivot_x, t->y + k->pivot_y);
    gx_set_blend_preset(PORTAL_BLEND);
    sprite_bind_texture(&t->sprite);
    gx_set_texture_stage_preset(2);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&t->sprite, t->x, t->y, t->z, 255, 0);
    gx_end();
    gx_set_blend_preset(2);
}
