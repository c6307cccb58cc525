/*
 * Chooses which animation sequence and key the player's body, hands and weapon show, and draws
 * them. player_set_pose_frame turns the pose and the current state into sequences on the shared
 * instances in player_state and stores the matching draw routine in the task; that routine later
 * walks the same instances and emits their parts. The weapon instance doubles as the carried
 * attachment and its glow, so the order of setting and drawing it matters. A separate update plays
 * a scripted body sequence from its own counters in the task's work slots.
 */
#include "player/player_pose.h"

#include "core/maths.h"
#include "core/task.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/solid.h"

namespace {

PlayerState& ps = player_state;

enum : int32_t {
    ITEM_FAST_SWING = 49,
    ITEM_COSTUME = 74,
};

enum : int32_t {
    BLEND_NORMAL = 2,
    BLEND_ADD = 4,
    STAGE_NORMAL = 2,
    STAGE_SUBTRACT = 4,  // the vertex colour is taken off the texture: the hurt tint
};

// Added to the texture row of body and hand cells while the costume item is owned, so one set of
// animation cells serves both looks.
constexpr float COSTUME_ROWS = 360.0f;
// Shifts both hands in player_draw when the player does not face right; body and weapon stay where
// they are.
constexpr float HAND_SHIFT_LEFT = -4.0f;
constexpr uint32_t FW2_EVENT_STILL = 0x100000;
constexpr uint32_t FW0_EVENT_RESTART = 0x80000;
constexpr uint32_t FW1_EVENT_HOLD = 0x400000;
constexpr uint32_t FW0_EVENT_LOOP = 0x400000;
constexpr uint32_t FW0_EVENT_SLOW = 0x800000;

bool swinging()
{
    return ps.attack_kind != 0;
}

bool right()
{
    return ps.facing == PLAYER_RIGHT;
}

// "left / right" pairs of sequence numbers.
uint16_t lr(uint16_t left, uint16_t right_seq)
{
    // The left number comes first. held_sequence takes its pair the other way round, so check the
    // order when moving numbers between the two.
    return right() ? right_seq : left;
}

void show(AnimInstance* instance, uint16_t sequence, uint16_t key)
{
    anim_set_sequence(sequence, instance, key);
}

void hands(uint16_t sequence, uint16_t key)
{
    show(ps.anim_hand_back, sequence, key);
    show(ps.anim_hand_front, sequence, key);
}

// The weapon group of an attack kind: 0 blades (1..3), 1 kind 4, 2 kinds 5 and 8,
// 3 kind 6, 4 kind 7; -1 without a swing.
int weapon_group(int32_t kind)
{
    // Kinds 1 to 3 share one row of sequences and differ only by the texture rows weapon_rows
    // adds. Callers must handle -1 before they index a table with the result.
    switch (kind) {
    case 1: case 2: case 3: return 0;
    case 4: return 1;
    case 5: case 8: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return -1;
    }
}

// The slope under a swing on a slope leans the body one way or the other.
uint16_t slope_swing_key(Task* p)
{
    // Samples the cell 19 right of and 48 below the player's position. The two groups are mirror
    // images: cell 0x81 gives key 0 facing right and key 1 facing left, while 0x82 gives the
    // reverse. Any other cell gives key 0.
    switch (coll_cell_at(p->x + 19.0f, p->y + 48.0f)) {
    case 0x81: case 0x83: case 0x84: case 0x87: case 0x88: case 0xA1: return right() ? 0 : 1;
    case 0x82: case 0x85: case 0x86: case 0xA3: case 0xAA: case 0xAB: return right() ? 1 : 0;
    default: return 0;
    }
}

// The pose's own rows; false for the ints[26] rows and for poses that take no
// item pose afterwards.
bool apply_pose(Task* p, uint16_t pose, uint16_t key)
{
    // A nonzero ints[26] replaces poses 0 and 1 with a four-key body sequence, its key being the
    // value modulo 4, so 5 shows key 1. Returning false there keeps the item pose off.
    const bool locked = p->ints[26] != 0;
    switch (pose) {
    case 0:
        if (locked) {
            show(ps.anim_body, lr(69, 70), uint16_t(p->ints[26] % 4));
            p->draw_fn = player_draw_body;
            return false;
        }
        // Keys from 7 on continue in a second sequence that starts again at 0, so key 9 shows its
        // key 2. That sequence is drawn without separate hands.
        if (key >= 7) {
            show(ps.anim_body, lr(5, 4), uint16_t(key - 7));
            p->draw_fn = player_draw_body;
            return true;
        }
        show(ps.anim_body, lr(0, 1), key);
        show(ps.anim_hand_back, lr(0, 1), key);
        show(ps.anim_hand_front, p->work[0] ? lr(37, 38) : lr(0, 1), key);
        p->draw_fn = player_draw;
        return true;
    case 1:
        if (locked) {
            show(ps.anim_body, lr(69, 70), uint16_t(p->ints[26] % 4));
            p->draw_fn = player_draw_body;
            return false;
        }
        show(ps.anim_body, lr(2, 3), 0);
        hands(lr(2, 3), 0);
        p->draw_fn = player_draw;
        return true;
    case 2:
        show(ps.anim_body, lr(59, 60), key);
        p->draw_fn = player_draw_body;
        return false;
    case 3:
        // The order of these tests is the priority: a swing beats ints[15], which beats ints[10],
        // and the plain pose comes last.
        if (swinging()) {
            show(ps.anim_body, lr(6, 7), key);
            // Hands and weapon follow the swing's own frame in ints[24], while the body keeps
            // following the pose key, so the two can run at different speeds.
            player_set_swing_pose(uint16_t(p->ints[24]), p);
            // On keys 6, 7 and from 10 up only the body is drawn; the hand and weapon sequences
            // just set stay hidden until the key changes.
            p->draw_fn = (key <= 5 || key == 8 || key == 9) ? player_draw : player_draw_body;
        } else if (p->ints[15] != 0) {
            // Moves to the next of four body keys on every eighth call, so a full round takes 32
            // calls. The pose key plays no part here.
            if (++p->ints[17] > 7) {
                p->ints[17] = 0;
                p->ints[16] = (p->ints[16] + 1) % 4;
            }
            show(ps.anim_body, p->ints[15] == 1 ? lr(43, 44) : lr(45, 46), uint16_t(p->ints[16]));
            p->draw_fn = player_draw_body;
        } else if (p->ints[10] != 0 && key < 4) {
            show(ps.anim_body, lr(41, 42), key <= 2 ? 0 : 1);
            p->draw_fn = player_draw_body;
        } else if (key <= 5 || key == 9) {
            show(ps.anim_body, lr(6, 7), key);
            // The hand sequence has no use for the gap in the body keys: body key 9 goes with hand
            // key 4.
            hands(lr(4, 5), key == 9 ? 4 : key);
            p->draw_fn = player_draw;
        } else {
            show(ps.anim_body, lr(6, 7), key);
            p->draw_fn = player_draw_body;
        }
        return true;
    case 4:
        show(ps.anim_body, 8, key);
        p->draw_fn = player_draw_body;
        return false;
    case 5: {
        // Indexed by ints[20] being nonzero, then weapon group, then left or right. Kind 6 with
        // ints[20] zero is group 3, so facing right it shows sequence 16. Without a swing row 0 is
        // used, which keeps the index in range.
        static constexpr uint16_t swing_body[2][5][2] = {
            {{9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}},
            {{19, 20}, {21, 22}, {23, 24}, {25, 26}, {27, 28}},
        };
        const int g = weapon_group(ps.attack_kind);
        const uint16_t* seq = swing_body[p->ints[20] != 0 ? 1 : 0][g < 0 ? 0 : g];
        show(ps.anim_body, lr(seq[0], seq[1]), key);
        player_set_swing_pose(key, p);
        p->draw_fn = player_draw;
        return false;
    }
    case 6:
        // The same hit_kind bit selects the special tint in apply_tint, so body and colour change
        // together.
        show(ps.anim_body, (p->hit_kind & 0x8) ? lr(71, 72) : lr(49, 50), key);
        p->draw_fn = player_draw_body;
        return false;
    case 7:
        if (swinging()) {
            show(ps.anim_body, lr(29, 30), 0);
            // Must come before the hand calls below: it sets both hands for the swing, and one of
            // them is then put back to this pose's own sequence, the back hand facing right and
            // the front hand facing left.
            player_set_swing_pose(uint16_t(p->ints[24]), p);
            if (right())
                show(ps.anim_hand_back, 27, 0);
            else
                show(ps.anim_hand_front, 26, 0);
        } else {
            show(ps.anim_body, lr(29, 30), key);
            hands(lr(26, 27), key);
        }
        p->draw_fn = player_draw;
        return true;
    case 8:
        show(ps.anim_body, lr(31, 32), key);
        show(ps.anim_hand_back, lr(32, 33), key);
        show(ps.anim_hand_front, lr(35, 36), key);
        p->draw_fn = player_draw;
        return true;
    case 9:
        // Holds key 6 of the body sequence that pose 8 plays.
        show(ps.anim_body, lr(31, 32), 6);
        p->draw_fn = player_draw_body;
        return false;
    case 10:
    case 11:
        show(ps.anim_body, pose == 10 ? lr(33, 34) : lr(35, 36), key);
        hands(lr(0, 1), key);
        p->draw_fn = player_draw;
        return true;
    case 12:
        if (swinging()) {
            // The body key comes from the slope, so the pose key is free to run the hands and
            // weapon through the swing. player_swing_offsets relies on the same split.
            show(ps.anim_body, lr(37, 38), slope_swing_key(p));
            player_set_swing_pose(key, p);
        } else {
            show(ps.anim_body, lr(37, 38), key);
            hands(lr(2, 3), 0);
        }
        p->draw_fn = player_draw;
        return true;
    case 13:
        show(ps.anim_body, lr(47, 48), 0);
        p->draw_fn = player_draw_body;
        return false;
    case 14:
        show(ps.anim_body, 51, 0);
        p->draw_fn = player_draw_body;
        return false;
    case 15: case 16: case 17: case 18: case 20: {
        // Indexed by pose minus 15. The zero row only fills the place of pose 19, which has no
        // case here; pose 20 lands on index 5 and shows 43 or 44.
        static constexpr uint16_t special[6][2] = {{61, 62}, {63, 64}, {65, 66}, {67, 68}, {0, 0}, {43, 44}};
        const uint16_t* seq = special[pose - 15];
        show(ps.anim_body, lr(seq[0], seq[1]), key);
        p->draw_fn = player_draw_body;
        return false;
    }
    default:  // 19 and unknown poses keep what was shown
        return false;
    }
}

// ---- drawing ----

bool costume()
{
    return inv_count(ITEM_COSTUME) > 0;
}

bool clipped()
{
    // The passage keeps this bit set for its whole run and moves the clip rectangle as it slides.
    return (flag_words[2] & FW2_DOOR_PASSAGE) != 0;
}

// A door passage shows the player through its opening only.
void clip_batch()
{
    if (clipped())
        gx_set_clip_rect(ps.clip_rect[0], ps.clip_rect[1], ps.clip_rect[2], ps.clip_rect[3]);
}

void end_clip()
{
    if (clipped())
        gx_reset_clip_rect();
}

// The blink flips each third draw while invulnerable; the tint is taken off the
// texture, so black leaves the cells as they are.
void apply_tint(Task* p)
{
    if (ps.invuln != 0 && p->ints[6] % 3 == 0)
        p->ints[4] ^= 1;
    uint8_t r = 0, g = 0, b = 0;
    // The blink state still flips above when the fixed cell is shown, but the colour stays black
    // then.
    if (ps.invuln != 0 && p->ints[4] == 1 && !(flag_words[0] & FW0_FIXED_CELL)) {
        const uint16_t* tint = (p->hit_kind & 0x8) ? ps.tint_special : ps.tint_normal;
        // The tint tables hold blue, green, red, whereas sprite_set_colours takes red first.
        b = uint8_t(tint[0]);
        g = uint8_t(tint[1]);
        r = uint8_t(tint[2]);
    }
    sprite_set_colours(&p->sprite, r, g, b, 255);
}

// Parts of one batch, counted first so the primitive is opened at its size.
struct PartBatch {
    // The same layer function runs twice, first with this true to add up parts and then false to
    // emit them. Its conditions must not change between the passes, or the primitive would be
    // opened at the wrong size.
    bool counting;
    uint32_t parts;
};

// Every part the instance's current key shows.
template <typename Fn>
void each_part(AnimInstance* instance, Fn fn)
{
    // An instance that is absent or has nothing to show simply yields no parts, so callers need no
    // checks of their own.
    if (!instance || !instance->set || instance->set->sequence_count == 0)
        return;
    const AnimSequence& seq = instance->set->sequences[instance->sequence];
    if (seq.key_count == 0)
        return;
    // A key past the end of the sequence falls back to key 0 instead of reading beyond the array.
    const AnimKey& key = seq.keys[instance->key < seq.key_count ? instance->key : 0];
    for (uint16_t i = 0; i < key.part_count; i++) {
        const AnimPartState& part = instance->parts[i];
        // Parts without a pose or cell are skipped here for counting and emitting alike, which
        // keeps the two numbers equal.
        if (part.pose && part.pose->cell)
            fn(part);
    }
}

uint32_t live_parts(AnimInstance* instance)
{
    uint32_t n = 0;
    each_part(instance, [&](const AnimPartState&) { n++; });
    return n;
}

uint16_t part_orient(Task* p, const AnimPartState& part)
{
    // Also leaves the result in the task, so p->orient afterwards holds the orientation of the
    // last part handled.
    p->orient = (part.pose->flags & ANIM_POSE_MIRRORED) ? SPRITE_MIRROR : 0;
    return p->orient;
}

// A hand or body part: rotated about its top-left corner before the offsets.
void emit_figure_part(Task* p, const AnimPartState& part, float ox, float oy, float shift_v)
{
    const AnimCell* cell = part.pose->cell;
    // Part positions are cell centres and the quad wants its corner: with the task at x 100, part
    // x 0 and a cell 32 wide, left is 84.
    const float left = p->x + part.x - cell->width / 2.0f;
    const float top = p->y + part.y - cell->height / 2.0f;
    sprite_set_uv_rect(&p->sprite, cell->x, cell->y + shift_v, cell->width, cell->height);
    const uint16_t orient = part_orient(p, part);
    math_set_rotation_about(part.angle, left, top);
    sprite_emit_quad_transformed(&p->sprite, left + ox, top + oy, p->z, 255, orient);
}

// A weapon part: 40 pixels further left (2 when mirrored) and 32 up, rotated about
// its own centre.
void emit_weapon_part(Task* p, const AnimPartState& part, float base_x, float base_y, float ox, float oy,
                      float shift_v, bool rotate)
{
    const AnimCell* cell = part.pose->cell;
    const bool flip = (part.pose->flags & ANIM_POSE_MIRRORED) != 0;
    // With base x 100, part x 0, no offset and a cell 40 wide, left is 40, or 78 when mirrored.
    // Unlike figure parts, the offset is included before the rotation centre is worked out, so the
    // pivot moves with the weapon.
    const float left = base_x + part.x - cell->width / 2.0f - (flip ? 2.0f : 40.0f) + ox;
    const float top = base_y + part.y - cell->height / 2.0f - 32.0f + oy;
    sprite_set_uv_rect(&p->sprite, cell->x, cell->y + shift_v, cell->width, cell->height);
    const uint16_t orient = part_orient(p, part);
    if (rotate) {
        math_set_rotation_about(part.angle, left + cell->width / 2.0f, top + cell->height / 2.0f);
        sprite_emit_quad_transformed(&p->sprite, left, top, p->z, 255, orient);
    } else {
        sprite_emit_quad(&p->sprite, left, top, p->z, 255, orient);
    }
}

float weapon_rows()
{
    // Kinds 1 to 3 play the same sequences; reading the cells 28 or 56 rows lower gives kinds 2
    // and 3 their own picture. The shift is 0 for everything else, including the held attachment.
    return ps.attack_kind == 2 ? 28.0f : ps.attack_kind == 3 ? 56.0f : 0.0f;
}

void batch_figure(PartBatch& b, Task* p, AnimInstance* instance, float ox, float oy)
{
    if (b.counting) {
        b.parts += live_parts(instance);
        return;
    }
    const float shift = costume() ? COSTUME_ROWS : 0.0f;
    each_part(instance, [&](const AnimPartState& part) { emit_figure_part(p, part, ox, oy, shift); });
}

void batch_weapon(PartBatch& b, Task* p, float ox, float oy)
{
    if (b.counting) {
        b.parts += live_parts(ps.anim_weapon);
        return;
    }
    const float shift = weapon_rows();
    // Draws whatever sequence the weapon instance holds at this moment, be it a swing, the
    // attachment or the glow.
    each_part(ps.anim_weapon,
              [&](const AnimPartState& part) { emit_weapon_part(p, part, p->x, p->y, ox, oy, shift, true); });
}

// Held attachment and glow: the weapon instance set to their sequences.
void held_sequence(uint8_t facing, uint16_t right_seq, uint16_t left_seq, uint16_t key)
{
    // Overwrites the shared weapon instance, so it has to be called just before the batch that
    // should show it.
    anim_set_sequence(facing == PLAYER_RIGHT ? right_seq : left_seq, ps.anim_weapon, key);
}

uint16_t held_key(Task* p)
{
    // Uses the same threshold as player_set_item_pose, so the hand and the thing it holds change
    // key on the same frame.
    return p->ints[30] <= 2 ? 1 : 0;
}

// Counts, opens one quad primitive, emits. Nothing opens an empty batch.
template <typename Fn>
void run_batch(Task* p, Fn layers)
{
    // The counting pass comes first because gx_begin needs the vertex total: three parts open it
    // with 12. Texture, blend and colour must already be set by the caller, and the clip window
    // set here stays on until end_clip.
    PartBatch b{true, 0};
    layers(b);
    if (b.parts == 0 || !p->sprite.valid)
        return;
    clip_batch();
    gx_begin(GX_QUADS, 4 * b.parts);
    b.counting = false;
    layers(b);
    gx_end();
}

void draw_prompt(Task* p)
{
    if (ps.prompt_shown)
        player_draw_button_prompt(p);
}

// The hand that bobs while a held light is carried: y - 2 on keys 1 and 4, y - 4
// on keys 2 and 5.
float bob(Task* p)
{
    // A swing brings its own recoil, so bob and recoil are never added together.
    if (swinging() || !(flag_words[1] & FW1_HELD_LIGHT))
        return 0.0f;
    if (p->anim_seq != POSE_WALK && p->anim_seq != POSE_SLOPE_UP && p->anim_seq != POSE_SLOPE_DOWN)
        return 0.0f;
    switch (ps.pose_key) {
    case 1: case 4: return -2.0f;
    case 2: case 5: return -4.0f;
    default: return 0.0f;
    }
}

bool recoil_for(int32_t kind, int32_t f, PlayerOffset* o)
{
    // Frame ranges are inclusive. Kind 1 gives {2, -2} on frame 7, {2, -4} on frame 8 and nothing
    // from frame 18 on. On false the output is left untouched, so the caller's zero offset stands.
    switch (kind) {
    case 1: case 2: case 3:
        if ((f >= 6 && f <= 7) || (f >= 14 && f <= 15)) *o = {2, -2};
        else if (f >= 8 && f <= 13) *o = {2, -4};
        else if (f >= 16 && f <= 17) *o = {0, -2};
        else return false;
        return true;
    case 4:
        if (f >= 0 && f <= 5) { *o = {2, -4}; return true; }
        return false;
    case 5: case 8:
        if (f >= 1 && f <= 11) { *o = {2, -4}; return true; }
        return false;
    case 6:
        if ((f >= 2 && f <= 7) || (f >= 10 && f <= 13)) *o = {-2, 2};
        else if ((f >= 8 && f <= 9) || (f >= 14 && f <= 19)) *o = {2, 2};
        else if (f >= 20 && f <= 29) *o = {2, 0};
        else return false;
        return true;
    case 7:
        if ((f >= 0 && f <= 1) || (f >= 6 && f <= 23)) *o = {2, -2};
        else if (f >= 2 && f <= 5) *o = {2, -4};
        else return false;
        return true;
    default:
        return false;
    }
}

}  // namespace

void player_set_pose_frame(Task* p, uint16_t key)
{
    // Three levels of priority: the fixed cell hides everything, an item action replaces the poses
    // it has a sequence for, and only then do the pose's own rows apply.
    const uint16_t pose = p->anim_seq;
    if (flag_words[0] & FW0_FIXED_CELL) {
        show(ps.anim_body, 54, 0);
        p->draw_fn = player_draw_fixed_cell;
        return;
    }
    if (flag_words[3] & FW3_ITEM_ACTION) {
        // Poses without an item action sequence leave this at -1 and fall through to their normal
        // rows. The stand is among them while ints[26] is nonzero.
        int seq = -1;
        if ((pose <= POSE_STAND && p->ints[26] == 0) || (pose >= POSE_SLOPE_PUSH && pose <= POSE_SLOPE_STAND))
            seq = 52;
        else if (pose == POSE_AIR || pose == POSE_SWING || pose == POSE_HURT)
            seq = 85;
        else if (pose == POSE_CLIMB || pose == POSE_LADDER_SIDE)
            seq = 84;
        if (seq >= 0) {
            // Key 1 shows while work[6] is 10 or less, key 0 above that.
            show(ps.anim_body, uint16_t(seq), p->work[6] <= 10 ? 1 : 0);
            p->draw_fn = player_draw_body;
            return;
        }
    }
    // The item pose has to follow, as it replaces one hand that apply_pose has just set.
    if (apply_pose(p, pose, key))
        player_set_item_pose(p);
}

void player_set_swing_pose(uint16_t key, Task* p)
{
    // Hands then weapon, left / right, normal then fast.
    static constexpr uint16_t rows[5][4][2] = {
        {{6, 7}, {0, 1}, {16, 17}, {10, 11}},
        {{8, 9}, {2, 3}, {18, 19}, {12, 13}},
        {{10, 11}, {4, 5}, {20, 21}, {14, 15}},
        {{12, 13}, {6, 7}, {22, 23}, {16, 17}},
        {{14, 15}, {8, 9}, {24, 25}, {18, 19}},
    };
    // Kind 5 is group 2; with ints[20] nonzero and facing right it shows hands 21 and weapon 15.
    const int g = weapon_group(ps.attack_kind);
    // Hands and weapon keep their sequences when there is no swing. Pose 5 can get here that way,
    // as it does not test for a swing first.
    if (g < 0)
        return;
    const int col = p->ints[20] != 0 ? 2 : 0;
    hands(lr(rows[g][col][0], rows[g][col][1]), key);
    show(ps.anim_weapon, lr(rows[g][col + 1][0], rows[g][col + 1][1]), key);
}

void player_set_item_pose(Task* p)
{
    // A held light takes precedence over item_pose, and only one hand is changed. Facing right
    // that is the back hand; facing left it is the front hand, except that raising without a swing
    // moves the back hand.
    if (flag_words[1] & FW1_HELD_LIGHT) {
        const uint16_t raised = (flag_words[4] & FW4_HAND_RAISED) ? 1 : 0;
        if (right())
            show(ps.anim_hand_back, 31, swinging() || raised ? 1 : 0);
        else if (swinging())
            show(ps.anim_hand_front, 33, 1);
        else if (raised)
            show(ps.anim_hand_back, 33, 1);
        else
            show(ps.anim_hand_front, 33, 0);
        return;
    }
    const uint16_t key = p->ints[30] <= 2 ? 1 : 0;
    uint16_t seq;
    // An item pose outside this list leaves both hands as the pose set them.
    switch (ps.item_pose) {
    case 8: case 13: seq = 28; break;
    case 9: seq = 29; break;
    case 10: seq = lr(31, 37); break;
    case 11: seq = lr(30, 36); break;
    case 12:
        // Once down is held the hand stays lowered for the rest of the pose.
        if (action_held_unlocked(SYSTEM_DOWN))
            flag_words[4] |= FW4_ITEM_POSE_DOWN;
        // The flag is only set here, never cleared, so letting go of down does not raise the hand
        // again.
        seq = (flag_words[4] & FW4_ITEM_POSE_DOWN) ? 29 : lr(32, 30);
        break;
    case 14: seq = lr(39, 35); break;
    case 15:
        seq = 34;
        if (key == 1)
            player_sparkle_spawn(p->x + 11.0f, p->y - 8.0f);
        else
            player_sparkle_spawn(right() ? p->x + 48.0f : p->x - 18.0f, p->y + 16.0f);
        // Tells player_draw to add the attachment and its glow. This case also spawns a sparkle on
        // each call, so calling it more than once a frame would thicken the trail.
        flag_words[4] |= FW4_HELD_ITEM;
        break;
    default: return;
    }
    show(right() ? ps.anim_hand_back : ps.anim_hand_front, seq, key);
}

PlayerOffset player_recoil(int32_t kind, int32_t frame)
{
    // With this item the ranges pass in half the time: frame 3 is looked up as 6, which for kind 1
    // already gives {2, -2}.
    if (inv_count(ITEM_FAST_SWING) > 0)
        frame *= 2;
    PlayerOffset o{0.0f, 0.0f};
    recoil_for(kind, frame, &o);
    return o;
}

PlayerOffset player_swing_offsets(Task* p)
{
    // A swing kept on a slope counts its frames in the pose key.
    const int32_t frame = p->anim_seq == POSE_SLOPE_STAND ? ps.pose_key : p->ints[24];
    return player_recoil(ps.attack_kind, frame);
}

PlayerOffset player_afterimage_offsets(int32_t kind, Task* object)
{
    // The frame is the afterimage object's own count, so its offset does not depend on where the
    // player's swing now stands.
    return player_recoil(kind, object->work[0]);
}

void player_draw(Task* p)
{
    const bool swing = swinging();
    PlayerOffset recoil{0.0f, 0.0f};
    // Pose 5 uses body sequences made per weapon group and takes no recoil; swings kept in other
    // poses shift hands and weapon by it while the body stays put.
    if (swing && p->anim_seq != POSE_SWING)
        recoil = player_swing_offsets(p);
    const float hx = (right() ? 0.0f : HAND_SHIFT_LEFT) + recoil.x;
    const float bob_y = bob(p);
    // The bob goes to the back hand facing right and to the front hand facing left, the side that
    // normally carries the light.
    const float back_y = recoil.y + (right() ? bob_y : 0.0f);
    const float front_y = recoil.y + (right() ? 0.0f : bob_y);
    const bool held = (flag_words[4] & FW4_HELD_ITEM) != 0;

    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(&p->sprite);
    apply_tint(p);
    // Layers run back to front. Facing left the weapon goes first, behind everything; facing right
    // it goes last, over the front hand. The prompt sits between the body and the front hand in
    // both cases.
    if (swing) {
        run_batch(p, [&](PartBatch& b) {
            if (!right())
                batch_weapon(b, p, recoil.x, recoil.y);
            batch_figure(b, p, ps.anim_hand_back, hx, back_y);
            batch_figure(b, p, ps.anim_body, 0.0f, 0.0f);
        });
        draw_prompt(p);
        run_batch(p, [&](PartBatch& b) {
            batch_figure(b, p, ps.anim_hand_front, hx, front_y);
            if (right())
                batch_weapon(b, p, recoil.x, recoil.y);
        });
    } else {
        // The attachment's key follows the item pose countdown.
        if (held)
            held_sequence(ps.facing, 27, 26, held_key(p));
        // The attachment lies behind the body facing right and over it facing left. Its sequence
        // must be set before this batch, and the glow further down replaces it in the same
        // instance.
        run_batch(p, [&](PartBatch& b) {
            batch_figure(b, p, ps.anim_hand_back, hx, back_y);
            if (held && right())
                batch_weapon(b, p, 0.0f, 0.0f);
            batch_figure(b, p, ps.anim_body, 0.0f, 0.0f);
            if (held && !right())
                batch_weapon(b, p, 0.0f, 0.0f);
        });
        draw_prompt(p);
        if (held) {
            // The prompt draws in between, so the player's texture is bound again instead of
            // relying on what was left bound.
            sprite_bind_texture(&p->sprite);
            player_draw_held_item_glow(p, ps.facing, 0.0f, 0.0f);
            // The glow leaves additive blending on, which would make the front hand add to the
            // picture.
            gx_set_blend_preset(BLEND_NORMAL);
        }
        run_batch(p, [&](PartBatch& b) { batch_figure(b, p, ps.anim_hand_front, hx, front_y); });
    }
    // The subtracting stage is undone here so that later drawing does not have its vertex colour
    // taken off the texture.
    gx_set_texture_stage_preset(STAGE_NORMAL);
    end_clip();
}

void player_draw_weapon_parts(Task* p, float ox, float oy)
{
    // Sets neither texture nor blend, and shows the sequence last given to the weapon instance.
    run_batch(p, [&](PartBatch& b) { batch_weapon(b, p, ox, oy); });
}

void player_draw_held_item(Task* p, uint8_t facing, float ox, float oy)
{
    held_sequence(facing, 27, 26, held_key(p));
    player_draw_weapon_parts(p, ox, oy);
}

void player_draw_held_item_glow(Task* p, uint8_t facing, float ox, float oy)
{
    // Leaves both the glow sequence in the weapon instance and additive blending behind; the
    // caller has to restore the blend.
    held_sequence(facing, 29, 28, 0);
    gx_set_blend_preset(BLEND_ADD);
    player_draw_weapon_parts(p, ox, oy);
}

void player_draw_afterimage(Task* object, float ox, float oy)
{
    // Works from its own instance and the object's own sprite, without rotation or the rows of
    // weapon_rows. It bypasses run_batch, so it sets no clip window, and it leaves additive
    // blending on.
    if (!ps.anim_afterimage || !object->sprite.valid)
        return;
    gx_set_blend_preset(BLEND_ADD);
    sprite_bind_texture(&object->sprite);
    const uint32_t n = live_parts(ps.anim_afterimage);
    if (n == 0)
        return;
    gx_begin(GX_QUADS, 4 * n);
    each_part(ps.anim_afterimage, [&](const AnimPartState& part) {
        emit_weapon_part(object, part, object->x, object->y, ox, oy, 0.0f, false);
    });
    gx_end();
}

void player_draw_body(Task* p)
{
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(&p->sprite);
    apply_tint(p);
    const float shift = costume() ? COSTUME_ROWS : 0.0f;
    const bool sink_down = (flag_words[4] & FW4_SINK_DOWN) != 0;
    // Sinking down wins when both flags are set, so only one side of a cell is ever shortened.
    const bool sink_aside = !sink_down && (flag_words[4] & FW4_SINK_ASIDE) != 0;
    // While sinking, the body is drawn at the stored sink position, not at the task's own.
    const float bx = sink_down || sink_aside ? ps.sink_pos_x : p->x;
    const float by = sink_down || sink_aside ? ps.sink_pos_y : p->y;
    run_batch(p, [&](PartBatch& b) {
        if (b.counting) {
            b.parts += live_parts(ps.anim_body);
            return;
        }
        each_part(ps.anim_body, [&](const AnimPartState& part) {
            const AnimCell* cell = part.pose->cell;
            float left = bx + part.x - cell->width / 2.0f;
            float top = by + part.y - cell->height / 2.0f;
            sprite_set_uv_rect(&p->sprite, cell->x, cell->y + shift, cell->width, cell->height);
            // A cell sunk past its own size shows nothing, never a turned-over quad.
            if (sink_down) {
                p->sprite.width = cell->width;
                // A cell 48 high with sink_y 10 is drawn 38 high. With sink_down set its top moves
                // down by 10 and the lower edge stays in place; otherwise the top stays and the
                // lower edge rises.
                p->sprite.height = cell->height > ps.sink_y ? cell->height - ps.sink_y : 0.0f;
                if (ps.sink_down)
                    top += ps.sink_y;
            } else if (sink_aside) {
                // The same sideways: sink_right keeps the right edge in place, otherwise the left
                // edge stays.
                p->sprite.width = cell->width > ps.sink_x ? cell->width - ps.sink_x : 0.0f;
                p->sprite.height = cell->height;
                if (ps.sink_right)
                    left += ps.sink_x;
            }
            sprite_emit_quad(&p->sprite, left, top, p->z, 255, part_orient(p, part));
        });
    });
    gx_set_texture_stage_preset(STAGE_NORMAL);
    draw_prompt(p);
    end_clip();
}

void player_draw_fixed_cell(Task* p)
{
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(&p->sprite);
    apply_tint(p);
    if (p->sprite.valid) {
        clip_batch();
        // With the costume the cell is read from row 456, which is 96 plus 360. The quad's corner
        // is the task's position itself, with no centring as for animation parts.
        sprite_set_uv_rect(&p->sprite, 520.0f, 96.0f + (costume() ? COSTUME_ROWS : 0.0f), 40.0f, 48.0f);
        p->orient = right() ? SPRITE_MIRROR : 0;
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad(&p->sprite, p->x, p->y, p->z, 255, p->orient);
        gx_end();
    }
    draw_prompt(p);
    end_clip();
}

bool player_event_pose_update(Task* p)
{
    coll_solidbox_begin_frame();
    int32_t* w = p->work;
    if (flag_words[0] & FW0_EVENT_RESTART) {
        flag_words[0] &= ~FW0_EVENT_RESTART;
        // Step 0 comes next, so the script starts over in this same call unless the still flag
        // below stops it.
        w[2] = w[3] = w[4] = w[5] = 0;
    }
    // Returns before the counters move, so the script picks up where it was once the flag goes.
    if (flag_words[2] & FW2_EVENT_STILL) {
        show(ps.anim_body, 53, 0);
        return true;
    }
    int32_t& step = w[2];
    int32_t& count = w[3];
    int32_t& key = w[4];
    int32_t& period = w[5];
    const bool hold = (flag_words[1] & FW1_EVENT_HOLD) != 0;
    // Holding pins the count at 0, so the steps that wait for a count cannot reach their limit
    // until the hold ends.
    count = hold ? 0 : count + 1;
    // Enters a step at key 0 with a fresh count. A step that starts on another key must set and
    // show it after this call; the period is left alone.
    auto go = [&](int32_t next, uint16_t seq) {
        step = next;
        count = 0;
        key = 0;
        show(ps.anim_body, seq, 0);
    };
    switch (step) {
    case 0:
        go(1, 73);
        p->draw_fn = player_draw_body;
        break;
    case 1:
        // The four keys of 73 change on every fourth call, 16 calls a round, until the count
        // reaches 181.
        if (count > 180) {
            go(2, 74);
        } else if (count % 4 == 0) {
            key = (key + 1) % 4;
            show(ps.anim_body, 73, uint16_t(key));
        }
        break;
    case 2:
        // The count starts at 0 on entry, so sequence 74 stays up for four calls.
        if (count >= 4)
            go(3, 75);
        break;
    case 3:
        if (count > 180) {
            go(4, 76);
        } else if (count % 6 == 0) {
            // Alternates between keys 0 and 1 on every sixth call.
            key ^= 1;
            show(ps.anim_body, 75, uint16_t(key));
        }
        break;
    case 4:
        if (count >= 4)
            go(5, 77);
        break;
    case 5:
        if (count >= 2) {
            go(6, 77);
            // Steps 5 to 7 all play sequence 77, and the switch has just reset the key to 0, so
            // the picture is moved on to key 1 here.
            key = 1;
            show(ps.anim_body, 77, 1);
        }
        break;
    case 6:
        if (count >= 20) {
            go(7, 77);
            key = 2;
            show(ps.anim_body, 77, 2);
        }
        break;
    case 7:
        // The hold parks this step on key 2; after it ends the count runs up from 0 again.
        if (hold) {
            key = 2;
            show(ps.anim_body, 77, 2);
        } else if (count % 2 == 0) {
            // One key on every second call: from key 2, keys 3, 4 and 5 come at counts 2, 4 and 6,
            // and count 8 moves on to sequence 78.
            if (key >= 5) {
                go(8, 78);
            } else {
                key++;
                show(ps.anim_body, 77, uint16_t(key));
            }
        }
        break;
    case 8:
        if (count >= 4) {
            go(9, 79);
            // The eight keys of 79 now take 48 calls a round. The loop flag is raised once, on
            // entry.
            period = 6;
            flag_words[0] |= FW0_EVENT_LOOP;
        }
        break;
    case 9:
    case 10:
        if (step == 9 && count > 360) {
            // Changes step without resetting count or key, so the loop slows down with no jump:
            // the switch comes at count 361 and the next key at 372, the next multiple of 12.
            step = 10;
            period = 12;
            flag_words[0] |= FW0_EVENT_SLOW;
        }
        if (period > 0 && count % period == 0) {
            key = (key + 1) % 8;
            show(ps.anim_body, 79, uint16_t(key));
        }
        break;
    default:
        break;
    }
    return true;
}
