/*
 * Runs six kinds of spell-casting creature, four that walk and change floors and two that glide,
 * and the shots they release. mage_create picks the update function and first state; after that an
 * update runs the common movement code first and the variant's decisions or spell after it. Values
 * pushed before a spawn arrive in the child's ints in push order, so a push list and its reader
 * must change together. Tasks refer to one another by pointer plus serial, and pass some signals
 * by writing into the other's work or state. Timers and some work slots are reused between states.
 */
#include "creatures/caster.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "effects/shots.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float RIGHT_EDGE = 600.0f;  // a walker's screen x never passes it
constexpr int32_t DEPTH_OFFSET = 6;
constexpr uint8_t FULL = 255;
constexpr int FADE_IN = 5;
constexpr uint8_t TERRAIN = 0x80;

// Sounds: id, volume (of 127), pitch offset.
struct Sound {
    int id;
    float volume;
    float pitch;
};
// Volumes are written on a 0 to 127 scale and divided here, so 100 reaches se_play_entry as about
// 0.79.
void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, s.volume / 127.0f, s.pitch, 0.5f);
}
constexpr Sound SOUND_IMAGE_SHOT = {15, 127, -125};
constexpr Sound SOUND_GLIDER_DEFEAT = {8, 100, 0};
constexpr Sound SOUND_CHAIN_END = {149, 122, -100};
constexpr Sound SOUND_PILLAR = {9, 127, -125};

// ---- the casters' numbers ----

constexpr uint16_t VARIANT_SET[6] = {MAGE_SET, SORCERESS_SET, DRUID_SET, WITCH_SET, WHITEMAGE_SET, BLACKMAGE_SET};
// Indexed by variant_of like VARIANT_SET, so both tables must keep the order of the variant
// numbers.
constexpr TaskBoolFn VARIANT_UPDATE[6] = {mage_update,  sorceress_update, druid_update,
                                          witch_update, whitemage_update, blackmage_update};
// The image's cell once it has appeared, by walker variant.
constexpr uint16_t IMAGE_CELL[4] = {15, 18, 17, 19};

constexpr float WALK_STEP = 0.42f, RUN_STEP = 1.62f, GLIDE_STEP = 0.36f;
// At strength 0 a walker gains 0.42 / 8 = 0.0525 an update and reaches its walking speed after
// eight updates.
constexpr float ACCEL_SHARE = 8.0f;  // acceleration: an eighth of the top speed
constexpr int32_t PERIOD_BASE = 7, RUN_PERIOD_BASE = 5;
// The sway while rising is 20 - 0.0125 * (n - 40)^2, with n the height within a band: 0 at n = 0,
// 20 at n = 40 and about 1 at n = 79.
constexpr float WAVE_COEFFICIENT = -0.0125f;
constexpr float WAVE_REACH = 20.0f, WAVE_MIDDLE = 40.0f;
// Floors are looked for at five screen heights: the top of band i is 80 * (i + 1), so 80 for band
// 0 and 400 for band 4.
constexpr int32_t BAND = 80, BANDS = 5;
constexpr float BAND_NEAR = 10.0f;  // a band this close in y is passed over
constexpr float RISE_CELLS_BELOW = 90.0f;
constexpr float AIM_START = 270.0f;

constexpr uint16_t CELL_TURN = 3, CELL_MOVE = 4, CELL_CAST = 9, CELL_RELEASE = 11, CELL_DEAD = 12;
constexpr uint16_t CELL_LAST_WALK = 2;
constexpr uint16_t GLIDER_CELL_CAST = 4, GLIDER_CELL_CAST_LAST = 6;
constexpr uint16_t GLIDER_AURA_CELL = 7;

constexpr CreatureRect WALKER_BOX = {5, 0, 30, 30};
constexpr CreatureRect GLIDER_BOX = {5, 10, 30, 30};
constexpr CreatureRect FEET = {11, 5, 18, 35};  // floor correction
constexpr CreatureRect FRONT = {10, 5, 20, 30};  // walls ahead
constexpr CreatureRect GLIDE_FEET = {10, 10, 20, 30};
constexpr float CENTRE = 20.0f;  // the caster's centre from its position, both axes
constexpr float GLIDER_DROP_Y = 20.0f, GLIDER_DROP_WIDTH = 40.0f;
constexpr float AURA_OFFSET = -20.0f;
constexpr float COPY_SIZE = 40.0f;

constexpr int32_t MAGE_DECIDE_AT = 80, SORCERESS_DECIDE_AT = 60, DRUID_DECIDE_AT = 140, DRUID_RUN_DECIDE_AT = 60,
                  WITCH_DECIDE_AT = 100;
constexpr int32_t DECIDE_BACK = 20;
constexpr int32_t GLIDE_DECIDE_AT = 180, GLIDE_DECIDE_BACK = 60;
constexpr int32_t IMAGE_WAIT = 60;
constexpr int32_t CHAIN_STEER = 600;
constexpr int32_t GLIDER_GLOW_START = 255;

// Sight: the player's height band and the terrain band between.
constexpr float SIGHT_DY = 30.0f, SIGHT_FRONT = 40.0f, SIGHT_Y = 10.0f, PLAYER_MID = 20.0f;
constexpr int32_t SIGHT_HEIGHT = 20;
// The player's point the spells aim at: + (20, 28) for the beam and the chain.
constexpr float AIM_PLAYER_Y = 28.0f;

CreatureLook caster_look(bool glider)
{
    return {
        .life_param = 4,
        .facing_param = 0,
        .work_slots = MAGE_WORK_SLOTS,
        .float_slots = MAGE_FLOAT_SLOTS,
        .after_hit = glider ? mage_glider_hit : mage_hit,
        .draw = mage_draw,
        .destroy = mage_destroy,
        .post_update = glider ? mage_glider_post_update : mage_post_update,
    };
}

// Clamped so that an out-of-range p1 still indexes the six-entry tables. release_spell passes the
// clamped number on as the shot kind.
int32_t variant_of(const Task* t)
{
    return std::clamp(t->ints[1], 0, 5);
}

float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// The front depth is used while a walker passes through floors, and the normal one comes back on
// arrival. z is derived from depth here, so changing depth alone would leave the two apart.
void set_depth(Task* t, bool front)
{
    t->depth = front ? foreground_depth : object_depth_base + DEPTH_OFFSET;
    t->z = float(int16_t(t->depth));
}

void set_alphas(Task* t, uint8_t a)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = a;
}

// Alpha rises by `step` to 255; true once it is there.
bool fade_in(Task* t, int step)
{
    // The sum is capped as an int before the cast, since 253 + 5 would wrap to 2 in eight bits.
    // The alpha itself is the fade's only counter: with step 5, 0 to 255 takes 51 updates.
    set_alphas(t, uint8_t(std::min(creature_alpha(t) + step, 255)));
    return creature_alpha(t) == FULL;
}

void fade_out(Task* t, int step)
{
    set_alphas(t, uint8_t(std::max(creature_alpha(t) - step, 0)));
}

// The pointer alone could belong to a task that has since replaced the guardian, so it is checked
// against the serial noted in mage_create.
Task* guardian(const Task* t)
{
    return TaskRef(t->ptrs[MAGE_PTR_GUARDIAN], t->work[MAGE_WORK_GUARDIAN]).get();
}

// A caster of a guardian whose guardian is gone, replaced or beaten.
bool guardian_lost(const Task* t)
{
    // Mode 0 answers to no guardian, so the link is not looked at. Setting the mode to 0 after a
    // loss also keeps this test from succeeding twice.
    if (t->work[MAGE_WORK_MODE] < 1)
        return false;
    const Task* g = guardian(t);
    return !g || g->life < 1;
}

// Fires when the timer exceeds the period, so period 7 lasts 8 updates, and a period of 0 or less
// fires on each one. The update must already have raised the timer this frame.
bool timer_over(Task* t, int32_t period)
{
    if (t->work[CREATURE_WORK_TIMER] <= period)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Called while walking, turning, rising and dropping but not while casting, so the wait set at the
// end of a volley runs down between casts.
void cool_down(Task* t)
{
    if (t->work[MAGE_WORK_COOL] > 0)
        t->work[MAGE_WORK_COOL]--;
}

void walk_cells(Task* t, int32_t period)
{
    if (timer_over(t, period))
        t->anim_seq = t->anim_seq >= CELL_LAST_WALK ? 0 : uint16_t(t->anim_seq + 1);
}

// Keeps the state to resume, because a turn can lead into walking or running. The speed is cleared
// so that the walker accelerates afresh the other way, and the timer so that the first step lasts
// a full period.
void start_turn(Task* t, int32_t back_to)
{
    t->anim_seq = CELL_TURN;
    t->work[MAGE_WORK_RETURN] = back_to;
    t->work[MAGE_WORK_TURN_STEP] = 0;
    t->state = MAGE_TURN;
    t->floats[MAGE_FLOAT_SPEED] = 0.0f;
    t->work[CREATURE_WORK_TIMER] = 0;
}

// Turn steps: the first flips the caster, the second ends the turn.
void turn_step(Task* t, int32_t back_to)
{
    if (!timer_over(t, t->work[MAGE_WORK_PERIOD]))
        return;
    const int32_t step = ++t->work[MAGE_WORK_TURN_STEP];
    if (step == 1) {
        creature_turn(t);
    } else if (step == 2) {
        t->anim_seq = 0;
        t->state = back_to;
    }
}

// Walking (state 0) or running (state 6) along the floor.
void walk(Task* t, bool running)
{
    cool_down(t);
    const float top = t->floats[running ? MAGE_FLOAT_RUN_TOP : MAGE_FLOAT_WALK_TOP];
    float& speed = t->floats[MAGE_FLOAT_SPEED];
    speed = std::min(speed + t->floats[running ? MAGE_FLOAT_RUN_ACCEL : MAGE_FLOAT_WALK_ACCEL], top);
    const int32_t back_to = running ? MAGE_RUN : MAGE_WALK;
    const bool right = creature_facing_right(t);
    t->x += right ? speed : -speed;
    const float sx = screen_x(t);
    // Both tests are strict: a walker placed exactly on the edge, as below, can leave it after the
    // turn without turning again.
    if (right ? sx > RIGHT_EDGE : sx < 0.0f) {
        t->x = t->draw_x + (right ? RIGHT_EDGE : 0.0f);
        start_turn(t, back_to);
        return;
    }
    const float d = coll_wall_distance(nullptr, t, FRONT.x, FRONT.y, right, int32_t(FRONT.width), int32_t(FRONT.height));
    // The distance is signed by direction: facing right, -3 means 3 px inside a wall; facing left,
    // +3 does. Adding it to x moves the walker out.
    if (right ? d < 0.0f : d > 0.0f) {
        t->x += d;
        start_turn(t, back_to);
        return;
    }
    walk_cells(t, t->work[running ? MAGE_WORK_RUN_PERIOD : MAGE_WORK_PERIOD]);
}

// Climbs to the height chosen by mage_find_floor, swaying out and back once per band and changing
// sides between bands. Nothing is tested on the way and mage_walker_update skips its floor
// correction, so the walker passes through what lies between.
void rise(Task* t)
{
    cool_down(t);
    float& speed = t->floats[MAGE_FLOAT_SPEED];
    speed = std::min(speed + t->floats[MAGE_FLOAT_RUN_ACCEL], t->floats[MAGE_FLOAT_RUN_TOP]);
    t->y -= speed;
    const float target = t->floats[MAGE_FLOAT_TARGET_Y];
    // Setting both axes removes the overshoot and the sway, so the walker ends at the x where
    // mage_find_floor tested the ground.
    if (t->y < target) {
        t->y = target;
        t->x = t->floats[MAGE_FLOAT_BASE_X];
        t->state = MAGE_WALK;
        t->work[CREATURE_WORK_TIMER] = 0;
        set_depth(t, false);
        t->anim_seq = 0;
        return;
    }
    // Height within the 80 px band, falling as the walker climbs: screen y 230 gives 150 % 80 =
    // 70, and 165 gives 5. Above screen y 80 it stays 0.
    const int32_t n = std::max(int32_t(screen_y(t)) - BAND, 0) % BAND;
    // While climbing, n grows when it wraps from near 0 to near 79 at a band's edge. The offset is
    // close to 0 there, so the change of side shows no jump. The stored value starts at 80, above
    // n's range, so the first update does not flip.
    if (n > t->work[MAGE_WORK_WAVE])
        t->work[MAGE_WORK_SIDE] = -t->work[MAGE_WORK_SIDE];
    if (t->y - target < RISE_CELLS_BELOW)
        t->anim_seq = n < 10 ? 8 : n < 40 ? 7 : n < 60 ? 6 : n < 70 ? 5 : 4;
    t->work[MAGE_WORK_WAVE] = n;
    const float m = float(n) - WAVE_MIDDLE;
    t->x = t->floats[MAGE_FLOAT_BASE_X] +
           float(t->work[MAGE_WORK_SIDE]) * (WAVE_REACH + t->floats[MAGE_FLOAT_WAVE] * m * m);
    t->x = std::clamp(t->x, t->draw_x, t->draw_x + RIGHT_EDGE);
}

// Falls straight down, without the sway. The state to resume is read from MAGE_WORK_RETURN, which
// floor_change_started sets once mage_find_floor has succeeded.
void drop(Task* t)
{
    cool_down(t);
    float& speed = t->floats[MAGE_FLOAT_SPEED];
    speed = std::min(speed + t->floats[MAGE_FLOAT_RUN_ACCEL], t->floats[MAGE_FLOAT_RUN_TOP]);
    t->y += speed;
    if (t->y > t->floats[MAGE_FLOAT_TARGET_Y]) {
        t->y = t->floats[MAGE_FLOAT_TARGET_Y];
        t->state = t->work[MAGE_WORK_RETURN];
        t->anim_seq = 0;
        set_depth(t, false);
    }
}

// Cells 9 and 10 wind up; cell 11 is the release, held for the time in p9. Then the volley either
// winds up again or ends: with p8 = 3 the count runs 1, 2, 3 and three spells leave, with p8 at 1
// or less just one. Ending it loads the cool-down from p7.
void cast(Task* t)
{
    if (t->anim_seq == CELL_CAST || t->anim_seq == CELL_CAST + 1) {
        if (timer_over(t, t->work[MAGE_WORK_PERIOD]))
            t->anim_seq++;
    } else if (t->anim_seq == CELL_RELEASE && timer_over(t, t->ints[9])) {
        if (++t->work[MAGE_WORK_VOLLEY] < t->ints[8]) {
            t->anim_seq = CELL_CAST;
        } else {
            t->work[MAGE_WORK_COOL] = t->ints[7];
            t->work[MAGE_WORK_VOLLEY] = 0;
            t->anim_seq = 0;
            t->state = MAGE_WALK;
        }
    }
}

// The angled shot reads these as its layer offset, its heading in degrees and the guardian it
// reports to.
void spawn_angled_shot(Task* t, Task* g)
{
    task_push_int(t->ints[1]);
    task_push_int(t->ints[20]);
    task_push_ptr(g);
    creature_spawn_at(t->x + CENTRE, t->y + CENTRE);
    slot_spawn(t->list, mage_angled_shot_create)->view = t->view;
}

// The image's three states; false ends it. Leaving, a glider fades first and
// ends at 0, a walker ends on the update that finds 0.
bool image_step(Task* t, bool glider)
{
    Task* g = guardian(t);
    switch (t->state) {
    case MAGE_IMAGE_APPEARING:
        if (fade_in(t, FADE_IN)) {
            t->work[CREATURE_WORK_TIMER] = 0;
            t->state = MAGE_IMAGE_WAITING;
            // Reports to the guardian that this image has fully appeared. The angled shot raises
            // the same slot at the end of its run.
            if (g)
                g->work[2]++;
            t->anim_seq = glider ? uint16_t(t->anim_seq + 1) : IMAGE_CELL[variant_of(t)];
        }
        return true;
    case MAGE_IMAGE_WAITING:
        // Needs both the guardian's signal in its slot 1 and 61 updates since the image became
        // opaque, so the later of the two decides.
        if (g && g->work[1] > 1 && t->work[CREATURE_WORK_TIMER] > IMAGE_WAIT) {
            t->anim_seq++;
            t->state = MAGE_IMAGE_LEAVING;
            spawn_angled_shot(t, g);
            if (glider)
                play(SOUND_IMAGE_SHOT);
        }
        return true;
    default:
        if (glider) {
            fade_out(t, FADE_IN);
            return creature_alpha(t) != 0;
        }
        if (creature_alpha(t) == 0)
            return false;
        fade_out(t, FADE_IN);
        return true;
    }
}

// A range test: the three image states must keep neighbouring numbers with no other state between
// them.
bool in_image_states(const Task* t)
{
    return t->state >= MAGE_IMAGE_APPEARING && t->state <= MAGE_IMAGE_LEAVING;
}

// ---- decisions ----

// The player in front, level with the caster and with no terrain between.
// `from_player_x`: the band on the left starts at the player's x (sorceress,
// druid) instead of its x + 20 (mage, witch).
bool sees_player(Task* t, bool from_player_x)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float px = player_ref->base_x, dy = player_ref->base_y - t->y;
    if (!(dy > -SIGHT_DY && dy < SIGHT_DY))
        return false;
    const float sy = screen_y(t) + SIGHT_Y;
    if (creature_facing_right(t)) {
        // The box runs from the caster's front edge to the player's middle: caster x 100 and
        // player x 200 give a width of 200 + 20 - 100 - 40 = 80. This condition keeps the width
        // from going negative.
        if (!(px + PLAYER_MID > t->x + SIGHT_FRONT))
            return false;
        return coll_rect_hits_terrain(screen_x(t) + SIGHT_FRONT, sy, int32_t(px + PLAYER_MID - t->x - SIGHT_FRONT),
                                      SIGHT_HEIGHT) < TERRAIN;
    }
    if (!(t->x > px + PLAYER_MID))
        return false;
    // player_ref->x is used as a screen position, unlike base_x, because the terrain test takes
    // screen coordinates. The width is a difference of world positions and needs no conversion.
    const float from = player_ref->x + (from_player_x ? 0.0f : PLAYER_MID);
    return coll_rect_hits_terrain(from, sy, int32_t(t->x - px - PLAYER_MID), SIGHT_HEIGHT) < TERRAIN;
}

// A floor change that succeeded: the walker starts it afresh.
void floor_change_started(Task* t, int timer_slot)
{
    // To be called after mage_find_floor has succeeded: that sets the state and target, this
    // clears the speed and makes walking the state that drop returns to. A running druid therefore
    // walks after dropping.
    t->floats[MAGE_FLOAT_SPEED] = 0.0f;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[timer_slot] = 0;
    t->work[MAGE_WORK_RETURN] = MAGE_WALK;
}

bool is_one_of(int r, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), r) != values.end();
}

// The decision timer's draw: true when the update is done for this frame.
bool decide(Task* t, int timer_slot, int32_t at, int n, std::initializer_list<int> floor, std::initializer_list<int> turn)
{
    // Draws only once the timer is past the limit. A number in neither list takes 20 off, so with
    // a limit of 80 the next draw comes 20 updates later. A floor search that finds nothing leaves
    // the timer alone, and the next update draws again.
    int32_t& timer = t->work[timer_slot];
    if (++timer <= at)
        return false;
    const int r = rng_below(n);
    if (is_one_of(r, floor)) {
        if (!mage_find_floor(t))
            return false;
        floor_change_started(t, timer_slot);
        return true;
    }
    if (is_one_of(r, turn)) {
        start_turn(t, MAGE_WALK);
        return true;
    }
    timer -= DECIDE_BACK;
    return false;
}

// Turns its back on the player and runs.
void flee(Task* t)
{
    // sees_player has just found the player in front, so the turn puts the player behind, and
    // running is stored as the state to resume.
    t->work[MAGE_WORK_DECIDE] = 0;
    start_turn(t, MAGE_RUN);
}

// The spell of the cast, on the first frame of the release cell.
void release_spell(Task* t)
{
    // The update raises the timer before anything else, so in the release cell it is 0 only on the
    // update in which cast stepped to that cell. Testing the cell alone would spawn a spell on
    // each update of it.
    if (t->state != MAGE_CAST || t->anim_seq != CELL_RELEASE || t->work[CREATURE_WORK_TIMER] != 0)
        return;
    const int32_t v = variant_of(t);
    const int32_t* p = t->ints;
    const int32_t dir = t->work[CREATURE_WORK_FACING];
    // The variant doubles as the shot kind and arrives as ints[0], the values after it from
    // ints[1] on. For the bolt these are the facing, p10 as level and p13 as damage.
    task_push_int(v);
    switch (v) {
    case MAGE_VARIANT_MAGE:
        for (int32_t a : {dir, p[10], p[13], p[16]})
            task_push_int(a);
        break;
    case MAGE_VARIANT_SORCERESS:
        // The ball's values come first, then the pillar's: p14 arrives as ints[6], the pillar's
        // damage, and p17 as ints[7], its life in updates.
        for (int32_t a : {dir, p[10], p[13], p[16], p[11], p[14], p[17]})
            task_push_int(a);
        break;
    case MAGE_VARIANT_DRUID:
        // The facing last: the orb's heading while there is no player to aim at.
        for (int32_t a : {p[10], p[13], p[16], dir})
            task_push_int(a);
        break;
    default:
        // After the facing come three groups of level, damage and life, one for each stage of the
        // bolt: p10, p13, p16, then p11, p14, p17 for its children and p12, p15, p18 for theirs.
        for (int32_t a : {dir, p[10], p[13], p[16], p[11], p[14], p[17], p[12], p[15], p[18]})
            task_push_int(a);
        break;
    }
    creature_spawn_at(creature_facing_right(t) ? t->x + 40.0f : t->x, t->y + CENTRE);
    slot_spawn(t->list, mage_shot_create)->view = t->view;
}

// ---- gliders ----

void glider_cast_ended(Task* t)
{
    t->state = MAGE_GLIDE;
    t->anim_seq = 0;
    t->work[MAGE_WORK_GLIDE_TIMER] = 0;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[MAGE_WORK_AURA] = 0;
    t->work[MAGE_WORK_AIM] = 0;
    t->floats[MAGE_FLOAT_AIM] = 0.0f;
}

Task* glider_spell(const Task* t)
{
    return TaskRef(t->ptrs[MAGE_PTR_SPELL], t->work[MAGE_WORK_SPELL]).get();
}

// Raises the aura on the last wind-up cell; at full glow the spell of the kind is
// cast. A spell the full pool refused leaves the aura to fade.
void glider_raise(Task* t, int32_t kind)
{
    // Waits for the last wind-up cell; from there the aura gains 5 an update, so the spell leaves
    // on the 51st update of this cell.
    if (t->anim_seq != GLIDER_CELL_CAST_LAST)
        return;
    int32_t& aura = t->work[MAGE_WORK_AURA];
    aura = std::min(aura + FADE_IN, 255);
    if (aura < 255)
        return;
    const int32_t* p = t->ints;
    task_push_int(kind);
    // The beam takes p10 as its growth level and p14, arriving in ints[5], as damage. The chain
    // takes p10 as its level and p13, in ints[2], as damage.
    for (int32_t a : {p[10], p[13], p[16], p[11], p[14], p[17], p[12], p[15], p[18]})
        task_push_int(a);
    task_push_ptr(t);
    creature_spawn_at(t->x + CENTRE, t->y + CENTRE);
    Task* spell = slot_spawn(t->list, mage_shot_create);
    spell->view = t->view;
    // The hold functions go by this pointer. When it is null the aura starts to fade on the next
    // update, so a refused spell still brings the caster back to gliding.
    if (creature_made(spell)) {
        t->ptrs[MAGE_PTR_SPELL] = spell;
        t->work[MAGE_WORK_SPELL] = int32_t(spell->serial);
    } else {
        t->ptrs[MAGE_PTR_SPELL] = nullptr;
    }
    if (kind == MAGE_SHOT_CHAIN) {
        // 270 degrees points straight up, as y grows downward. The chain's head is created at the
        // same angle, so caster and chain agree at the start.
        t->floats[MAGE_FLOAT_AIM] = AIM_START;
        t->work[MAGE_WORK_AIM] = int32_t(AIM_START);
    }
    // The glide timer is reused from here on: chain_hold counts its steering time in it.
    t->work[MAGE_WORK_GLIDE_TIMER] = 0;
    t->state = MAGE_HOLD;
}

// The aura fades once the spell is gone.
void glider_aura_fade(Task* t)
{
    if (t->ptrs[MAGE_PTR_SPELL])
        return;
    int32_t& aura = t->work[MAGE_WORK_AURA];
    aura = std::max(aura - FADE_IN, 0);
    if (aura == 0)
        glider_cast_ended(t);
}

// The gliders' own guardian link, read in every state.
void glider_guardian_check(Task* t)
{
    // Checked before the common update, so that the dying state takes effect in the same frame.
    if (!guardian_lost(t))
        return;
    t->work[MAGE_WORK_MODE] = 0;
    t->life = 0;
    t->state = MAGE_GLIDER_DYING;
}

void aim_at_player(Task* t)
{
    if (!player_ref_valid || !player_ref)
        return;
    // Degrees run clockwise from the right. A player level with the caster on its left gives 180;
    // one straight above gives -90, which is stored as 270.
    float a = std::atan2(player_ref->base_y + AIM_PLAYER_Y - (t->y + CENTRE),
                         player_ref->base_x + PLAYER_MID - (t->x + CENTRE)) /
              DEG;
    if (a < 0.0f)
        a += 360.0f;
    t->floats[MAGE_FLOAT_AIM] = a;
    t->work[MAGE_WORK_AIM] = int32_t(a);
}

void draw_dying_copy(Task* t)
{
    const float s = t->floats[MAGE_FLOAT_GLOW_SCALE];
    // Shifts the scaled copy by half of its growth to keep it centred: at scale 1.5 that is (40 -
    // 60) / 2 = -10 on both axes.
    const float off = (COPY_SIZE - COPY_SIZE * s) / 2.0f;
    gx_set_blend_preset(4);
    creature_draw_cell_alpha(t, uint16_t(t->work[MAGE_WORK_SET]), t->anim_seq, 0, s, 0.0f, 0.0f, off, off,
                             uint8_t(std::clamp(t->work[MAGE_WORK_GLOW], 0, 255)));
}

}  // namespace

// ================================================================ casters

void mage_create(Task* t)
{
    const int32_t v = variant_of(t);
    const bool glider = v >= MAGE_VARIANT_WHITE;
    creature_init(t, caster_look(glider));
    // The look gives one draw function per family, so the variant's own update and draw functions
    // are set after creature_init.
    t->update_fn = VARIANT_UPDATE[v];
    t->work[MAGE_WORK_SET] = VARIANT_SET[v];
    if (v == MAGE_VARIANT_WHITE)
        t->draw_fn = whitemage_draw;
    else if (v == MAGE_VARIANT_BLACK)
        t->draw_fn = blackmage_draw;
    if (glider)
        t->ptrs[MAGE_PTR_SPELL] = nullptr;
    t->floats[MAGE_FLOAT_AIM] = v == MAGE_VARIANT_BLACK ? AIM_START : 0.0f;

    // A placed caster answers to no guardian, whatever its p19 says.
    const bool placed = t->slot && t->slot->placement;
    const int32_t mode = placed ? 0 : std::max(t->ints[19], 0);
    t->work[MAGE_WORK_MODE] = mode;
    if (mode == 1) {
        set_alphas(t, 0);
        set_depth(t, true);
        // Without a post-update function an image registers no boxes, so it is scenery until its
        // shot leaves.
        t->post_update_fn = nullptr;
        t->after_hit_fn = nullptr;
        t->state = MAGE_IMAGE_APPEARING;
        t->anim_seq = glider ? GLIDER_CELL_CAST : CELL_TURN;
        t->pause_mask = TASK_PAUSE_TRANSITION;
    } else if (mode >= 2) {
        set_alphas(t, 0);
        t->state = MAGE_SUMMONED_APPEARING;
        t->anim_seq = glider ? GLIDER_CELL_CAST : 0;
    }
    if (mode >= 1) {
        Task* g = static_cast<Task*>(t->ptrs[MAGE_PTR_GUARDIAN]);
        t->work[MAGE_WORK_GUARDIAN] = g ? int32_t(g->serial) : 0;
    }

    // Each strength level takes one update off the periods and adds one base step to the speeds: s
    // = 2 gives a period of 5 and a walking speed of 3 * 0.42 = 1.26.
    const int32_t s = std::max(t->ints[3], 0);
    t->work[MAGE_WORK_PERIOD] = PERIOD_BASE - s;
    const float level = float(s + 1);
    if (glider) {
        t->work[MAGE_WORK_GLOW] = GLIDER_GLOW_START;
        t->floats[MAGE_FLOAT_SPEED] = level * GLIDE_STEP;
        t->floats[MAGE_FLOAT_GLOW_SCALE] = 1.0f;
    } else {
        t->work[MAGE_WORK_RUN_PERIOD] = RUN_PERIOD_BASE - s;
        t->floats[MAGE_FLOAT_WALK_TOP] = level * WALK_STEP;
        t->floats[MAGE_FLOAT_WALK_ACCEL] = level * WALK_STEP / ACCEL_SHARE;
        t->floats[MAGE_FLOAT_RUN_TOP] = level * RUN_STEP;
        t->floats[MAGE_FLOAT_RUN_ACCEL] = level * RUN_STEP / ACCEL_SHARE;
        t->floats[MAGE_FLOAT_WAVE] = WAVE_COEFFICIENT;
    }
}

bool mage_walker_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // Images and walkers still appearing end at once, with no effect, when the guardian's task is
    // gone, and they do not look at its life. In the other states a guardian without life is
    // enough, and the walker is defeated instead.
    const bool guardian_states = in_image_states(t) || t->state == MAGE_SUMMONED_APPEARING;
    if (guardian_states) {
        if (!guardian(t))
            return false;
    } else if (guardian_lost(t)) {
        // One already beaten keeps its one defeat effect.
        const bool beaten = t->state == MAGE_DEFEATED;
        // Mode 0 keeps this branch from running again and mage_destroy from reporting to the
        // guardian.
        t->work[MAGE_WORK_MODE] = 0;
        t->life = 0;
        t->state = MAGE_DEFEATED;
        if (!beaten)
            fx_spawn_defeat_effect(0, t, 0, 0, t->x + CENTRE, t->y + CENTRE, 0);
    }
    // Corrects overlap only: a negative floor distance lifts the walker, a positive ceiling
    // distance presses it down. Nothing pulls it toward a floor further below. Rising and dropping
    // walkers are left out, as the floors they pass through would catch them.
    if (!guardian_states && t->state != MAGE_RISE && t->state != MAGE_DROP) {
        const float sunk = coll_floor_distance(nullptr, t, FEET.x, FEET.y, int32_t(FEET.width), int32_t(FEET.height));
        if (sunk < 0.0f)
            t->y += sunk;
        const float head = coll_ceiling_distance(t, FEET.x, FEET.y, int32_t(FEET.width));
        if (head > 0.0f)
            t->y += head;
    }
    switch (t->state) {
    case MAGE_WALK:
        walk(t, false);
        break;
    case MAGE_RUN:
        walk(t, true);
        break;
    case MAGE_TURN:
        cool_down(t);
        turn_step(t, t->work[MAGE_WORK_RETURN]);
        break;
    case MAGE_RISE:
        rise(t);
        break;
    case MAGE_DROP:
        drop(t);
        break;
    case MAGE_IDLE:
        break;
    case MAGE_CAST:
        cast(t);
        break;
    case MAGE_IMAGE_APPEARING:
    case MAGE_IMAGE_WAITING:
    case MAGE_IMAGE_LEAVING:
        return image_step(t, false);
    case MAGE_SUMMONED_APPEARING:
        walk_cells(t, t->work[MAGE_WORK_PERIOD]);
        if (fade_in(t, FADE_IN))
            t->state = MAGE_WALK;
        break;
    default: {
        // The cell itself records that dying has begun, so creature_dying_step is told of a first
        // update just once.
        const bool first = t->anim_seq != CELL_DEAD;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

// Changes nothing and returns false during the cool-down. The volley slot cleared here is also the
// decision timer of the mage and the witch; the two uses do not clash because decisions run only
// while walking.
bool mage_start_cast(Task* t)
{
    if (t->work[MAGE_WORK_COOL] > 0)
        return false;
    t->state = MAGE_CAST;
    t->anim_seq = CELL_CAST;
    t->work[MAGE_WORK_VOLLEY] = 0;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Looks for a floor in another band at the walker's present x. On success it sets the state, cell,
// target height and front depth; on failure it leaves the walker as it was, so callers can carry
// on in the same state.
bool mage_find_floor(Task* t)
{
    // Screen y 165 gives 85 / 80, band 1; a y under 160 gives band 0.
    const int32_t own = std::max(int32_t(screen_y(t)) - BAND, 0) / BAND;
    int32_t order[2 * 3] = {};
    int count = 0;
    // The order decides which floor wins when several would do. 0 searches from the top band down,
    // 1 from the bottom up, and other draws work outward from the walker's own band: own = 2 with
    // a draw of 2 gives 1, 3, 0, 4, -1, 5.
    const int32_t r = shot_masked_draw(3);
    if (r < 2) {
        for (int i = 0; i < BANDS; i++)
            order[count++] = r == 0 ? i : BANDS - 1 - i;
    } else {
        const int32_t first = r == 2 ? -1 : 1;
        for (int k = 1; k <= 3; k++) {
            order[count++] = own + first * k;
            order[count++] = own - first * k;
        }
    }
    const float sx = screen_x(t);
    for (int k = 0; k < count; k++) {
        const int32_t i = order[k];
        // The outward order can leave the range 0 to 4, so such entries are dropped here together
        // with the walker's own band.
        if (i < 0 || i >= BANDS || i == own)
            continue;
        const float top = float(BAND * (i + 1));
        // A floor qualifies when the 38 x 30 px body space is free and there is terrain in the 9
        // px strip that starts 40 px below the band's top, under the feet.
        if (coll_rect_solid(sx + 1.0f, top, 38, 30) >= TERRAIN || coll_rect_solid(sx + 1.0f, top + 40.0f, 38, 9) < TERRAIN)
            continue;
        const float target = t->draw_y + top;
        const float dy = target - t->y;
        // The sign picks the way, as y grows downward. A target within 10 px counts as the present
        // height and the search goes on.
        if (dy > BAND_NEAR) {
            t->state = MAGE_DROP;
        } else if (dy < -BAND_NEAR) {
            t->state = MAGE_RISE;
            t->floats[MAGE_FLOAT_BASE_X] = t->x;
            t->work[MAGE_WORK_WAVE] = BAND;
            t->work[MAGE_WORK_SIDE] = creature_facing_right(t) ? -1 : 1;
        } else {
            continue;
        }
        t->anim_seq = CELL_MOVE;
        t->floats[MAGE_FLOAT_TARGET_Y] = target;
        set_depth(t, true);
        return true;
    }
    return false;
}

namespace {

// A walker's update: the common part, then the variant's decisions (which end
// the frame's work early by returning), then the spell on its release frame.
bool walker_variant(Task* t, void (*decisions)(Task*))
{
    if (!mage_walker_update(t))
        return false;
    decisions(t);
    // Comes last because it looks for the release cell that cast may have reached earlier in this
    // same update.
    release_spell(t);
    return true;
}

void mage_decisions(Task* t)
{
    // When decide returns true the walker is already changing floors, and starting a cast here
    // would overwrite that state.
    if (t->state != MAGE_WALK || decide(t, MAGE_WORK_VOLLEY, MAGE_DECIDE_AT, 11, {4, 6, 9}, {}))
        return;
    if (sees_player(t, false))
        mage_start_cast(t);
}

void sorceress_decisions(Task* t)
{
    if (t->state != MAGE_WALK)
        return;
    // A smaller y is higher up. Above the player the sorceress casts as soon as the cool-down
    // allows, without having to see the player, as her ball falls.
    const bool higher = player_ref_valid && player_ref && t->y < player_ref->base_y;
    if ((higher && mage_start_cast(t)) ||
        decide(t, MAGE_WORK_DECIDE, SORCERESS_DECIDE_AT, 11, {4, 9}, {6, 7, 8}))
        return;
    // Seeing the player ahead makes her leave for another floor instead of casting.
    if (sees_player(t, true) && mage_find_floor(t))
        floor_change_started(t, MAGE_WORK_DECIDE);
}

void druid_decisions(Task* t)
{
    if (t->state == MAGE_WALK) {
        // The orb aims itself, so a walking druid casts whenever it has cooled down and uses its
        // sight only to flee.
        if (mage_start_cast(t) || decide(t, MAGE_WORK_DECIDE, DRUID_DECIDE_AT, 11, {4, 6, 9}, {}))
            return;
    } else if (t->state == MAGE_RUN) {
        decide(t, MAGE_WORK_DECIDE, DRUID_RUN_DECIDE_AT, 11, {4, 8, 9}, {});
    } else {
        return;
    }
    if (sees_player(t, true))
        flee(t);
}

void witch_decisions(Task* t)
{
    if (t->state != MAGE_WALK || decide(t, MAGE_WORK_VOLLEY, WITCH_DECIDE_AT, 10, {4, 9}, {6, 7, 8}))
        return;
    if (sees_player(t, false))
        mage_start_cast(t);
}

}  // namespace

bool mage_update(Task* t)
{
    return walker_variant(t, mage_decisions);
}

bool sorceress_update(Task* t)
{
    return walker_variant(t, sorceress_decisions);
}

bool druid_update(Task* t)
{
    return walker_variant(t, druid_decisions);
}

bool witch_update(Task* t)
{
    return walker_variant(t, witch_decisions);
}

bool mage_glider_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case MAGE_GLIDE: {
        const CreatureRect& f = GLIDE_FEET;
        if (coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, t->floats[MAGE_FLOAT_SPEED], f.x, f.y,
                             f.width, f.height) != 0) {
            // Set by hand instead of through start_turn, which would zero the speed: a glider gets
            // its speed once, in mage_create, and would not move again.
            t->state = MAGE_TURN;
            t->anim_seq = CELL_TURN;
            t->work[MAGE_WORK_TURN_STEP] = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
            break;
        }
        int32_t& timer = t->work[MAGE_WORK_GLIDE_TIMER];
        timer++;
        walk_cells(t, t->work[MAGE_WORK_PERIOD]);
        // Two of the ten draws start a wind-up; after the others the next draw comes 60 updates
        // later.
        if (timer > GLIDE_DECIDE_AT) {
            const int r = rng_below(10);
            if (r == 2 || r == 6) {
                timer = 0;
                t->anim_seq = GLIDER_CELL_CAST;
                t->work[CREATURE_WORK_TIMER] = 0;
                t->state = MAGE_WINDUP;
            } else {
                timer -= GLIDE_DECIDE_BACK;
            }
        }
        break;
    }
    case MAGE_TURN:
        turn_step(t, MAGE_GLIDE);
        break;
    case MAGE_WINDUP:
        if (t->anim_seq < GLIDER_CELL_CAST_LAST && timer_over(t, t->work[MAGE_WORK_PERIOD]))
            t->anim_seq++;
        break;
    // These states are carried on by glider_variant once this function has returned.
    case MAGE_HOLD:
    case MAGE_IMAGE_APPEARING:
    case MAGE_IMAGE_WAITING:
    case MAGE_IMAGE_LEAVING:
        break;
    case MAGE_SUMMONED_APPEARING:
        if (fade_in(t, FADE_IN)) {
            t->state = MAGE_GLIDE;
            t->work[CREATURE_WORK_TIMER] = 0;
        }
        break;
    default: {
        // Full alpha marks the first dying update, on which the sound and the drop belong. A
        // glider that is still fading in when its guardian is lost is below 255 and gets neither.
        const bool first = creature_alpha(t) == FULL;
        if (first) {
            play(SOUND_GLIDER_DEFEAT);
            drop_spawn(t, t->ints[2] & 0xFF, 0, t->ints[6], t->x, t->y + GLIDER_DROP_Y, GLIDER_DROP_WIDTH);
        }
        return creature_glow_fade_step(t, first, t->work[MAGE_WORK_GLOW], t->floats[MAGE_FLOAT_GLOW_SCALE]);
    }
    }
    return true;
}

namespace {

// A glider's update: its guardian, the common part, the image's states, the
// aura raised to the spell of its kind, then `hold` from the update after the cast.
bool glider_variant(Task* t, int32_t kind, void (*hold)(Task*))
{
    glider_guardian_check(t);
    if (!mage_glider_update(t))
        return false;
    if (in_image_states(t))
        return image_step(t, true);
    if (t->state == MAGE_WINDUP)
        glider_raise(t, kind);
    else if (t->state == MAGE_HOLD)
        hold(t);
    return true;
}

// The white mage waits while its beam lives, then lets the aura fade.
void beam_hold(Task* t)
{
    // Once the beam's task has ended the reference yields null. Clearing the pointer is what
    // allows the aura to fade, from this same update on.
    if (t->ptrs[MAGE_PTR_SPELL] && !glider_spell(t))
        t->ptrs[MAGE_PTR_SPELL] = nullptr;
    glider_aura_fade(t);
}

// The black mage steers its chain at the player, then sends it the end signal.
void chain_hold(Task* t)
{
    if (Task* head = glider_spell(t)) {
        // Steers for 600 updates, then writes the fading state into the chain's head. The links
        // notice their leader fading and follow, so no signal to them is needed.
        if (++t->work[MAGE_WORK_GLIDE_TIMER] <= CHAIN_STEER) {
            aim_at_player(t);
        } else {
            head->state = MAGE_ORB_FADING;
            t->ptrs[MAGE_PTR_SPELL] = nullptr;
            play(SOUND_CHAIN_END);
        }
    } else {
        t->ptrs[MAGE_PTR_SPELL] = nullptr;
    }
    glider_aura_fade(t);
}

}  // namespace

bool whitemage_update(Task* t)
{
    return glider_variant(t, MAGE_SHOT_BEAM, beam_hold);
}

bool blackmage_update(Task* t)
{
    return glider_variant(t, MAGE_SHOT_CHAIN, chain_hold);
}

bool mage_hit(Task* t)
{
    const HitRule rule = {.spark = WALKER_BOX,
                          .dying_state = MAGE_DEFEATED,
                          .point_x = CENTRE,
                          .point_y = CENTRE,
                          .drop_kind = uint8_t(t->ints[2]),
                          .drop_flag = t->ints[6]};
    creature_after_hit(t, rule);
    return true;
}

bool mage_glider_hit(Task* t)
{
    // No drop is given here, because a dying glider spawns its own in mage_glider_update.
    const HitRule rule = {.spark = GLIDER_BOX, .dying_state = MAGE_GLIDER_DYING, .defeat_kind = -1};
    creature_after_hit(t, rule);
    return true;
}

void mage_post_update(Task* t)
{
    // Registers no boxes while a summoned caster is still fading in or once its life is gone. The
    // gliders follow the same rule.
    if (t->state == MAGE_SUMMONED_APPEARING || t->life <= 0)
        return;
    creature_register_pair(t, WALKER_BOX, t->ints[5]);
}

void mage_glider_post_update(Task* t)
{
    if (t->state == MAGE_SUMMONED_APPEARING || t->life <= 0)
        return;
    creature_register_pair(t, GLIDER_BOX, t->ints[5]);
}

void mage_draw(Task* t)
{
    creature_draw_cell(t, uint16_t(t->work[MAGE_WORK_SET]), 0.0f, 0.0f, 0.0f, 0.0f);
}

void whitemage_draw(Task* t)
{
    mage_draw(t);
    if (t->life < 1) {
        draw_dying_copy(t);
        return;
    }
    if (t->work[MAGE_WORK_AURA] >= 1) {
        gx_set_blend_preset(4);
        creature_draw_cell_alpha(t, WHITEMAGE_SET, GLIDER_AURA_CELL, 0, 1.0f, 0.0f, 0.0f, AURA_OFFSET, AURA_OFFSET,
                                 uint8_t(std::min(t->work[MAGE_WORK_AURA], 255)));
    }
}

void blackmage_draw(Task* t)
{
    if (t->life < 1) {
        mage_draw(t);
        draw_dying_copy(t);
        return;
    }
    // Drawn before the body, where the white mage's aura comes after it, and turned by the aim
    // angle, so it follows the steering.
    if (t->work[MAGE_WORK_AURA] > 0) {
        gx_set_blend_preset(9);
        creature_draw_cell_alpha(t, BLACKMAGE_SET, GLIDER_AURA_CELL, uint16_t(t->work[MAGE_WORK_AIM]), 1.0f, 0.0f,
                                 0.0f, AURA_OFFSET, AURA_OFFSET, uint8_t(std::min(t->work[MAGE_WORK_AURA], 255)));
    }
    mage_draw(t);
}

void mage_destroy(Task* t)
{
    // Only the walkers report: the guardian keeps its other work slots for itself.
    const int32_t v = variant_of(t);
    // Variants 0 to 3 clear the guardian's slots 17 to 20. A walker that outlived its guardian is
    // in mode 0 by now and writes nothing.
    if (t->work[MAGE_WORK_MODE] == 2 && v <= MAGE_VARIANT_WITCH)
        if (Task* g = guardian(t))
            g->work[17 + v] = 0;
    slot_release(t, t->life);
}

// ================================================================ spells

namespace {

struct ShotKind {
    bool front;
    uint16_t cell;
    uint16_t set;
    int32_t period_base;  // frame period 'base - L'
    float draw_x, draw_y;
    CreatureRect box;
    int32_t bits;  // attacker bits of the box
    float speed_step;  // (L + 1) x this
    Sound sound;
};
// Indexed by shot kind: 0 to 3 are the walkers' spells in variant order, 4 and 5 the later stages
// of the witch's bolt, 6 the beam and 7 the chain. The first four rows must keep the variant order
// because release_spell passes the variant as the kind.
constexpr ShotKind SHOT_KINDS[8] = {
    {false, 13, MAGE_SET, 4, -10, -10, {-5, -5, 10, 10}, 8, 1.23f, {71, 127, 25}},
    {true, 13, SORCERESS_SET, 4, -10, -20, {0, -10, 20, 20}, 2, 0.87f, {53, 127, -75}},
    {true, 13, DRUID_SET, 8, -10, -10, {-5, -5, 10, 10}, 1, 0.51f, {154, 127, 275}},
    {false, 13, WITCH_SET, 8, -20, -20, {-15, -15, 30, 30}, 0, 0.88f, {127, 127, 50}},
    {false, 15, WITCH_SET, 6, -10, -10, {-2, -2, 16, 16}, 0, 1.08f, {52, 124, 125}},
    {false, 17, WITCH_SET, 4, -10, -10, {-5, -5, 10, 10}, 0, 1.3f, {52, 124, 250}},
    {true, 6, 0, 0, 0, 0, {0, 0, 0, 0}, 0, 3.5f, {126, 127, -125}},
    {true, 6, BLACKMAGE_SET, 0, 0, 0, {0, 0, 0, 0}, 0, 0.64f, {149, 122, -275}},
};
// Six entries are enough, since mage_shot_create returns before using this table for the beam and
// the chain.
constexpr TaskBoolFn SHOT_UPDATE[6] = {mage_shot_update,  sorceress_shot_update, druid_shot_update,
                                       witch_shot_update, witch_shot_update,     witch_shot_update};

// The sorceress's ball and pillar.
constexpr float BALL_FALL_STEP = 0.047f, BALL_FALL_TOP = 7.0f, BALL_RISE_STEP = -0.83f;
constexpr float BALL_DRIFT_STEP = 0.01f;
constexpr CreatureRect BALL_FLOOR = {-10, -20, 20, 20};
constexpr CreatureRect PILLAR_BOX = {-12, -30, 24, 30};
constexpr float PILLAR_DRAW_X = -14.0f, PILLAR_DRAW_Y = -40.0f;
constexpr int32_t PILLAR_BITS = 2;
constexpr uint16_t PILLAR_CELL = 15;
// The witch's bolts: their walls and floors, and the split headings.
constexpr CreatureRect WITCH_BOX = {-15, -15, 30, 30};
constexpr CreatureRect SPLIT_BOX = {-8, -8, 16, 16};
constexpr CreatureRect LAST_BOX = {-5, -5, 10, 10};
// Children leave 25 degrees to either side of a centre heading: 330 gives 305 and 355.
constexpr int32_t SPLIT_SPREAD = 25;
// The witch bolt's two children, by its direction: at a wall, at the end of its life.
constexpr int32_t SPLIT_WALL_RIGHT[2] = {210, 150}, SPLIT_END_RIGHT[2] = {330, 30};
// The orb's aim at the player.
constexpr float ORB_PLAYER_Y = 24.0f;
// The beam.
constexpr float BEAM_TAIL_SHARE = -50.0f / 220.0f;
constexpr float BEAM_BOX = 40.0f;
// The picture is 220 px long and is stretched to the beam's length, with 50 / 220 of it behind the
// origin. At length 220 the beam reaches from -50 to 170 px along its heading.
constexpr float BEAM_U = 680.0f, BEAM_V = 280.0f, BEAM_W = 220.0f, BEAM_H = 40.0f;
// The chain.
constexpr float CHAIN_GAP = 60.0f, CHAIN_BOUND = 60.0f, CHAIN_SPIN_STEP = 0.028f, LINK_SPIN_STEP = 0.6f;
constexpr int32_t CHAIN_LINKS = 6;
constexpr float CHAIN_BOX = 60.0f, CHAIN_DRAW = -40.0f;
constexpr uint16_t CHAIN_CELL = 7;
constexpr int CHAIN_FADE_END = 16;
// The angled shot.
constexpr int32_t ANGLED_LAYER = 7;
constexpr int ANGLED_FADE_IN = 15, ANGLED_FADE_OUT = 5;
constexpr float ANGLED_STEP = 10.0f, ANGLED_RUN = 349.0f, ANGLED_HEAD = 10.0f;

const CreatureLook shot_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = MAGE_SHOT_WORK_SLOTS,
    .float_slots = MAGE_SHOT_FLOAT_SLOTS,
    .after_hit = mage_shot_hit,
    .draw = mage_shot_draw,
    .post_update = mage_shot_post_update,
};

int32_t level_of(int32_t value)
{
    return std::max(value, 0);
}

float shot_sx(const Task* t)
{
    return t->x - t->draw_x;
}
float shot_sy(const Task* t)
{
    return t->y - t->draw_y;
}

bool on_screen_x(const Task* t)
{
    return shot_sx(t) >= 0.0f && shot_sx(t) <= SCREEN_W;
}
bool on_screen_y(const Task* t)
{
    return shot_sy(t) >= 0.0f && shot_sy(t) <= SCREEN_H;
}
bool strictly_on_screen(const Task* t)
{
    return shot_sx(t) > 0.0f && shot_sx(t) < SCREEN_W && shot_sy(t) > 0.0f && shot_sy(t) < SCREEN_H;
}

// The box lives in the task's slots, not just in SHOT_KINDS, so that the ball can change it on
// becoming the pillar.
void set_box(Task* t, CreatureRect box)
{
    t->floats[MAGE_SHOT_FLOAT_BOX_X] = box.x;
    t->floats[MAGE_SHOT_FLOAT_BOX_Y] = box.y;
    t->floats[MAGE_SHOT_FLOAT_BOX_W] = box.width;
    t->floats[MAGE_SHOT_FLOAT_BOX_H] = box.height;
}

// Stores the direction and the velocity. The beam and the angled shot pass speed 0, as they place
// themselves by the cosine and sine alone. 90 degrees points down.
void set_heading(Task* t, float degrees, float speed)
{
    t->work[MAGE_SHOT_WORK_HEADING] = int32_t(degrees);
    t->floats[MAGE_SHOT_FLOAT_COS] = std::cos(degrees * DEG);
    t->floats[MAGE_SHOT_FLOAT_SIN] = std::sin(degrees * DEG);
    t->floats[MAGE_SHOT_FLOAT_VX] = t->floats[MAGE_SHOT_FLOAT_COS] * speed;
    t->floats[MAGE_SHOT_FLOAT_VY] = t->floats[MAGE_SHOT_FLOAT_SIN] * speed;
}

// Degrees from (x, y) toward the player's point + (20, dy), in 0..360; the
// fallback while there is no player.
float heading_to_player(float x, float y, float dy, float fallback)
{
    if (!player_ref_valid || !player_ref)
        return fallback;
    float a = std::atan2(player_ref->base_y + dy - y, player_ref->base_x + PLAYER_MID - x) / DEG;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

// The frame timer; the cell steps through `count` cells from `first` when it passes the period.
void shot_cells(Task* t, uint16_t first, uint16_t count)
{
    if (!timer_over(t, t->work[MAGE_SHOT_WORK_PERIOD]))
        return;
    t->anim_seq = t->anim_seq < first || t->anim_seq >= first + count - 1 ? first : uint16_t(t->anim_seq + 1);
}

void shot_frame(Task* t, uint16_t first, uint16_t count)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    shot_cells(t, first, count);
}

bool moving_right(const Task* t)
{
    return t->work[MAGE_SHOT_WORK_DIR] != 0;
}

// A wall ahead of a level shot: the distance out of it, or 0.
float wall_ahead(Task* t, CreatureRect box, bool right)
{
    const float d = coll_wall_distance(nullptr, t, box.x, box.y, right, int32_t(box.width), int32_t(box.height));
    // Callers add the result to x to leave the wall. 0 stands for no overlap, so a shot that
    // merely touches a wall flies on.
    return (right ? d < 0.0f : d > 0.0f) ? d : 0.0f;
}

void spawn_witch_child(Task* t, int32_t kind, int32_t heading, int first_arg, int args)
{
    task_push_int(kind);
    task_push_int(heading);
    for (int i = 0; i < args; i++)
        task_push_int(t->ints[first_arg + i]);
    creature_spawn_at(t->x, t->y);
    slot_spawn(t->list, mage_shot_create)->view = t->view;
}

void split_two(Task* t, int32_t kind, int32_t first, int32_t second)
{
    // Values for later stages start at ints[5]. The first split hands on six, so its children
    // again find the next stage's three at ints[5]; the second split hands on those three.
    const int args = kind == MAGE_SHOT_WITCH_SPLIT ? 6 : 3;
    spawn_witch_child(t, kind, first, 5, args);
    spawn_witch_child(t, kind, second, 5, args);
}

// The witch's bolt: a wall splits it back, the end of its life forward.
bool witch_bolt(Task* t)
{
    t->work[MAGE_SHOT_WORK_AGE]++;
    shot_frame(t, 13, 2);
    const bool right = moving_right(t);
    const float speed = t->floats[MAGE_SHOT_FLOAT_VX];
    t->x += right ? speed : -speed;
    if (right ? shot_sx(t) > SCREEN_W : shot_sx(t) < 0.0f)
        return false;
    // 210 points up and left, 150 down and left, and 330 and 30 are their counterparts to the
    // right. A bolt flying left uses the pairs the other way round.
    const int32_t* back = right ? SPLIT_WALL_RIGHT : SPLIT_END_RIGHT;
    const int32_t* ahead = right ? SPLIT_END_RIGHT : SPLIT_WALL_RIGHT;
    if (const float d = wall_ahead(t, WITCH_BOX, right); d != 0.0f) {
        t->x += d;
        split_two(t, MAGE_SHOT_WITCH_SPLIT, back[0], back[1]);
        return false;
    }
    if (t->work[MAGE_SHOT_WORK_AGE] > t->ints[4]) {
        split_two(t, MAGE_SHOT_WITCH_SPLIT, ahead[0], ahead[1]);
        return false;
    }
    return true;
}

// The second stage: what it meets sets the centre of its two children.
bool witch_split(Task* t)
{
    t->work[MAGE_SHOT_WORK_AGE]++;
    shot_frame(t, 15, 2);
    const float vx = t->floats[MAGE_SHOT_FLOAT_VX], vy = t->floats[MAGE_SHOT_FLOAT_VY];
    t->x += vx;
    if (!on_screen_x(t))
        return false;
    // -1 means that nothing was met; the headings set below are never negative, so the two cannot
    // be confused.
    int32_t c = -1;
    const bool right = vx >= 0.0f;
    const CreatureRect& b = SPLIT_BOX;
    if (const float d = wall_ahead(t, b, right); d != 0.0f) {
        t->x += d;
        c = right ? (vy < 0.0f ? 150 : 210) : (vy < 0.0f ? 30 : 280);
    } else {
        t->y += vy;
        if (!on_screen_y(t))
            return false;
        // Only the surface ahead is tested. A ceiling sends the children down and a floor sends
        // them up, and both keep the horizontal direction: 150 or 30, and 210 or 330.
        if (vy < 0.0f) {
            const float d = coll_ceiling_distance(t, b.x, b.y, int32_t(b.width));
            if (d > 0.0f) {
                t->y += d;
                c = vx < 0.0f ? 150 : 30;
            }
        } else {
            const float d = coll_floor_distance(nullptr, t, b.x, b.y, int32_t(b.width), int32_t(b.height));
            if (d < 0.0f) {
                t->y += d;
                c = vx < 0.0f ? 210 : 330;
            }
        }
        // With nothing met by the end of its life, the bolt splits around its own heading: 30
        // gives children at 5 and 55.
        if (c < 0 && t->work[MAGE_SHOT_WORK_AGE] > t->ints[4])
            c = t->work[MAGE_SHOT_WORK_HEADING];
    }
    if (c < 0)
        return true;
    split_two(t, MAGE_SHOT_WITCH_LAST, c - SPLIT_SPREAD, c + SPLIT_SPREAD);
    return false;
}

// The last stage bounces off what it meets; after its life it fades harmless.
bool witch_last(Task* t)
{
    t->work[MAGE_SHOT_WORK_AGE]++;
    shot_frame(t, 17, 2);
    float& vx = t->floats[MAGE_SHOT_FLOAT_VX];
    float& vy = t->floats[MAGE_SHOT_FLOAT_VY];
    const CreatureRect& b = LAST_BOX;
    t->x += vx;
    if (!on_screen_x(t))
        return false;
    // The x move is settled before y changes, so a wall flips only vx and a floor or ceiling only
    // vy.
    if (const float d = wall_ahead(t, b, vx >= 0.0f); d != 0.0f) {
        t->x += d;
        vx = -vx;
    }
    t->y += vy;
    if (!on_screen_y(t))
        return false;
    if (vy < 0.0f) {
        const float d = coll_ceiling_distance(t, b.x, b.y, int32_t(b.width));
        if (d > 0.0f) {
            t->y += d;
            vy = -vy;
        }
    } else {
        const float d = coll_floor_distance(nullptr, t, b.x, b.y, int32_t(b.width), int32_t(b.height));
        if (d < 0.0f) {
            t->y += d;
            vy = -vy;
        }
    }
    if (t->state == 2) {
        if (t->work[MAGE_SHOT_WORK_AGE] > t->ints[4]) {
            // Boxes and hit reaction end here, but the movement and bouncing above go on through
            // the fade.
            t->state = 3;
            t->post_update_fn = nullptr;
            t->after_hit_fn = nullptr;
        }
        return true;
    }
    fade_out(t, CREATURE_FADE_STEP);
    return creature_alpha(t) != 0;
}

void beam_create(Task* t, Task* caster)
{
    t->update_fn = whitemage_beam_update;
    t->post_update_fn = whitemage_beam_post_update;
    t->draw_fn = whitemage_beam_draw;
    t->after_hit_fn = nullptr;
    const bool right = caster && caster->work[CREATURE_WORK_FACING] != 0;
    set_heading(t, heading_to_player(t->x, t->y, AIM_PLAYER_Y, right ? 0.0f : 180.0f), 0.0f);
    t->floats[MAGE_SHOT_FLOAT_GROWTH] = float(level_of(t->ints[1]) + 1) * SHOT_KINDS[MAGE_SHOT_BEAM].speed_step;
    t->floats[MAGE_SHOT_FLOAT_LENGTH] = 0.0f;
    t->floats[MAGE_SHOT_FLOAT_TAIL] = 0.0f;
}

void chain_orb_init(Task* t, float spin_top)
{
    t->after_hit_fn = nullptr;
    t->post_update_fn = blackmage_chain_post_update;
    t->draw_fn = blackmage_chain_draw;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->layer = 0;
    t->floats[MAGE_SHOT_FLOAT_SPIN] = 0.0f;
    t->floats[MAGE_SHOT_FLOAT_SPIN_TOP] = spin_top;
    set_alphas(t, 0);
}

void orb_angle(Task* t, float a)
{
    t->floats[MAGE_SHOT_FLOAT_ANGLE] = a;
    t->work[MAGE_SHOT_WORK_HEADING] = int32_t(a);
}

// One orb's swing toward its leader's angle, held within 60 degrees of it, and its
// place 60 px from the leader's point.
void chain_swing(Task* t, float target, int32_t target_whole, float px, float py)
{
    float& a = t->floats[MAGE_SHOT_FLOAT_ANGLE];
    float& spin = t->floats[MAGE_SHOT_FLOAT_SPIN];
    const float top = t->floats[MAGE_SHOT_FLOAT_SPIN_TOP];
    // Finds the shorter way round in whole degrees: target 10 and orb 350 give -340, which is
    // below -180, so the angle grows through 360.
    const int32_t d = target_whole - t->work[MAGE_SHOT_WORK_HEADING];
    spin += ((d >= 0 && d <= 180) || d < -180) ? CHAIN_SPIN_STEP : -CHAIN_SPIN_STEP;
    // The spin builds up by 0.028 an update and is not stopped at the target, so the orb swings
    // past and comes back. At level 0 the head needs 23 updates to reach its top of 0.64.
    spin = std::clamp(spin, -top, top);
    a += spin;
    if (a >= 360.0f)
        a -= 360.0f;
    else if (a < 0.0f)
        a += 360.0f;
    float lo = target - CHAIN_BOUND, hi = target + CHAIN_BOUND;
    if (lo < 0.0f)
        lo += 360.0f;
    if (hi > 360.0f)
        hi -= 360.0f;
    // Both differences are read round the circle. Target 10 gives lo 310 and hi 70: an orb at 300
    // is 10 below and is set to 310, one at 100 is 30 above and is set to 70.
    const float below = lo - a, above = a - hi;
    if ((below > 0.0f && below < 180.0f) || below < -180.0f)
        a = lo;
    else if ((above > 0.0f && above < 180.0f) || above < -180.0f)
        a = hi;
    orb_angle(t, a);
    t->x = px + CHAIN_GAP * std::cos(a * DEG);
    t->y = py + CHAIN_GAP * std::sin(a * DEG);
}

// An orb's life after its swing: appearing (then the next link), swinging, fading.
bool chain_orb_state(Task* t, int32_t number)
{
    switch (t->state) {
    case 0:
        if (fade_in(t, CREATURE_FADE_STEP)) {
            t->state = 1;
            // An orb spawns its follower only when it is opaque itself, so the chain grows one orb
            // at a time. The head counts as 0, which makes seven orbs in a full chain.
            if (number < CHAIN_LINKS) {
                task_push_int(number + 1);
                task_push_int(t->ints[1]);
                task_push_int(t->ints[2]);
                task_push_ptr(t);
                creature_spawn_at(t->x, t->y);
                slot_spawn(t->list, blackmage_chain_link_create)->view = t->view;
            }
        }
        return true;
    case MAGE_ORB_FADING:
        fade_out(t, CREATURE_FADE_STEP);
        return creature_alpha(t) >= CHAIN_FADE_END;
    default:
        return true;
    }
}

Task* orb_leader(const Task* t)
{
    return TaskRef(t->ptrs[MAGE_SHOT_PTR_LEADER], t->work[MAGE_SHOT_WORK_SERIAL]).get();
}

// With the pointer cleared the orb stays where it is while it fades, and the updates do not come
// here again.
void forget_leader(Task* t)
{
    t->ptrs[MAGE_SHOT_PTR_LEADER] = nullptr;
    t->state = MAGE_ORB_FADING;
}

}  // namespace

void mage_shot_create(Task* t)
{
    const int32_t kind = std::clamp(t->ints[0], 0, 7);
    const ShotKind& k = SHOT_KINDS[kind];
    Task* caster = static_cast<Task*>(t->ptrs[MAGE_SHOT_PTR_LEADER]);
    creature_init(t, shot_look);
    set_depth(t, k.front);
    t->anim_seq = k.cell;
    t->orient = 0;
    play(k.sound);
    if (kind >= MAGE_SHOT_BEAM) {
        t->work[MAGE_SHOT_WORK_SERIAL] = caster ? int32_t(caster->serial) : 0;
        if (kind == MAGE_SHOT_BEAM) {
            beam_create(t, caster);
            return;
        }
        t->update_fn = blackmage_chain_update;
        chain_orb_init(t, float(level_of(t->ints[1]) + 1) * k.speed_step);
        orb_angle(t, AIM_START);
        return;
    }

    t->update_fn = SHOT_UPDATE[kind];
    t->work[MAGE_SHOT_WORK_SET] = k.set;
    t->work[MAGE_SHOT_WORK_DAMAGE] = t->ints[3];
    t->work[MAGE_SHOT_WORK_BITS] = k.bits;
    t->floats[MAGE_SHOT_FLOAT_DRAW_X] = k.draw_x;
    t->floats[MAGE_SHOT_FLOAT_DRAW_Y] = k.draw_y;
    set_box(t, k.box);
    // The druid's values have no facing in front, so the orb's level sits one place earlier than
    // in the other kinds.
    const int32_t level = level_of(kind == MAGE_SHOT_ORB ? t->ints[1] : t->ints[2]);
    t->work[MAGE_SHOT_WORK_PERIOD] = k.period_base - level;
    const float speed = float(level + 1) * k.speed_step;
    switch (kind) {
    case MAGE_SHOT_BOLT:
    case MAGE_SHOT_WITCH:
        t->work[MAGE_SHOT_WORK_DIR] = t->ints[1] != 0;
        t->orient = t->ints[1] ? CREATURE_MIRROR : 0;
        t->floats[MAGE_SHOT_FLOAT_VX] = speed;
        break;
    case MAGE_SHOT_BALL:
        t->work[MAGE_SHOT_WORK_DIR] = t->ints[1] != 0;
        t->orient = t->ints[1] ? CREATURE_MIRROR : 0;
        // Varies the throw: at level 0 the ball moves 0 to 0.87 px across an update and starts at
        // 0, -0.83 or -1.66 px vertically.
        t->floats[MAGE_SHOT_FLOAT_VX] = float(rng_below(101)) * BALL_DRIFT_STEP * speed;
        t->floats[MAGE_SHOT_FLOAT_VY] = BALL_RISE_STEP * float(rng_below(3));
        break;
    case MAGE_SHOT_ORB:
        set_heading(t, heading_to_player(t->x, t->y, ORB_PLAYER_Y, t->ints[4] ? 0.0f : 180.0f), speed);
        break;
    default:
        // The state is the stage that witch_shot_update switches on. ints[1] holds a heading for
        // these kinds, not a facing.
        t->state = kind == MAGE_SHOT_WITCH_SPLIT ? 1 : 2;
        set_heading(t, float(t->ints[1]), speed);
        break;
    }
}

bool mage_shot_update(Task* t)
{
    shot_frame(t, 13, 2);
    const bool right = moving_right(t);
    const float speed = t->floats[MAGE_SHOT_FLOAT_VX];
    t->x += right ? speed : -speed;
    if (right ? shot_sx(t) > SCREEN_W : shot_sx(t) < 0.0f)
        return false;
    return wall_ahead(t, LAST_BOX, right) == 0.0f;
}

bool sorceress_shot_update(Task* t)
{
    if (t->state != MAGE_BALL_FLYING) {
        shot_frame(t, PILLAR_CELL, 3);
        if (t->state == MAGE_BALL_PILLAR) {
            if (++t->work[MAGE_SHOT_WORK_AGE] > t->ints[7]) {
                t->post_update_fn = nullptr;
                t->state = MAGE_BALL_FADING;
            }
            return true;
        }
        fade_out(t, CREATURE_FADE_STEP);
        return creature_alpha(t) != 0;
    }
    shot_frame(t, 13, 2);
    const bool right = moving_right(t);
    t->x += right ? t->floats[MAGE_SHOT_FLOAT_VX] : -t->floats[MAGE_SHOT_FLOAT_VX];
    if (right ? shot_sx(t) > SCREEN_W : shot_sx(t) < 0.0f)
        return false;
    float& vy = t->floats[MAGE_SHOT_FLOAT_VY];
    t->y += vy;
    // No more is added once the fall reaches 7 px an update, which takes about 149 updates from
    // rest.
    if (vy < BALL_FALL_TOP)
        vy += BALL_FALL_STEP;
    if (shot_sy(t) < 0.0f)
        t->y = t->draw_y;
    if (shot_sy(t) > SCREEN_H)
        return false;
    // Floors above the player's top edge are passed; without a player every floor counts.
    const float player_top = player_ref_valid && player_ref ? player_ref->y : 0.0f;
    if (shot_sy(t) <= player_top)
        return true;
    set_depth(t, false);
    const CreatureRect& f = BALL_FLOOR;
    const float d = coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height));
    if (d >= 0.0f)
        return true;
    t->y += d;
    t->state = MAGE_BALL_PILLAR;
    t->anim_seq = PILLAR_CELL;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[MAGE_SHOT_WORK_AGE] = 0;
    // The same task becomes the pillar, with its own cells, box, draw offset and damage. Swapping
    // the post-update function also changes the box's category from blockable shot to creature
    // attack.
    t->after_hit_fn = nullptr;
    t->post_update_fn = sorceress_pillar_post_update;
    play(SOUND_PILLAR);
    t->floats[MAGE_SHOT_FLOAT_DRAW_X] = PILLAR_DRAW_X;
    t->floats[MAGE_SHOT_FLOAT_DRAW_Y] = PILLAR_DRAW_Y;
    set_box(t, PILLAR_BOX);
    t->work[MAGE_SHOT_WORK_DAMAGE] = t->ints[6];
    return true;
}

bool druid_shot_update(Task* t)
{
    shot_frame(t, 13, 4);
    t->x += t->floats[MAGE_SHOT_FLOAT_VX];
    t->y += t->floats[MAGE_SHOT_FLOAT_VY];
    return on_screen_x(t) && on_screen_y(t);
}

bool witch_shot_update(Task* t)
{
    switch (t->state) {
    case 0:
        return witch_bolt(t);
    case 1:
        return witch_split(t);
    default:
        return witch_last(t);
    }
}

namespace {
void register_shot_box(Task* t, int32_t category)
{
    // Boxes are registered in screen coordinates, so the scroll is refreshed before the position
    // is converted.
    obj_refresh_scroll(t);
    hitbox_register(category, t->work[MAGE_SHOT_WORK_DAMAGE], shot_sx(t) + t->floats[MAGE_SHOT_FLOAT_BOX_X],
                    shot_sy(t) + t->floats[MAGE_SHOT_FLOAT_BOX_Y], t->floats[MAGE_SHOT_FLOAT_BOX_W],
                    t->floats[MAGE_SHOT_FLOAT_BOX_H], t, 0, t->work[MAGE_SHOT_WORK_BITS], 0);
}
}  // namespace

void mage_shot_post_update(Task* t)
{
    register_shot_box(t, HITBOX_BLOCKABLE_SHOT);
}

void sorceress_pillar_post_update(Task* t)
{
    t->work[MAGE_SHOT_WORK_BITS] = PILLAR_BITS;
    register_shot_box(t, HITBOX_CREATURE_ATTACK);
}

void mage_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(uint16_t(t->work[MAGE_SHOT_WORK_SET]), t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[MAGE_SHOT_FLOAT_DRAW_X], t->floats[MAGE_SHOT_FLOAT_DRAW_Y]);
}

bool mage_shot_hit(Task* t)
{
    return fx_update_until_end_request(t);
}

// ---- the beam ----

bool whitemage_beam_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == MAGE_BEAM_FADING) {
        fade_out(t, CREATURE_FADE_STEP);
        return creature_alpha(t) != 0;
    }
    // Without its caster the beam fades out where it is instead of vanishing.
    if (!orb_leader(t)) {
        t->state = MAGE_BEAM_FADING;
        return true;
    }
    float& length = t->floats[MAGE_SHOT_FLOAT_LENGTH];
    length += t->floats[MAGE_SHOT_FLOAT_GROWTH];
    const float tail = t->floats[MAGE_SHOT_FLOAT_TAIL] = BEAM_TAIL_SHARE * length;
    const float tip_x = shot_sx(t) + (length + tail) * t->floats[MAGE_SHOT_FLOAT_COS];
    const float tip_y = shot_sy(t) + (length + tail) * t->floats[MAGE_SHOT_FLOAT_SIN];
    if (tip_x < 0.0f || tip_x > SCREEN_W || tip_y < 0.0f || tip_y > SCREEN_H)
        t->state = MAGE_BEAM_FADING;
    return true;
}

void whitemage_beam_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float c = t->floats[MAGE_SHOT_FLOAT_COS], s = t->floats[MAGE_SHOT_FLOAT_SIN];
    const float length = t->floats[MAGE_SHOT_FLOAT_LENGTH], tail = t->floats[MAGE_SHOT_FLOAT_TAIL];
    const float px = shot_sx(t) + tail * c, py = shot_sy(t) + tail * s;
    const float half = BEAM_BOX / 2.0f;
    auto box_at = [&](float d) {
        hitbox_add(0, t, px + d * c - half, py + d * s - half, BEAM_BOX, BEAM_BOX, t->ints[5], HITBOX_CREATURE_ATTACK);
    };
    // Square boxes 40 px apart follow the beam at any heading, and one more closes the gap at the
    // tip: length 100 gives boxes at 0, 40, 80 and 100, measured from the tail's end.
    for (float d = 0.0f; d < length; d += BEAM_BOX)
        box_at(d);
    box_at(length);
}

void whitemage_beam_draw(Task* t)
{
    const float length = t->floats[MAGE_SHOT_FLOAT_LENGTH];
    if (length < 1.0f)
        return;
    gx_set_blend_preset(4);
    obj_refresh_scroll(t);
    SpriteRecord& sprite = t->sprite;
    sprite_bind_texture(&sprite);
    gx_set_viewport(0, 0, int16_t(SCREEN_W), int16_t(SCREEN_H));
    gx_begin(0x80, 4);
    sprite_set_uv_rect(&sprite, BEAM_U, BEAM_V, BEAM_W, BEAM_H);
    sprite.width = length;
    sprite.height = BEAM_H;
    const float sx = shot_sx(t), sy = shot_sy(t);
    // The quad is laid out level, from the tail to the tip, and turned about the shot's own point,
    // so the tail stays on the far side of it at any heading.
    math_set_rotation_about(float(t->work[MAGE_SHOT_WORK_HEADING]), sx, sy);
    sprite_emit_quad_transformed(&sprite, sx + t->floats[MAGE_SHOT_FLOAT_TAIL], sy - BEAM_H / 2.0f, t->z,
                                 creature_alpha(t), t->orient);
    gx_end();
}

// ---- the chain ----

bool blackmage_chain_update(Task* t)
{
    obj_refresh_scroll(t);
    // For the head the leader is the caster, whose aim angle takes the place of a leading orb's
    // angle.
    if (Task* caster = orb_leader(t))
        chain_swing(t, caster->floats[MAGE_FLOAT_AIM], caster->work[MAGE_WORK_AIM], caster->x + CENTRE,
                    caster->y + CENTRE);
    else if (t->ptrs[MAGE_SHOT_PTR_LEADER])
        forget_leader(t);
    return chain_orb_state(t, 0);
}

void blackmage_chain_link_create(Task* t)
{
    Task* leader = static_cast<Task*>(t->ptrs[MAGE_SHOT_PTR_LEADER]);
    creature_init(t, shot_look);
    set_depth(t, true);
    t->update_fn = blackmage_chain_link_update;
    t->anim_seq = CHAIN_CELL;
    t->orient = 0;
    chain_orb_init(t, float(level_of(t->ints[1]) + 1) * LINK_SPIN_STEP);
    t->work[MAGE_SHOT_WORK_SERIAL] = leader ? int32_t(leader->serial) : 0;
    // A link starts at its leader's angle and 60 px further on, so it lengthens the chain in a
    // straight line.
    const float a = leader ? leader->floats[MAGE_SHOT_FLOAT_ANGLE] : AIM_START;
    orb_angle(t, a);
    if (leader) {
        t->x = leader->x + CHAIN_GAP * std::cos(a * DEG);
        t->y = leader->y + CHAIN_GAP * std::sin(a * DEG);
    }
}

bool blackmage_chain_link_update(Task* t)
{
    obj_refresh_scroll(t);
    if (Task* leader = orb_leader(t)) {
        chain_swing(t, leader->floats[MAGE_SHOT_FLOAT_ANGLE], leader->work[MAGE_SHOT_WORK_HEADING], leader->x,
                    leader->y);
        // Passes the fade from one orb to the next. If the leader has already ended, the branch
        // below does the same.
        if (leader->state == MAGE_ORB_FADING)
            forget_leader(t);
    } else if (t->ptrs[MAGE_SHOT_PTR_LEADER]) {
        forget_leader(t);
    }
    return chain_orb_state(t, t->ints[0]);
}

void blackmage_chain_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // An orb hurts only while fully shown and inside the screen, not while it appears or fades.
    if (t->state != 1 || !strictly_on_screen(t))
        return;
    hitbox_add(0, t, shot_sx(t) - CHAIN_BOX / 2.0f, shot_sy(t) - CHAIN_BOX / 2.0f, CHAIN_BOX, CHAIN_BOX, t->ints[2],
               HITBOX_CREATURE_ATTACK);
}

void blackmage_chain_draw(Task* t)
{
    obj_refresh_scroll(t);
    if (!strictly_on_screen(t))
        return;
    gx_set_blend_preset(9);
    anim_draw_cell(BLACKMAGE_SET, CHAIN_CELL, t, uint16_t(t->work[MAGE_SHOT_WORK_HEADING]), 1.0f, 1.0f, 0.0f, 0.0f,
                   CHAIN_DRAW, CHAIN_DRAW);
}

// ================================================================ the angled shot

namespace {
const CreatureLook angled_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = MAGE_SHOT_WORK_SLOTS,
    .float_slots = MAGE_SHOT_FLOAT_SLOTS,
    .update = mage_angled_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = mage_angled_shot_draw,
};

// A cell's texel window (inset as the sprite set-up does) with the cell's size.
const AnimCell* set_cell(uint16_t set_id, uint16_t cell)
{
    const AnimSet* set = anim_set_by_id(set_id);
    return set && cell < set->cell_count ? &set->cells[cell] : nullptr;
}
}  // namespace

void mage_angled_shot_create(Task* t)
{
    Task* g = static_cast<Task*>(t->ptrs[MAGE_SHOT_PTR_LEADER]);
    creature_init(t, angled_look);
    if (!sprite_init_on_field_texture(&t->sprite))
        t->sprite.valid = 0;  // no guardian picture: nothing to draw
    set_alphas(t, 0);
    t->layer = t->ints[0] + ANGLED_LAYER;
    t->work[MAGE_SHOT_WORK_SERIAL] = g ? int32_t(g->serial) : 0;
    set_heading(t, float(t->ints[1]), 0.0f);
    t->floats[MAGE_SHOT_FLOAT_LENGTH] = 0.0f;
    t->floats[MAGE_SHOT_FLOAT_START_X] = t->x;
    t->floats[MAGE_SHOT_FLOAT_START_Y] = t->y;
}

bool mage_angled_shot_update(Task* t)
{
    // Once the guardian's task is gone the shot ends without a fade. Testing it here also lets the
    // report below use g directly.
    Task* g = orb_leader(t);
    if (!g)
        return false;
    switch (t->state) {
    case 0:
        if (fade_in(t, ANGLED_FADE_IN))
            t->state = 1;
        return true;
    case 1: {
        float& d = t->floats[MAGE_SHOT_FLOAT_LENGTH];
        d += ANGLED_STEP;
        // Worked out from the fixed start each time, so the head stays at the end of the trail and
        // no rounding error builds up.
        t->x = t->floats[MAGE_SHOT_FLOAT_START_X] + d * t->floats[MAGE_SHOT_FLOAT_COS];
        t->y = t->floats[MAGE_SHOT_FLOAT_START_Y] + d * t->floats[MAGE_SHOT_FLOAT_SIN];
        // At 10 px an update the run ends on the 35th update, at 350. The state changes along with
        // the report, so the guardian is told once.
        if (d > ANGLED_RUN) {
            t->state = 2;
            g->work[2]++;
        }
        return true;
    }
    default:
        fade_out(t, ANGLED_FADE_OUT);
        return creature_alpha(t) != 0;
    }
}

void mage_angled_shot_draw(Task* t)
{
    const AnimCell* trail = set_cell(MAGE_IMAGE_SHOT_SET, MAGE_IMAGE_TRAIL_CELL);
    const AnimCell* head = set_cell(MAGE_IMAGE_SHOT_SET, MAGE_IMAGE_HEAD_CELL);
    // Tested before gx_begin, so that leaving early cannot leave a primitive open.
    if (!trail || !head)
        return;
    obj_refresh_scroll(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    // Eight vertices cover the two quads, trail and head; another quad would need a higher count.
    gx_begin(0x80, 8);
    const uint8_t alpha = creature_alpha(t);
    float start_x = t->floats[MAGE_SHOT_FLOAT_START_X] - t->draw_x;
    float start_y = t->floats[MAGE_SHOT_FLOAT_START_Y] - t->draw_y;
    sprite_set_uv_rect(&s, trail->x, trail->y, trail->width, trail->height);
    s.width = t->floats[MAGE_SHOT_FLOAT_LENGTH];
    s.height = trail->height;
    math_set_rotation_about(float(t->work[MAGE_SHOT_WORK_HEADING]), start_x, start_y);
    // Moved up by half the trail's height only after the rotation centre is set, so the trail is
    // centred on its line but still turns about the true start.
    start_y -= trail->height / 2.0f;
    anim_snap_to_pixel(start_x, start_y);
    sprite_emit_quad_transformed(&s, start_x, start_y, t->z, alpha, t->orient);
    sprite_set_uv_rect(&s, head->x, head->y, head->width, head->height);
    anim_draw_quad_snapped(&s, shot_sx(t) - ANGLED_HEAD, shot_sy(t) - ANGLED_HEAD, t->z, alpha, t->orient);
    gx_end();
}
