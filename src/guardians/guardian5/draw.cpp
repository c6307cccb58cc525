// Guardian 5's drawing: the silhouettes far off, the opening's long exhaust
// flames, the two vehicles and the rider (the hit flash and the finale's glow live
// in the corner colours), the launch flashes and the swivelling jets.
#include "guardians/guardian5/guardian5.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/room.h"

namespace {

// Draws the whole guardian from its state: two silhouettes while far off or left behind, otherwise
// the vehicles, the rider and the flames that the state calls for. The pieces share the body's one
// sprite, so its size, texture rectangle and corner colours change as drawing goes on. The main
// function therefore saves the colours first and puts them back at the end, because the hit flash
// is kept in them between frames. Blend and texture stage presets are also shared, and each switch
// to the subtracting stage is followed by a return to the adding one.
constexpr float DEG = 3.14159265358979f / 180.0f;

enum : int32_t {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    MOVING_PART = 3,
    MOVING_STEP = 10,  // texels per step of the five-step counter
};

// The offset and width leave a gap behind the part: the flame runs from 280 to 48 pixels left of
// it.
constexpr float FLAME_W = 232.0f, FLAME_H = 36.0f, FLAME_X = -280.0f;

struct Screen {
    float x, y;
};

GuardianPartPose part_of(const Task* b, int ptr, int id)
{
    return guardian_part_pose(guardian5_model(b, ptr), id);
}

void opening_flames(Task* b, Screen s)
{
    gx_set_blend_preset(BLEND_ADD);
    const int cell = b->work[GUARDIAN5_WORK_STEP] == 0 ? GUARDIAN5_CELL_FLAME : GUARDIAN5_CELL_FLAME_FLICKER;
    // A negative counter is held at 0, since the cast to a byte would otherwise make it opaque or
    // nearly so.
    const uint8_t alpha = uint8_t(b->work[GUARDIAN5_WORK_FLAME_ALPHA] < 0 ? 0 : b->work[GUARDIAN5_WORK_FLAME_ALPHA]);
    const GuardianPartPose upper = part_of(b, GUARDIAN5_PTR_FIRST, GUARDIAN5_PART_FLAME_UPPER);
    const GuardianPartPose lower = part_of(b, GUARDIAN5_PTR_FIRST, GUARDIAN5_PART_FLAME_LOWER);
    guardian5_cell_quad(b, cell, s.x + upper.x + FLAME_X, s.y + upper.y - 13.0f, FLAME_W, FLAME_H, alpha);
    guardian5_cell_quad(b, cell, s.x + lower.x + FLAME_X, s.y + lower.y - 23.0f, FLAME_W, FLAME_H, alpha);
}

// A rider flame: `k` px from the part along its angle turned by `turn` (kept in
// 0..360), the cell by the frame word.
void rider_flame(Task* b, Screen s, int part, float k, float turn, const int (&cells)[4])
{
    const GuardianPartPose p = part_of(b, GUARDIAN5_PTR_RIDER, part);
    // One correction is enough as long as the part's own angle is within 0 to 360: 30 turned by
    // -140 gives -110, which becomes 250.
    float a = p.angle + turn;
    if (a < 0.0f)
        a += 360.0f;
    else if (a >= 360.0f)
        a -= 360.0f;
    const float fx = s.x + p.x + k * std::cos(a * DEG), fy = s.y + p.y + k * std::sin(a * DEG);
    // Sequence values past 3 stay on the last cell. The zero width keeps the cell's own size.
    guardian5_cell_quad(b, cells[b->anim_seq < 3 ? b->anim_seq : 3], fx - 19.0f, fy - 42.0f, 0.0f, 0.0f, 255);
}

void rider_on_wreck(Task* b, Screen s, const uint8_t (&rgb)[3])
{
    // The same four steps are shifted in each row, so the flames don't flicker together: at step 0
    // they show cells 97, 96 and 98.
    static constexpr int back[4] = {97, 96, 97, 98}, arm[4] = {96, 97, 98, 97}, leg[4] = {98, 97, 96, 97};
    gx_set_blend_preset(BLEND_ADD);
    // Black corners keep the rider's flash and glow colour out of the flames. The back flame is
    // drawn before the rider and the other two after, which layers them around the body.
    sprite_set_colours(&b->sprite, 0, 0, 0, 255);
    rider_flame(b, s, 2, 15.0f, 180.0f, back);
    gx_set_blend_preset(BLEND_ALPHA);
    sprite_set_colours(&b->sprite, rgb[0], rgb[1], rgb[2], 255);
    anim_draw_scaled(b, guardian5_model(b, GUARDIAN5_PTR_RIDER), 0.0f, 0.0f, 0.0f, 0.0f);
    gx_set_blend_preset(BLEND_ADD);
    sprite_set_colours(&b->sprite, 0, 0, 0, 255);
    rider_flame(b, s, 4, 15.0f, -140.0f, arm);
    rider_flame(b, s, 7, 20.0f, -205.0f, leg);
    gx_set_blend_preset(BLEND_ALPHA);
}

void jet(Task* b, Screen s, int part, int intensity, int frame, bool flame)
{
    const int32_t alpha = b->work[intensity];
    // Drawing starts at any positive intensity, so a faint jet is visible before it is strong
    // enough to get a hit box.
    if (alpha <= 0)
        return;
    const GuardianPartPose p = part_of(b, GUARDIAN5_PTR_FIRST, part);
    const float dir = guardian5_jet_direction(p.angle);
    const float px = s.x + p.x + 35.0f * std::cos(dir * DEG), py = s.y + p.y + 35.0f * std::sin(dir * DEG);
    const int32_t f = b->work[frame];
    // Intensity may run above 255; it is capped because 300 would wrap to 44 as a byte.
    const uint8_t a = uint8_t(alpha > 255 ? 255 : alpha);
    if (flame) {
        const int cell = f >= 1 ? GUARDIAN5_CELL_FLAME_FLICKER : GUARDIAN5_CELL_FLAME;
        const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
        // The cell is read here for its size, so it has to be checked before the quad helper makes
        // its own test.
        if (!set || cell >= set->cell_count)
            return;
        const AnimCell* c = &set->cells[cell];
        // The flame is drawn at one and a half times the cell's length, then turned about the
        // jet's point so that it swings with the part.
        guardian5_cell_quad(b, cell, px - 18.0f, py - 6.0f, (c->width - 0.4f) * 1.5f, c->height - 0.4f, a, 0, true, dir, px, py);
        return;
    }
    static constexpr int cells[4] = {GUARDIAN5_CELL_JET_FIRST, GUARDIAN5_CELL_JET_SECOND, GUARDIAN5_CELL_JET_THIRD,
                                     GUARDIAN5_CELL_JET_FOURTH};
    const int i = f < 0 ? 0 : f > 3 ? 3 : f;
    // The change of size at frame 2 matches the one used for the jet's hit box.
    const bool big = i >= 2;
    guardian5_cell_quad(b, cells[i], px + (big ? -22.0f : -12.0f), py + (big ? -12.0f : -6.0f), 0.0f, 0.0f, a, 0, true, dir,
              px, py);
}

void flashes_and_jets(Task* b, Screen s)
{
    bool any = b->work[GUARDIAN5_WORK_JET1] > 0 || b->work[GUARDIAN5_WORK_JET2] > 0;
    for (int slot : guardian5_flash_slot)
        any = any || b->work[slot] > 0;
    // Leaves early so that the blend preset isn't touched when nothing is lit.
    if (!any)
        return;
    gx_set_blend_preset(BLEND_ADD);
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    for (int i = 0; i < GUARDIAN5_LAUNCHERS; i++) {
        const int32_t flash = b->work[guardian5_flash_slot[i]];
        if (flash <= 0 || !set || GUARDIAN5_CELL_LAUNCH >= set->cell_count)
            continue;
        const AnimCell* c = &set->cells[GUARDIAN5_CELL_LAUNCH];
        // Launcher parts have consecutive ids, in the same order as the flash slots.
        const GuardianPartPose p = part_of(b, GUARDIAN5_PTR_FIRST, GUARDIAN5_PART_LAUNCHER_FIRST + i);
        // Half the cell's size is taken off to centre the flash on the launcher: a cell 40 wide
        // starts 20 to the left.
        guardian5_cell_quad(b, GUARDIAN5_CELL_LAUNCH, s.x + p.x - c->width / 2.0f, s.y + p.y - c->height / 2.0f, 0.0f, 0.0f,
                  uint8_t(flash > 255 ? 255 : flash));
    }
    jet(b, s, GUARDIAN5_PART_JET1, GUARDIAN5_WORK_JET1, GUARDIAN5_WORK_JET1_FRAME, false);
    // The second jet becomes the long flame during the ram, under the same condition as its hit
    // box.
    jet(b, s, GUARDIAN5_PART_JET2, GUARDIAN5_WORK_JET2, GUARDIAN5_WORK_JET2_FRAME, b->state == GUARDIAN5_RAM);
}

}  // namespace

// One cell of the first vehicle's set as a quad of w x h at (x, y) (a w of 0 keeps
// the cell's size); turned by `angle` about (px, py) when `turned`.
void guardian5_cell_quad(Task* b, int cell, float x, float y, float w, float h, uint8_t alpha, uint16_t orient,
                         bool turned, float angle, float px, float py)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    if (!set || cell < 0 || cell >= set->cell_count || b->sprite.valid == 0)
        return;
    const AnimCell* c = &set->cells[cell];
    sprite_set_uv_rect(&b->sprite, c->x, c->y, c->width, c->height);
    // The height is used only along with a positive width, so a caller that sets one must set
    // both. This has to follow the rectangle call, which sets the cell's size.
    if (w > 0.0f) {
        b->sprite.width = w;
        b->sprite.height = h;
    }
    sprite_bind_texture(&b->sprite);
    gx_begin(GX_QUADS, 4);
    if (turned) {
        // The turn is set before the quad is sent, because the rotated draw uses it.
        math_set_rotation_about(angle, px, py);
        anim_draw_quad_snapped_rotated(&b->sprite, x, y, b->z, alpha, orient);
    } else {
        anim_draw_quad_snapped(&b->sprite, x, y, b->z, alpha, orient);
    }
    gx_end();
}

void guardian5_draw(Task* b)
{
    gx_set_blend_preset(BLEND_ALPHA);
    // Copied by value, as the helpers below overwrite the sprite's corner colours.
    const uint8_t rgb[3] = {b->sprite.corner_colours[0][0], b->sprite.corner_colours[0][1],
                            b->sprite.corner_colours[0][2]};
    float vx, vy;
    room_get_scroll(b->view, &vx, &vy);
    const Screen s{b->x - vx, b->y - vy};
    const int32_t state = b->state;
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    // Far off, just the two vehicles are drawn, without rider, jets or flashes.
    if (state == GUARDIAN5_FAR_OFF || state == GUARDIAN5_LEFT_BEHIND) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        anim_draw_scaled(b, first, 0.0f, 0.0f, 0.0f, 0.0f);
        anim_draw_scaled(b, guardian5_model(b, GUARDIAN5_PTR_SECOND), 0.0f, 0.0f, 0.0f, 0.0f);
        gx_set_texture_factor(0);
        // The stage goes back to adding before the early return, so that later drawing doesn't
        // inherit the silhouette setting.
        gx_set_texture_stage_preset(STAGE_ADD);
        sprite_set_colours(&b->sprite, rgb[0], rgb[1], rgb[2], 255);
        return;
    }
    if (state >= GUARDIAN5_FLY_IN) {
        anim_draw_parts(b, first, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        opening_flames(b, s);
    } else if (state >= GUARDIAN5_CHOOSE && state <= GUARDIAN5_WRECK_BOUNCES) {
        const bool glowing = state >= GUARDIAN5_FALLING;
        if (glowing)
            gx_set_texture_stage_preset(STAGE_SUBTRACT);
        anim_draw_scaled(b, first, 0.0f, 0.0f, 0.0f, 0.0f);
        if (glowing)
            gx_set_texture_stage_preset(STAGE_ADD);
        // From the struck-down state on, the rider is drawn with flames; up to the finale it is
        // drawn plainly. States between the two show no rider.
        if (state >= GUARDIAN5_STRUCK_DOWN)
            rider_on_wreck(b, s, rgb);
        else if (state <= GUARDIAN5_FINALE)
            anim_draw_scaled(b, guardian5_model(b, GUARDIAN5_PTR_RIDER), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    gx_set_blend_preset(BLEND_ALPHA);
    const bool glowing = state >= GUARDIAN5_FALLING;
    if (glowing) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        // Needed because drawing the rider on the wreck leaves the corners black, which would lose
        // the glow on the second vehicle.
        sprite_set_colours(&b->sprite, rgb[0], rgb[1], rgb[2], 255);
    }
    // One part is shifted by 10 texels per step, so step 3 moves its texture by 30 while the rest
    // of the vehicle stays as it is.
    anim_draw_scaled_shifting_one(b, guardian5_model(b, GUARDIAN5_PTR_SECOND), MOVING_PART,
                                  float(MOVING_STEP * b->ints[GUARDIAN5_INT_ANIM_STEP]), 0.0f);
    if (glowing)
        gx_set_texture_stage_preset(STAGE_ADD);
    flashes_and_jets(b, s);
    // The hit callback goes on fading the flash from these colours, so they must leave here as
    // they came in.
    sprite_set_colours(&b->sprite, rgb[0], rgb[1], rgb[2], 255);
}
