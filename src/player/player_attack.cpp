/*
 * Runs the two short-lived objects of a main-weapon swing. The first registers one hit rectangle
 * at a time, from a table row picked by its frame count; the second adds up to three hand-placed
 * rectangles and draws the afterimage. Both read speed, kind and attack id from their ints, fix
 * their damage at creation and advance their count in the after-hit callback. They also watch
 * player_state: when attack_kind drops to 0 the first object ends, while the second is marked
 * released and runs on to its own frame limit.
 */
#include "player/player_attack.h"

#include "audio/se.h"
#include "world/objects.h"
#include "core/drawq.h"
#include "core/task.h"
#include "player/equip.h"
#include "player/player.h"
#include "player/player_pose.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

PlayerState& ps = player_state;

enum : int {
    SWING_PAUSE_MASK = 2,
    SE_PRIORITY = 15,
    SECOND_DEPTH_OFFSET = 6,
    EQUIP_BLADE_A = 104,  // with EQUIP_PAIRED: kinds 1..3 hit harder
    EQUIP_BLADE_B = 97,   // with 100: kinds 4..8 hit harder
    EQUIP_BLADE_B_PAIR = 100,
    EQUIP_PAIRED = 99,
    DAMAGE_BONUS = 2,
};

// Flag word 0 bit 1: the second object keeps following the player after release.
constexpr uint32_t FW0_SECOND_FOLLOWS = 0x2;

// Work slots of the attack object.
enum : int { W_FRAME = 0, W_DAMAGE = 1, W_COUNTER2 = 2 };
// Work slots of the second object.
enum : int { W2_FRAME = 0, W2_RELEASED = 1, W2_DAMAGE = 2, W2_FACING = 3, W2_POSE_KEY = 4 };
enum : int { ARG_FAST = 0, ARG_KIND = 1, ARG_ID = 2, ARG_ID_COPY = 3 };

// The kind tables have ATTACK_KIND_COUNT + 1 entries and entry 0 is a filler, so kind 0 and
// anything above 8 must be turned away before a lookup.
bool valid_kind(int32_t kind)
{
    return kind >= 1 && kind <= ATTACK_KIND_COUNT;
}

bool equipped(int32_t item)
{
    // The flags start at EQUIP_FIRST_ITEM, so an item number below it would index before the
    // array.
    return equip_flags[item - EQUIP_FIRST_ITEM] != 0;
}

// Blades (1..3) and the other weapons (4..8) each have their pair of equipment
// items that adds to the damage.
bool damage_bonus(int32_t kind)
{
    // One item of a pair alone adds nothing. Callers check the kind first, since kind 0 would
    // count as a blade here.
    return kind <= 3 ? equipped(EQUIP_BLADE_A) && equipped(EQUIP_PAIRED)
                     : equipped(EQUIP_BLADE_B) && equipped(EQUIP_BLADE_B_PAIR);
}

// Index by kind 1..8.
constexpr int32_t attack_damage[ATTACK_KIND_COUNT + 1] = {0, 2, 4, 8, 3, 2, 5, 5, 8};
constexpr int32_t second_damage[ATTACK_KIND_COUNT + 1] = {0, 1, 2, 4, 1, 1, 2, 2, 4};
// The bonus is one point for each kind here, not DAMAGE_BONUS: with the items, kind 3 does 5
// instead of 4, while its attack object does 8 + 2 = 10.
constexpr int32_t second_damage_bonus[ATTACK_KIND_COUNT + 1] = {0, 2, 3, 5, 2, 2, 3, 3, 5};
// Last frame of the attack object's count, fast and normal.
constexpr int32_t attack_clamp[2][ATTACK_KIND_COUNT + 1] = {
    {0, 14, 14, 14, 4, 14, 36, 34, 14},
    {0, 7, 7, 7, 2, 7, 18, 17, 7},
};
// The second object ends once its count passes these, normal and fast.
constexpr int32_t second_limit[2][ATTACK_KIND_COUNT + 1] = {
    {0, 18, 18, 18, 10, 14, 29, 24, 14},
    {0, 14, 14, 14, 6, 14, 20, 18, 14},
};

// At full volume, centred, the pitch in cents as it stands.
void play_full(int id, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, 1.0f, pitch, 0.5f);
}

void creation_sound(int32_t kind)
{
    switch (kind) {
    case 1: se_play(1, SE_PRIORITY); break;
    case 2: se_play(66, SE_PRIORITY); break;
    // Kind 3 reuses kind 2's sound 125 cents lower, which needs the call that takes a pitch.
    case 3: play_full(66, -125.0f); break;
    case 4: play_full(59, 750.0f); break;
    case 5: se_play(101, SE_PRIORITY); break;
    case 6: se_play(65, SE_PRIORITY); break;
    case 7: se_play(59, SE_PRIORITY); break;
    case 8: se_play(101, SE_PRIORITY); break;
    default: break;
    }
}

// Only the blades whistle a second time, midway through the swing.
void second_sound(int32_t kind)
{
    switch (kind) {
    case 1: se_play(2, SE_PRIORITY); break;
    case 2: play_full(67, 0.0f); break;
    case 3: play_full(67, -125.0f); break;
    default: break;
    }
}

// ---- the attack object's rectangles, facing right; facing left mirrors them ----

constexpr AttackRect blade_rows[] = {
    {-6, -12, 36, 16}, {-6, -12, 36, 16}, {-6, -12, 36, 16}, {-6, -12, 36, 16},
    {40, 22, 40, 12},  {40, 22, 40, 12},  {40, 22, 40, 12},  {40, 22, 40, 12},
};
// Three rows are enough because the count for kind 4 is held at 4 on a normal swing, row 4 / 2 =
// 2, and at 2 on a fast one.
constexpr AttackRect stab_rows[] = {{26, 30, 14, 22}, {36, 26, 20, 22}, {36, 26, 20, 22}};
constexpr AttackRect thrust_rows[] = {
    {24, 32, 28, 14}, {40, 24, 40, 10}, {40, 24, 40, 10}, {40, 24, 40, 10},
    {40, 24, 40, 10}, {40, 24, 40, 10}, {40, 24, 40, 10}, {40, 24, 40, 10},
};
// Nineteen rows match the clamps of kind 6: 36 / 2 = 18 at normal speed and 18 at fast speed, both
// the last row. Changing the number of rows calls for new clamps.
constexpr AttackRect overhead_rows[] = {
    {-4, -32, 26, 24}, {2, -32, 26, 24},  {2, -32, 26, 24},  {2, -32, 26, 24},  {16, -32, 26, 24},
    {16, -32, 26, 24}, {38, -22, 22, 26}, {46, -16, 22, 26}, {52, 22, 24, 20},  {52, 30, 24, 20},
    {52, 30, 24, 20},  {52, 30, 24, 20},  {52, 30, 24, 20},  {52, 30, 24, 20},  {52, 30, 24, 20},
    {52, 30, 24, 20},  {52, 30, 24, 20},  {52, 30, 24, 20},  {52, 30, 24, 20},
};
constexpr AttackRect low_rows[] = {
    {30, 36, 24, 18}, {22, 38, 18, 22}, {38, 34, 20, 26}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14},
    {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14},
    {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14}, {40, 24, 28, 14},
};

// A table of rows and how many there are.
template <typename T>
struct Rows {
    const T* rows;
    int32_t count;
};

// The length comes from the array type itself, so a count cannot drift from its table when rows
// are added.
template <typename T, int N>
constexpr Rows<T> rows_of(const T (&rows)[N])
{
    return {rows, N};
}

using RectTable = Rows<AttackRect>;

// Kinds 1 to 3 share one table, as do kinds 5 and 8, so an edit to a shared table changes the
// reach of each kind that uses it.
constexpr RectTable attack_tables[ATTACK_KIND_COUNT + 1] = {
    {nullptr, 0},           rows_of(blade_rows),    rows_of(blade_rows), rows_of(blade_rows),
    rows_of(stab_rows),    rows_of(thrust_rows),   rows_of(overhead_rows), rows_of(low_rows),
    rows_of(thrust_rows),
};

float mirror_x(const AttackRect& r)
{
    // The gap to the right of the rectangle becomes its new x. The width is subtracted too because
    // x names the left edge.
    return float(PLAYER_WIDTH) - r.x - r.width;
}

// ---- the second object's hand-placed rectangles ----

// From a frame on (fast, normal), until the next phase, these rectangles show.
struct SecondPhase {
    // Starts must rise from row to row in both columns, because the search keeps the last phase
    // whose start has been reached.
    int16_t fast_from, normal_from;
    uint8_t count;
    AttackRect right[ATTACK_SECOND_MAX_RECTS];
    AttackRect left[ATTACK_SECOND_MAX_RECTS];
};

// The left sets cannot be replaced by mirroring the right ones: right x + width + left x is 14 +
// 26 + 2 = 42 for the first rectangle but 30 + 14 - 4 = 40 for another.
constexpr SecondPhase blade_phases[] = {
    {0, 0, 0, {}, {}},
    {1, 2, 1, {{14, -4, 26, 22}}, {{2, -4, 26, 22}}},
    {3, 6, 1, {{-6, -12, 36, 16}}, {{12, -12, 36, 16}}},
    {4, 8, 3, {{-6, -12, 36, 16}, {30, -6, 14, 22}, {38, 5, 38, 12}},
     {{8, -12, 36, 16}, {-4, -6, 14, 22}, {-36, 5, 38, 12}}},
    {11, 10, 2, {{30, -6, 14, 22}, {38, 5, 38, 12}}, {{-4, -6, 14, 22}, {-36, 5, 38, 12}}},
    {12, 12, 1, {{38, 5, 38, 12}}, {{-36, 5, 38, 12}}},
    {13, 14, 1, {{58, 18, 20, 16}}, {{-38, 18, 20, 16}}},
};
constexpr SecondPhase stab_phases[] = {
    {0, 0, 0, {}, {}},
    {1, 2, 1, {{26, 30, 14, 22}}, {{0, 30, 14, 22}}},
    {2, 4, 2, {{26, 30, 14, 22}, {36, 26, 20, 22}}, {{0, 30, 14, 22}, {-16, 26, 20, 22}}},
    {4, 8, 1, {{56, 28, 16, 18}}, {{-32, 28, 16, 18}}},
};
constexpr SecondPhase thrust_phases[] = {
    {0, 0, 1, {{24, 32, 28, 14}}, {{-12, 32, 28, 14}}},
    {1, 2, 2, {{24, 32, 28, 14}, {40, 24, 40, 10}}, {{-12, 32, 28, 14}, {-40, 24, 40, 10}}},
    {4, 6, 1, {{40, 24, 40, 10}}, {{-40, 24, 40, 10}}},
    {8, 10, 1, {{80, 22, 20, 14}}, {{-60, 22, 20, 14}}},
};
constexpr SecondPhase overhead_phases[] = {
    {0, 0, 0, {}, {}},
    {1, 2, 1, {{-4, -32, 26, 24}}, {{18, -32, 26, 24}}},
    {4, 8, 2, {{16, -32, 26, 24}, {38, -22, 22, 26}}, {{-2, -32, 26, 24}, {-20, -22, 22, 26}}},
    {7, 14, 3, {{38, -22, 22, 26}, {46, -16, 22, 26}, {52, 22, 24, 20}},
     {{-20, -22, 22, 26}, {-28, -16, 22, 26}, {-36, 22, 24, 20}}},
    {10, 18, 1, {{52, 30, 24, 20}}, {{-36, 30, 24, 20}}},
    {14, 24, 1, {{76, 30, 20, 20}}, {{-56, 30, 20, 20}}},
};
constexpr SecondPhase low_phases[] = {
    {0, 0, 1, {{30, 36, 24, 18}}, {{-14, 36, 24, 18}}},
    {1, 2, 2, {{22, 38, 18, 22}, {38, 34, 20, 26}}, {{0, 38, 18, 22}, {-18, 34, 20, 26}}},
    {3, 6, 1, {{40, 24, 28, 14}}, {{-28, 24, 28, 14}}},
    {10, 14, 1, {{68, 24, 20, 14}}, {{-48, 24, 20, 14}}},
};

using PhaseTable = Rows<SecondPhase>;

constexpr PhaseTable second_tables[ATTACK_KIND_COUNT + 1] = {
    {nullptr, 0},           rows_of(blade_phases),  rows_of(blade_phases),    rows_of(blade_phases),
    rows_of(stab_phases), rows_of(thrust_phases), rows_of(overhead_phases), rows_of(low_phases),
    rows_of(thrust_phases),
};

// Afterimage sequences by kind, facing left then right; fast swings add 10.
constexpr uint16_t afterimage_sequence[ATTACK_KIND_COUNT + 1][2] = {
    {0, 0}, {0, 1}, {0, 1}, {0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {4, 5},
};

int32_t weapon_bit(int32_t kind)
{
    // Kind 1 gives 0x1 and kind 8 gives 0x80. Kind 0 would shift by -1, which is undefined, so the
    // kind must be valid by now.
    return int32_t(1u << (kind - 1));
}

}  // namespace

bool player_attack_rect(int32_t kind, int32_t facing, int32_t row, AttackRect* rect)
{
    if (!valid_kind(kind))
        return false;
    const RectTable& t = attack_tables[kind];
    // A swing changed under a running object must not read past its table.
    if (row < 0)
        row = 0;
    // For example, row 18 reached during a kind 6 swing becomes row 2 if the player's kind has
    // changed to 4.
    if (row >= t.count)
        row = t.count - 1;
    *rect = t.rows[row];
    // Kind 7's first row is the exception to mirroring: facing left its x is a fixed 6, with y and
    // size unchanged.
    if (facing == PLAYER_LEFT)
        rect->x = (kind == 7 && row == 0) ? 6.0f : mirror_x(*rect);
    return true;
}

int32_t player_attack2_rects(int32_t kind, bool fast, int32_t facing, int32_t frame,
                             AttackRect rects[ATTACK_SECOND_MAX_RECTS])
{
    if (!valid_kind(kind))
        return 0;
    const PhaseTable& t = second_tables[kind];
    const SecondPhase* phase = nullptr;
    // There is no break, so the latest phase wins. A normal blade swing at frame 9 has passed the
    // starts 0, 2, 6 and 8, and gets the three rectangles of the phase from 8.
    for (int32_t i = 0; i < t.count; i++)
        if (frame >= (fast ? t.rows[i].fast_from : t.rows[i].normal_from))
            phase = &t.rows[i];
    if (!phase)
        return 0;
    const AttackRect* src = facing == PLAYER_LEFT ? phase->left : phase->right;
    // Entries past the count stay unwritten, so the caller must read no further than the returned
    // number.
    for (int32_t i = 0; i < phase->count; i++)
        rects[i] = src[i];
    return phase->count;
}

// ---- the attack object ----

void player_attack_create(Task* t)
{
    const int32_t kind = t->ints[ARG_KIND];
    t->update_fn = player_attack_update;
    t->post_update_fn = player_attack_post_update;
    t->after_hit_fn = player_attack_after_hit;
    t->destroy_fn = obj_nop_callback;
    t->pause_mask = SWING_PAUSE_MASK;
    t->work[W_FRAME] = 0;
    t->work[W_COUNTER2] = 0;
    // Equipment is read once, here, so changing it during the swing leaves this object's damage
    // alone. An invalid kind gets 0 and is ended by the update.
    t->work[W_DAMAGE] = valid_kind(kind) ? attack_damage[kind] + (damage_bonus(kind) ? DAMAGE_BONUS : 0) : 0;
    creation_sound(kind);
}

bool player_attack_update(Task* t)
{
    const int32_t kind = t->ints[ARG_KIND];
    if (!valid_kind(kind))
        return false;
    const bool fast = t->ints[ARG_FAST] != 0;
    // The count passes this value once, so the sound plays once: the blades are later held at 14,
    // or at 7 when fast, both beyond it.
    if (t->work[W_FRAME] == (fast ? 3 : 7))
        second_sound(kind);
    // The first row of the table serves normal swings, the second fast ones.
    const int32_t clamp = attack_clamp[fast ? 1 : 0][kind];
    // The after-hit keeps raising the count, so holding the last row means stepping back each
    // time: a normal kind 4 goes from 5 back to 4. This lasts while the player's ints[22] is
    // nonzero.
    if (t->work[W_FRAME] > clamp) {
        t->work[W_FRAME] = clamp;
        Task* p = player_task;
        if (!p || p->ints[22] == 0)
            return false;
    }
    return true;
}

void player_attack_post_update(Task* t)
{
    Task* p = player_task;
    AttackRect r;
    // The row 0 lookup only tests the player's current kind; the real row is fetched below.
    if (!p || !player_attack_rect(ps.attack_kind, ps.facing, 0, &r))
        return;
    const int32_t frame = t->work[W_FRAME];
    // A row lasts two frames at normal speed and one when fast: normal frame 9 and fast frame 4
    // both give row 4. Kind and facing are the player's current ones, but the damage is the one
    // fixed at creation.
    const int32_t row = t->ints[ARG_FAST] != 0 ? frame : frame / 2;
    player_attack_rect(ps.attack_kind, ps.facing, row, &r);
    hitbox_register(HITBOX_PLAYER_ATTACK, t->work[W_DAMAGE], p->x + r.x, p->y + r.y, r.width, r.height, t,
                    t->ints[ARG_ID], weapon_bit(ps.attack_kind), 0);
}

bool player_attack_after_hit(Task* t)
{
    // Anything that clears attack_kind cancels the swing. player_take_damage does so, and a hurt
    // player therefore loses this hit rectangle.
    if (ps.attack_kind == 0)
        return false;
    t->work[W_FRAME]++;
    t->work[W_COUNTER2]++;
    return true;
}

// ---- the second object ----

void player_attack2_create(Task* t)
{
    const int32_t kind = t->ints[ARG_KIND];
    t->ints[ARG_ID_COPY] = t->ints[ARG_ID];
    t->update_fn = player_attack2_update;
    t->post_update_fn = player_attack2_post_update;
    t->after_hit_fn = player_attack2_after_hit;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = player_attack2_draw;
    t->destroy_fn = obj_nop_callback;
    t->pause_mask = SWING_PAUSE_MASK;
    t->work[W2_FRAME] = 0;
    // Facing and pose key get no value here; the post-update copies them from the player while
    // this is 0.
    t->work[W2_RELEASED] = 0;
    // Queued for drawing even in a frame whose update a transition holds.
    t->depth = object_depth_base + SECOND_DEPTH_OFFSET;
    if (valid_kind(kind))
        t->work[W2_DAMAGE] = damage_bonus(kind) ? second_damage_bonus[kind] : second_damage[kind];
    sprite_init_on_system_texture0(&t->sprite);
}

bool player_attack2_update(Task* t)
{
    const int32_t kind = t->ints[ARG_KIND];
    // A count equal to the limit still runs: a normal kind 4 lasts through frame 10 and ends at
    // 11. attack_kind is not consulted, so the afterimage can outlast the swing.
    if (!valid_kind(kind) || t->work[W2_FRAME] > second_limit[t->ints[ARG_FAST] != 0 ? 1 : 0][kind])
        return false;
    t->depth = object_depth_base + SECOND_DEPTH_OFFSET;
    return true;
}

void player_attack2_post_update(Task* t)
{
    Task* p = player_task;
    if (!p)
        return;
    // Once released, the object keeps the position, facing and pose key it last copied, unless the
    // flag bit keeps it following.
    if (!t->work[W2_RELEASED] || (flag_words[0] & FW0_SECOND_FOLLOWS)) {
        t->x = p->x;
        t->y = p->y;
        t->z = p->z;
        t->work[W2_FACING] = ps.facing;
        t->work[W2_POSE_KEY] = ps.pose_key;
    }
    const int32_t kind = t->ints[ARG_KIND];
    AttackRect rects[ATTACK_SECOND_MAX_RECTS];
    // The copied facing picks the left or right set, so a player who turns after the release does
    // not flip the rectangles. An invalid kind yields 0 and the loop, with its shift by kind, is
    // skipped.
    const int32_t n = player_attack2_rects(kind, t->ints[ARG_FAST] != 0, t->work[W2_FACING], t->work[W2_FRAME], rects);
    for (int32_t i = 0; i < n; i++)
        hitbox_add_with_attr(weapon_bit(kind), t->ints[ARG_ID_COPY], p->x + rects[i].x, p->y + rects[i].y,
                             rects[i].width, rects[i].height, t, t->work[W2_DAMAGE], HITBOX_PLAYER_ATTACK);
}

bool player_attack2_after_hit(Task* t)
{
    t->work[W2_FRAME]++;
    // The mark is one-way: a new swing that starts while this object is still running does not
    // attach it to the player again.
    if (!t->work[W2_RELEASED] && ps.attack_kind == 0)
        t->work[W2_RELEASED] = 1;
    return true;
}

void player_attack2_draw(Task* t)
{
    const int32_t kind = t->ints[ARG_KIND];
    // Without a loaded afterimage set nothing is drawn, though the rectangles still count.
    if (!valid_kind(kind) || !ps.anim_afterimage)
        return;
    const uint16_t fast_add = t->ints[ARG_FAST] != 0 ? 10 : 0;
    // A fast kind 6 swing facing right gives 7 + 10 = 17. The object's own frame count then picks
    // the moment within the sequence.
    const uint16_t seq = uint16_t(afterimage_sequence[kind][ps.facing == PLAYER_RIGHT ? 1 : 0] + fast_add);
    anim_set_sequence(seq, ps.anim_afterimage, uint16_t(t->work[W2_FRAME]));
    const PlayerOffset o = player_afterimage_offsets(kind, t);
    player_draw_afterimage(t, o.x, o.y);
}
