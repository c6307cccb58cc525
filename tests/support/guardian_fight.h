// A whole guardian fight on the demo world: the hall room's gate and the way in,
// the guardian's own sets parsed into the set table (the demo game loads none),
// the striker of the player's injected blows, and the fight's tasks counted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/task.h"
#include "support/demo_game.h"
#include "support/mdd_writer.h"
#include "support/screen_objects.h"

struct AnimSet;

// The hall room's gate (the struck gate that leads into the guardian room);
// null when the room has none.
Task* hall_gate();
// The struck gate of either kind (the hall's, the courtyard's) in play; null
// when there is none.
Task* field_gate();
// Where a player stands to strike the gate placed on screen 0 of (field, room)
// with the probe: its middle over the gate's target, on the gate's floor
// (screen pixels). False when no gate is placed there.
bool gate_stand(uint8_t field, uint8_t room, float& x, float& y);
// The running tasks made by any of the creators.
int tasks_made_by(std::initializer_list<TaskFn> creators);

// Starts a task (list 20) that, every `every` frames while `armed` is null or
// true, calls blow(damage) from its post-update, where boxes are registered: the
// player's main weapon striking a guardian in a scripted fight. One at a time:
// the task, to be ended before another starts (null when the pool is full).
// It also watches the player (fight_watch) in every frame a guardian room is up.
Task* fight_striker_start(bool (*blow)(int32_t), int32_t damage, int every, const bool* armed = nullptr);

// What the player went through in the guardian room since the striker started:
// its life then, at its lowest and at the last frame in the room, the hits that
// cost it life, and the box its position kept to.
struct FightWatch {
    int frames = 0;
    int32_t start_life = 0, lowest_life = 0, life = 0;
    int hits = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
};
const FightWatch& fight_watch();

// What a fight may cost a player who stands where the gate left it and only
// strikes: the guardian's own hits take at most `cost` of its life, and their
// knock-backs keep its top-left within left..right and no higher than top. The
// life handed out is the least whole bars above the cost.
struct FightBudget {
    int32_t cost;
    float left, right, top;
    int32_t life() const { return (cost / 32 + 1) * 32; }
};
// The fight's watch within the budget: the life lost from the life the player
// came in with, the place kept; the figures are printed.
void expect_fight_within(const FightBudget& budget);

// Whether a defeat shows the guardian's name banner on its way out.
enum class FightBanner { Shown, None };
// Where a won fight leaves the player: a field and room, -1 for the hall and
// the gate's own room.
struct FightExit {
    int field = -1, room = -1;
};

// The demo game with scripted input started.
struct GuardianFightTest : DemoGameTest {
    AnimSet* sets = nullptr;
    // The last banner's serial when the room was entered.
    uint32_t banner_before = 0;

    void SetUp() override;
    void TearDown() override;
    // Sets first..last, described by `set`, parsed into a fresh set table.
    void load_sets(uint16_t first, uint16_t last, MddFileDesc (*set)(uint16_t));
    // Set `id` as the data tree holds it (the effects' sets of a drawn fight),
    // into the table load_sets made; false when the tree has none.
    bool load_tree_set(uint16_t id);
    // Starts the game in hall room `room` with `life` (the player beside the gate,
    // one probe owned and on the sub-weapon button) and the field-mode
    // controller, waits for the gate to glow ready, strikes it with the probe and
    // runs frames until the guardian room of slot `room` is up; false when there
    // is no gate, it never got ready, the strike did not spend the probe or the
    // room never came.
    bool enter_from_hall(uint8_t room, int32_t life);
    // The same from the gate placed on screen 0 of (field, room), which leads
    // into guardian room `slot`; `flags` are set once play runs (the gate's
    // conditions).
    bool enter_by_gate(uint8_t field, uint8_t room, int32_t slot, int32_t life,
                       const std::vector<uint16_t>& flags = {});
    // What the gate's screen and room held in the frame before the strike.
    ScreenObjects before_strike;
    // The player, let go, walks right more than 10 pixels in 30 frames.
    static bool player_walks();
    // After the fight's room was left and 120 more frames: back in hall room
    // `room` (or in the place `out` names, where the gate's victory leads
    // elsewhere) with the gate's victory flag set, the banner shown or not, play
    // free (every hold, window, scene and guardian-room bit clear, input -1, the
    // whole run window, no slow motion), no guardian active, none of the fight's
    // `tasks` left, the player alive and walking.
    void expect_won_and_left(uint8_t room, uint16_t victory_flag, int (*tasks)(), FightBanner banner,
                             const FightExit& out = {});
};

// A fight played by keys as a player sees it: the whole demo tree drawn, so that
// the fighter's eyes read real frames, on the fake clock, with no fade left over
// from another case.
struct DrawnFightTest : GuardianFightTest {
    DrawnFightTest() { load = DemoLoad::drawn; }
    void SetUp() override;
    void TearDown() override;
};

// A guardian's fight with its sets First..Last in the set table.
template <uint16_t First, uint16_t Last, MddFileDesc (*Set)(uint16_t), typename Fight = GuardianFightTest>
struct GuardianSetsFightTest : Fight {
    void SetUp() override
    {
        Fight::SetUp();
        this->load_sets(First, Last, Set);
    }
};

