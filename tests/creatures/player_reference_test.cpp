// Creatures that face, turn, aim, strike or leap by where the player is compare
// the player's room position (its reference position) with their own: the same
// set-up relative to the player gives the same choice on the room's first
// screen, on the screen to its right and on the screen below it.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/beelzebub_fry.h"
#include "creatures/buer.h"
#include "creatures/nuckelavee.h"
#include "creatures/pattern.h"
#include "creatures/thunderbird.h"
#include "creatures/urmahlullu.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "support/mdd_writer.h"
#include "world/objects.h"

namespace {

// One model set for every model creature here: twelve sequences of five keys
// (duration 2, tween 2), each key showing parts 0, 1, 5 and 9.
MddFileDesc model_set()
{
    MddFileDesc d;
    // Cells lie side by side, 8 px apart, in one row. There have to be more than 9 of them,
    // because the parts below use their id as the cell number as well.
    for (int i = 0; i < 22; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    MddKeySpec key = {2, 2, {}};
    // Parts step down a diagonal by 4 px per id: part 0 stands at (60, 50), part 5 at (80, 70) and
    // part 9 at (96, 86).
    for (uint8_t id : {0, 1, 5, 9})
        key.parts.push_back({id, id, int16_t(60 + 4 * id), int16_t(50 + 4 * id), 0});
    for (int s = 0; s < 12; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(5, key)});
    return d;
}

struct Screen {
    const char* name;
    float x, y;  // the view's scroll
};
// The screens lie one screen width (640) or height (480) from the first. On the first screen, room
// and screen positions are equal, so a creature that mixed the two would go wrong only on the
// others.
constexpr Screen SCREENS[] = {{"first screen", 0, 0}, {"screen to the right", 640, 0}, {"screen below", 0, 480}};

struct PlayerReferenceTest : CreatureTest {
    Screen screen = SCREENS[0];

    // A fresh bench showing the screen, with a floor under that screen alone (a
    // creature that drops in lands on its own screen).
    void show(const Screen& s)
    {
        // The test framework has already run SetUp once, so that bench is stopped before a new one
        // starts. Every case on every screen gets its own, with no tasks left from the one before.
        bench.stop();
        CreatureTest::SetUp();
        for (int set : {int(BUER_SET), int(BEELZEBUB_FRY_SET), int(URMAHLULLU_SET), int(NUCKELAVEE_SET)})
            bench.anim_set(uint16_t(set), model_set());
        bench.anim_grid(THUNDERBIRD_SET, 12, 80, 80, 6, 0, 100);
        // Has to be set before anything is placed, because place() and player_on_screen() add its
        // x and y.
        screen = s;
        std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
        // Room cells are 10 px. For the screen below, r is 48, so the floor starts at row 92, y
        // 920, which is 440 down that screen; its 64 columns cover the 640 px width.
        const int c = int(s.x) / 10, r = int(s.y) / 10;
        fill(c, r + 44, c + 64, r + 48);
        bench.scroll_to(s.x, s.y);
        // A starting place near the screen's top left corner. Cases where the player's side
        // matters move it, before the creature is made if the creature decides as it is made.
        bench.player_move(s.x + 40, s.y);
    }
    // A placement at the point of the screen shown.
    Task* place(uint16_t type, std::vector<int32_t> params, float x, float y)
    {
        return bench.place({.type = type, .params = std::move(params), .x = screen.x + x, .y = screen.y + y});
    }
    // The player's 40 x 48 box at the point of the screen shown.
    void player_on_screen(float x, float y) { bench.player_move(screen.x + x, screen.y + y); }
    // The player's centre at the room point.
    void centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }

    // p0 level 4 (short strides), p3 life 6.
    Task* buer() { return place(42, {4, 2, 3, 6, 4, 7, 5}, 200, 360); }
    // A fly lord at (300, 240) of the screen: p0 1, p4 swarm life 4, p6 level 0,
    // p7 life 8, p9..p11 the flies.
    Task* fly_lord() { return place(84, {1, 3, 2, 0, 4, 5, 0, 8, 9, 1, 1, 6, 7}, 280, 200); }
    void wake(Task* t)
    {
        // A 10 x 10 weapon centred on the fly lord's x and y; this one blow of damage 1 is what
        // wakes it.
        weapon(t->x - 5, t->y - 5, 10, 10, 1);
        bench.step();
        weapons_away();
    }
    // Urmahlullu on perch 5 (strength 2: rest 120 updates, tween 5), arrived.
    Task* urmahlullu()
    {
        // The player waits in the top right corner during the arrival; the cases move it once the
        // creature rests.
        player_on_screen(600, 0);
        Task* t = place(133, {2, 3, 2, 10, 4, 7, 1, 6}, 260, 240);
        // Gives null if it never comes to rest, so the case stops at the null check in the loop
        // and does not run from the wrong state.
        return t && until_state(t, URMAHLULLU_RESTING) > 0 ? t : nullptr;
    }
    // A thunderbird at (340, 140) of the screen (p2 level 0, p6 shot level 0).
    Task* thunderbird() { return place(119, {1, 1, 0, 4, 3, 9, 0, 6}, 300, 100); }
    // Circling uncharged and held still on the ellipse at 90 degrees, facing left.
    Task* circling_thunderbird()
    {
        Task* t = thunderbird();
        if (!t)
            return nullptr;
        // The state is forced, so everything the circling relies on is set by hand here: colour,
        // angle, speed, position and facing.
        t->state = THUNDERBIRD_CIRCLING;
        sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        t->floats[THUNDERBIRD_FLOAT_ANGLE] = 90.0f;
        t->floats[THUNDERBIRD_FLOAT_SPEED] = 0.0f;
        // With the speed and its cap both 0 the angle stays at 90, so the distances a case sets
        // from t->x and t->y still hold when they are used.
        t->floats[THUNDERBIRD_FLOAT_CIRCLE_CAP] = 0.0f;
        obj_refresh_scroll(t);
        thunderbird_ellipse_point(t, 90.0f, t->x, t->y);
        // Facing is kept in two places, the work field and the sprite's orientation, and both have
        // to say left.
        t->work[CREATURE_WORK_FACING] = 0;
        t->orient = 0;
        return t;
    }
    // The beam rider (p0 speed level 2: stance 60, turn 30), landed and neutral.
    Task* beam_rider()
    {
        Task* t = place(58, {2, 3, 2, 10, 4, 7, 0, 1, 6}, 200, 240);
        return t && until_state(t, NUCKELAVEE_NEUTRAL) > 0 ? t : nullptr;
    }
};

// A float because every case gives its result as one, even a state, a perch or an orientation.
constexpr float MIRRORED = float(CREATURE_MIRROR);
// atan2(50, 100) and atan2(100, 200): the player down and to the right at one in two.
constexpr float SHALLOW = 0.46364761f;
// The same angle in degrees. Cases that read an aim from a whole-number field expect 26, the
// fraction being dropped and not rounded up to 27.
constexpr float SHALLOW_DEGREES = 26.565051f;

}  // namespace

TEST_F(PlayerReferenceTest, OnEveryScreenCreaturesFaceAimStrikeAndLeapByThePlayersRoomPosition)
{
    using F = PlayerReferenceTest;
    // The lambdas capture nothing, so they convert to plain function pointers and get the fixture
    // as an argument. make builds the creature; run sets the player's place, steps and gives one
    // number, with -1 in most cases for a state not reached.
    const struct {
        const char* name;
        float expected;
        Task* (*make)(F&);
        float (*run)(F&, Task*);
    } cases[] = {
        {"buer appears facing a player on its right", 1,
         [](F& f) {
             // Moved before the creature is made. At y 392 the 48 px tall player stands on the
             // floor, 392 + 48 = 440, and x 500 is well to the right of the buer's 200.
             f.player_on_screen(500, 392);
             return f.buer();
         },
         [](F& f, Task* t) -> float {
             return f.until_state(t, BUER_WALKING, 60) > 0 ? float(t->work[CREATURE_WORK_FACING]) : -1;
         }},
        {"buer strikes a player level with it and in front at key 2", 1, [](F& f) { return f.buer(); },
         [](F& f, Task* t) -> float {
             f.bench.player_move(t->x + 160, t->y);  // 60 in front of its centre line
             return f.until_state(t, BUER_ATTACKING, 100) > 0 ? 1.0f : 0.0f;
         }},
        {"the fly lord wakes facing a player on its right", MIRRORED, [](F& f) { return f.fly_lord(); },
         [](F& f, Task* t) -> float {
             f.centre_at(t->x + 100, t->y);
             f.wake(t);
             return t->state == BEELZEBUB_FRY_GLIDING ? float(t->orient) : -1;
         }},
        {"the swarm spits from its mouth along the aim at the player", 26, [](F& f) { return f.fly_lord(); },
         [](F& f, Task* t) -> float {
             f.wake(t);
             // Pausing in phase 3 with the timer nearly out, so that a single step brings the
             // spit. The facing is set as well, because the mouth's place depends on it.
             t->state = BEELZEBUB_FRY_PAUSING;
             t->work[BEELZEBUB_FRY_WORK_PHASE] = 3;
             t->work[BEELZEBUB_FRY_WORK_TIMER] = 2;
             t->orient = CREATURE_MIRROR;
             // The mirrored mouth is at (+35, -7) from its position, so the player is 100 right of
             // and 50 below the mouth: 26.57 degrees, kept as 26.
             f.centre_at(t->x + 35 + 100, t->y - 7 + 50);
             f.bench.step();
             return t->state == BEELZEBUB_FRY_SPITTING ? float(t->work[BEELZEBUB_FRY_WORK_AIM]) : -1;
         }},
        {"the true form facing left turns toward a player on its right", 2, [](F& f) { return f.fly_lord(); },
         [](F& f, Task* t) -> float {
             t->state = BEELZEBUB_FRY_HOVERING;
             f.centre_at(t->x + 100, t->y);
             f.bench.step();
             // The turn shows only in the model's sequence number, 2 here; the state is not
             // checked.
             return float(static_cast<AnimInstance*>(t->ptrs[BEELZEBUB_FRY_PTR_MODEL])->sequence);
         }},
        {"the true form charges along the line to the player", SHALLOW, [](F& f) { return f.fly_lord(); },
         [](F& f, Task* t) -> float {
             t->state = BEELZEBUB_FRY_HOVERING;
             // The timer is put at the hover's full length, so the next step ends the hover and
             // picks the charge.
             t->work[BEELZEBUB_FRY_WORK_TIMER] = t->work[BEELZEBUB_FRY_WORK_HOVER];
             f.centre_at(t->x + 100, t->y + 50);
             f.bench.step();
             return t->state == BEELZEBUB_FRY_CHARGING ? t->floats[BEELZEBUB_FRY_FLOAT_HEADING] : -1;
         }},
        {"an orbiting fly done hovering homes in on the player", 360.0f - SHALLOW_DEGREES,
         [](F& f) { return f.fly_lord(); },
         [](F& f, Task* lord) -> float {
             // The fly is made directly, with the fly lord as its first pointer, and starts 100 px
             // to its left.
             Task* fly = f.bench.spawn(lord->list, beelzebub_fry_fly_create,
                                       {.ints = {BEELZEBUB_FRY_FLY_ORBITER, 1, 1, 6},
                                        .ptrs = {lord},
                                        .x = lord->x - 100,
                                        .y = lord->y});
             fly->state = BEELZEBUB_FRY_FLY_HOVERING;
             fly->work[BEELZEBUB_FRY_FLY_WORK_TIMER] = 1;
             // The player is 100 right of and 50 above the fly. With y growing downward that is
             // -26.565 degrees, held as 360 - 26.565 = 333.435.
             f.centre_at(fly->x + 100, fly->y - 50);
             f.bench.step();
             return fly->state == BEELZEBUB_FRY_FLY_HOMING ? fly->floats[BEELZEBUB_FRY_FLY_FLOAT_B] : -1;
         }},
        {"urmahlullu leaps from perch 5 away from a player within 100 px up to its right", 6,
         [](F& f) { return f.urmahlullu(); },
         [](F& f, Task* t) -> float {
             // Measured from (60, 65) inside its body, the player is 50 right and 50 up, about
             // 70.7 px away and so within the 100.
             f.centre_at(t->x + 60 + 50, t->y + 65 - 50);
             f.bench.step();
             return t->state == URMAHLULLU_LEAPING && t->orient == CREATURE_MIRROR
                        ? float(t->work[URMAHLULLU_WORK_PERCH])
                        : -1;
         }},
        {"urmahlullu aims its breath from the mouth at the player", SHALLOW, [](F& f) { return f.urmahlullu(); },
         [](F& f, Task* t) -> float {
             f.centre_at(t->x + 60 + 200, t->y + 58 + 100);
             // The rest is marked as over. The loop then steps until the glow begins, 60 steps at
             // most, since the aim is read only from there on.
             t->work[CREATURE_WORK_TIMER] = t->work[URMAHLULLU_WORK_REST];
             for (int n = 0; n < 60 && t->work[URMAHLULLU_WORK_GLOW] == 0; n++)
                 f.bench.step();
             return t->state == URMAHLULLU_CHARGING ? t->floats[URMAHLULLU_FLOAT_AIM] : -1;
         }},
        {"urmahlullu arrives again facing a player at the screen's right edge", MIRRORED,
         [](F& f) { return f.urmahlullu(); },
         [](F& f, Task* t) -> float {
             t->state = URMAHLULLU_AWAY;
             t->work[CREATURE_WORK_TIMER] = 30;
             // The player's 40 px box covers x 600 to 640, right up against the edge of the
             // screen.
             f.player_on_screen(600, 200);
             f.bench.step();
             return t->state == URMAHLULLU_ARRIVING ? float(t->orient) : -1;
         }},
        {"the thunderbird is made facing a player on its right", 1,
         [](F& f) {
             f.player_on_screen(500, 100);
             return f.thunderbird();
         },
         [](F&, Task* t) { return float(t->work[CREATURE_WORK_FACING]); }},
        {"the thunderbird flies to the ellipse on its side seen from the player below it", -90,
         [](F& f) { return f.thunderbird(); },
         [](F& f, Task* t) -> float {
             // Seen from the player, the thunderbird is straight up, which is -90 degrees with y
             // growing downward.
             f.centre_at(t->x, t->y + 200);
             return f.until_state(t, THUNDERBIRD_APPROACHING, 60) > 0 ? t->floats[THUNDERBIRD_FLOAT_ANGLE] : -1;
         }},
        {"the circling thunderbird facing left turns to a player more than 60 px to its right", 1,
         [](F& f) { return f.circling_thunderbird(); },
         [](F& f, Task* t) {
             f.centre_at(t->x + 100, t->y);
             f.bench.step();
             return float(t->work[THUNDERBIRD_WORK_TURN]);
         }},
        {"the thunderbird's volley flies at the player", 26, [](F& f) { return f.circling_thunderbird(); },
         [](F& f, Task* t) -> float {
             f.centre_at(t->x + 200, t->y + 100);
             thunderbird_fire_volley(t);
             const std::vector<Task*> shots = ObjectBench::made_by(thunderbird_shot_create);
             if (shots.size() != 3)
                 return -1;
             // The first shot made flies along the aim, the other two 37 degrees off it.
             const Task* first = *std::min_element(shots.begin(), shots.end(),
                                                   [](const Task* a, const Task* b) { return a->serial < b->serial; });
             return float(first->work[THUNDERBIRD_SHOT_WORK_ROTATION]);
         }},
        {"the beam rider turns to the side of a player 200 px to its right", 1, [](F& f) { return f.beam_rider(); },
         [](F& f, Task* t) -> float {
             f.bench.player_move(t->x + 200, t->y);
             // Puts the counter at the stance's full length, so the next step decides. The choice
             // is read from the queued state, not from the current one.
             t->work[NUCKELAVEE_WORK_COUNTER] = t->work[NUCKELAVEE_WORK_STANCE];
             f.bench.step();
             return t->work[NUCKELAVEE_WORK_QUEUED] == NUCKELAVEE_FACING ? float(t->work[NUCKELAVEE_WORK_FACING])
                                                                          : -1;
         }},
        {"the beam rider facing right aims its beam from the muzzle at the player", 26,
         [](F& f) { return f.beam_rider(); },
         [](F& f, Task* t) -> float {
             t->state = NUCKELAVEE_FACING;
             t->work[NUCKELAVEE_WORK_FACING] = 1;
             t->work[NUCKELAVEE_WORK_COUNTER] = t->work[NUCKELAVEE_WORK_STANCE];
             // The muzzle of one facing right is at (+116, +21), so the player lies 200 right of
             // and 100 below it, again 26 as a whole number.
             f.centre_at(t->x + 116 + 200, t->y + 21 + 100);
             f.bench.step();
             return t->work[NUCKELAVEE_WORK_QUEUED] == NUCKELAVEE_ATTACKING ? float(t->work[NUCKELAVEE_WORK_AIM])
                                                                            : -1;
         }},
    };
    for (const auto& c : cases)
        for (const Screen& s : SCREENS) {
            SCOPED_TRACE(testing::Message() << c.name << ", on the " << s.name);
            // The screen has to be shown before the creature is made, because this builds the
            // bench, loads the sets and lays the floor it may land on.
            show(s);
            Task* t = c.make(*this);
            ASSERT_NE(t, nullptr);
            // The tolerance is for the angles, which come out of float arithmetic; states, perches
            // and orientations are whole numbers and have to match.
            EXPECT_NEAR(c.run(*this, t), c.expected, 1e-4f);
        }
}
