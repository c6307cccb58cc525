// Every roster room of the demo world played through: what its creatures need
// taken first as a player takes it (an item from its pickup, selected where it
// must be), the room entered as a new game enters it, 600 frames with the player
// standing at the start point, the zones and switches its creatures' flags wait
// for used, then every creature placed there beaten by blows of the player's
// main weapon, on the life a player standing there needs and on the screen
// being beaten. Each
// creature's defeat sets its flag, none comes back when the room is entered
// again, nothing the room made outlives it and nothing complains on stderr.
// Each run states its generator seed and its frame count.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/backbeard.h"
#include "data/datafile.h"
#include "data/mapfile.h"
#include "effects/particles.h"
#include "events/fieldctl.h"
#include "gimmicks/area_triggers.h"
#include "gimmicks/bonus_sprite.h"
#include "gimmicks/falling_sprite.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/zones.h"
#include "input/bindings.h"
#include "objects/object_types.h"
#include "platform/clock.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/demo/world.h"
#include "support/play_controls.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/game_run.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "support/scripted_weapon.h"
#include "support/world_placements.h"
#include "roster_data.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scroll.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr int STAND_FRAMES = 600;
// The frames a screen is given for its creatures to fall to the blows.
constexpr int BEAT_LIMIT = 1800;
constexpr int STRIKE_EVERY = 6;
constexpr int32_t STRIKE_DAMAGE = 4;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
// The player's life: what the creatures of the costliest run take from a player
// who stands and strikes, and a bar to spare.
constexpr int32_t RUN_LIFE = 2 * 32;
constexpr float START_X = 320.0f, START_Y = 380.0f;
// How near a side of the screen a player walking about turns.
constexpr float WALK_TURN = 100.0f;
// Hall room 10 has no gate: the place the runs leave a roster room for.
constexpr uint8_t AWAY_ROOM = 10;

// A creature left out of the defeats: it stands its frames and leaks nothing,
// but its fall is not asked for.
struct LeftOut {
    uint16_t type;
    const char* creature;
    const char* why;
    const char* room = nullptr;  // left out of this roster room's run only; every room's when null
};
// The roster room of the run going on.
std::string run_room;
// Creatures their own rules keep from falling to blows: beaten by other means,
// or leaving unbeaten by their rules while the player stands.
const LeftOut unkillable[] = {
    {6, "kodamanezumi",
     "with the player ahead within its reach it shakes 120 frames and bursts, which the standing frames always give "
     "it: a burst is no defeat, sets no flag, and the runner is back when the room is entered again"},
    {23, "cockatrice",
     "a player level with it makes it swoop and fly off the screen, gone unspent, which the standing frames give it "
     "(frame 363 of seed 1007); it is back when the room is entered again"},
    {43, "sphinx", "a statue that cannot be hurt"},
    {52, "item orb", "no weapon target: dark until the player owns its item, then ended by the player's touch"},
    {76, "senounoshi", "the medium size shrugs off every blow with attributes 0xFF, the main weapon's among them"},
    {95, "sister walker spawner", "no figure of it has boxes or an after-hit"},
    {97, "chi-you",
     "a row in its room makes its life a hundred times its placement's, and every drop of the row that falls on it "
     "restores it in full, while the row's budget is fed by the fallers of the room: the main weapon cannot wear it "
     "down",
     "demo_room_chi_you_row"},
    {145, "summoning spot", "no weapon target: the player's touch starts the summoning"},
    {186, "laser turret", "ordinary weapons clink off it; only a beam turned back by the shield wears it down"},
    {198, "attack emitter", "a placed source of shots without boxes: it fires while its conditions hold"},
};
// Creatures a player beats only with what the demo world holds for them: an
// item taken from its pickup (and, for one, put on the use-item button from the
// menu's item page), or a game flag raised by the switch or zone placed for it
// (the placement's parameters name the flag and the value it must reach). The
// runs take and use them as a player would before the blows.
struct Need {
    uint16_t type;
    const char* creature;
    const char* why;
    int16_t item = -1;
    bool selected = false;
    int flag_param = -1, value_param = -1;
};
const Need needs[] = {
    {21, "argus", "weapons meet only a target box that clinks unless usable item 33 is selected", 33, true},
    {77, "floating eye", "its eye can be hurt only once a game flag has reached a value; until then it clinks", -1,
     false, 6, 7},
    {78, "tai-sui", "takes weapon blows only while a game flag has reached a threshold", -1, false, 9, 10},
    {107, "anubis", "only a player holding item 54 can hurt it; without it every blow clangs", 54},
    {135, "kuusarikku",
     "without item 63 its defeat skips its placement's first flag action, the defeat flag, runs the rest, and the "
     "placement brings it back when the room is entered again",
     63},
    {137, "kulullu",
     "without item 63 its defeat skips its placement's first flag action, the defeat flag, runs the rest, and the "
     "placement brings it back when the room is entered again",
     63},
};
const Need* need_of(uint16_t type)
{
    for (const Need& n : needs)
        if (n.type == type)
            return &n;
    return nullptr;
}

// Creatures beaten only by what a player does besides striking, and why.
struct Means {
    uint16_t type;
    const char* creature;
    const char* why;
};
// Creatures whose guards and armour lie over the place a blow hurts, so that a
// blow over the whole screen always meets them: while one stands on the screen,
// that blow lands on the frame's creature bodies instead, where a player aims.
const Means struck_on_bodies[] = {
    {21, "argus",
     "with item 33 selected only the upper half of its body takes blows: a blow that meets its lower half too, a "
     "weapon target, only clinks"},
    {97, "chi-you",
     "a blow on its idle head only makes it flinch and one on its guard only adds armour, so blows over the whole "
     "screen keep it flinching; its head is hurt while it walks, attacks or staggers"},
};
// Creatures a player draws out by walking about: while one stands on the screen
// the player walks from side to side under the blows.
const Means walked_to[] = {
    {68, "blob",
     "searching, it steps toward the player every frame and settles only on meeting terrain, so about a player "
     "standing in the open it steps to and fro unseen for ever; it reaches out only at a player beside its surface"},
};

// Creatures a player keeps away from under the blows: while one stands on the
// screen the player walks left, as far as the wall lets it.
const Means kept_away_from[] = {
    {161, "rolling block",
     "loosed by blows, it rolls left off its step and crushes a player in its way until it drops below the floor; a "
     "player stands back to the left of its roll"},
};

// Creatures that come out only behind the player's back: while one stands on
// the screen the player turns away from it whenever it faces it.
struct TurnedFrom {
    uint16_t type;
    const char* creature;
    const char* why;
    bool (*looked_away)(const Task*);
};
const TurnedFrom turned_from[] = {
    {77, "floating eye",
     "it glides on and opens its eye, the one place a blow hurts, only while the player looks away from it; faced, "
     "it stops and shuts it",
     backbeard_player_looks_away},
};

bool left_out(uint16_t type)
{
    for (const LeftOut& u : unkillable)
        if (u.type == type && (!u.room || run_room == u.room))
            return true;
    return false;
}

// The room machinery the writers also place once (a pickup taken, a trigger
// passed): not creatures.
const TaskFn not_creatures[] = {gim_pickup_create, gim_bonus_sprite_create, gim_area_trigger_create,
                                gim_hit_box_zone_create, gim_falling_sprite_create};

// A creature placed to be beaten once: shown while its flag is 0, its defeat
// sets the flag to 1.
bool beaten_once(const Placement& p)
{
    for (TaskFn c : not_creatures)
        if (p.type < OBJECT_TYPE_COUNT && object_type_table[p.type] == c)
            return false;
    return p.cond_count == 1 && p.action_count == 1 && p.conds[0].flag == p.actions[0].flag &&
           p.actions[0].value == 1;
}

// The live objects of the view and its screen spawned from a placement made to
// be beaten once.
std::vector<ObjectSlot*> live_creatures()
{
    std::vector<ObjectSlot*> all;
    for (SlotFamily* fam : {&room_slots, &screen_slots})
        for (ObjectSlot* s = fam->heads[fam == &room_slots ? view_index : screen_list_index]; s; s = s->next)
            if (s->placement && beaten_once(*s->placement) && !left_out(s->placement->type) && s->task &&
                s->task->active && s->task->create_fn != room_spawn_gate_create)
                all.push_back(s);
    return all;
}

// Live tasks but the burst particles, whose number comes and goes.
int steady_tasks()
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active && task_pool[i].update_fn != fx_burst_particle_update &&
             task_pool[i].update_fn != fx_burst_particle_spin_update;
    return n;
}

// The blows land every few frames while set, from the post-update, where boxes
// are registered: a box of the main weapon over the whole screen, which reaches
// every part of a creature that takes blows, wherever it lies from its origin.
bool striking = false;

// A creature that turns aside a blow on any box but one: a player aims at that
// box (relative to the creature's position), and so do the runs, halfway
// between the whole-screen blows.
struct AimedBlow {
    uint16_t type;
    float x, y, width, height;
};
const AimedBlow aimed_blows[] = {
    {98, 5.0f, 33.0f, 30.0f, 7.0f},  // the toujin's feet: its upper body parries and stuns it again
};

bool one_stands(std::span<const Means> list)
{
    for (ObjectSlot* c : live_creatures())
        for (const Means& m : list)
            if (c->placement->type == m.type)
                return true;
    return false;
}

void striker_post_update(Task* t)
{
    if (!striking || !player_task)
        return;
    const int tick = ++t->work[0] % STRIKE_EVERY;
    if (tick == 0 && !one_stands(struck_on_bodies)) {
        scripted_blow(STRIKE_DAMAGE, 0.0f, 0.0f, SCREEN_W, SCREEN_H);
    } else if (tick == 0) {
        // The striker runs after the creatures' lists: their bodies of this frame are in.
        const int32_t id = hitbox_next_id();
        for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
            const HitBox body = hitbox_arrays[HITBOX_CREATURE_BODY][i];
            scripted_blow_with_id(id, STRIKE_DAMAGE, body.x, body.y, body.width, body.height);
        }
    }
    if (tick != STRIKE_EVERY / 2)
        return;
    for (ObjectSlot* c : live_creatures())
        for (const AimedBlow& a : aimed_blows)
            if (c->placement->type == a.type)
                scripted_blow(STRIKE_DAMAGE, c->task->x - c->task->draw_x + a.x, c->task->y - c->task->draw_y + a.y,
                              a.width, a.height);
}
void striker_create(Task* t)
{
    t->work[0] = 0;
    t->update_fn = [](Task*) { return true; };
    t->post_update_fn = striker_post_update;
}

struct RosterRun {
    const char* name;
    uint8_t field, room;
    uint32_t seed;
};

std::vector<RosterRun> roster_runs()
{
    std::vector<RosterRun> runs;
    for (int i = 0; i < demo_roster_count; i++) {
        const DemoRosterEntry& e = demo_roster_list[i];
        runs.push_back({e.name, e.field, e.room, 1000u + uint32_t(i)});
    }
    runs.push_back({"second_look", DEMO_SECOND_LOOK_FIELD, 0, 2014});
    runs.push_back({"other_look", DEMO_OTHER_LOOK_FIELD, 0, 2019});
    return runs;
}


// The placements whose creature was seen standing in the run.
std::vector<const Placement*> seen;

struct RosterRunTest : ::testing::Test, ::testing::WithParamInterface<RosterRun> {
    // Made before the data tree, whose folder the scratch tree's would reset.
    static void SetUpTestSuite() { roster_data(); }

    TempDataDir data;
    int frames = 0;
    // The player's lowest life in the run.
    int32_t lowest_life = RUN_LIFE;
    bool capturing = false;

    void SetUp() override
    {
        const RosterData& pictures = roster_data();
        for (const auto& [name, bytes] : pictures.pictures)
            data.write(name, bytes.data(), bytes.size());
        for (const auto& [name, bytes] : pictures.animations)
            data.write(name, bytes.data(), bytes.size());
        for (const auto& [name, bytes] : pictures.crossroads)
            data.write(name, bytes.data(), bytes.size());
        ASSERT_TRUE(demo_game_load(data));
        input_script_start();
        clock_use_fake(true);
        striking = false;
        seen.clear();
    }
    void TearDown() override
    {
        // A run stopped early still hands stderr back.
        if (capturing)
            testing::internal::GetCapturedStderr();
        striking = false;
        clock_use_fake(false);
        datafile_reset();
        runtime_teardown();
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            clock_fake_advance(16);
            frame_step();
            frames++;
            for (ObjectSlot* c : live_creatures())
                if (std::find(seen.begin(), seen.end(), c->placement) == seen.end())
                    seen.push_back(c->placement);
            if (player_task)
                lowest_life = std::min(lowest_life, player_task->life);
            walk_about();
            turn_away();
        }
    }
    // Under the blows, while a creature that comes out behind the player's back
    // stands and the player faces it: a tap of the key away from it.
    bool turning = false;
    void turn_away()
    {
        if (turning)
            input_script_keys({});
        turning = false;
        if (!striking || !player_task)
            return;
        for (ObjectSlot* c : live_creatures())
            for (const TurnedFrom& t : turned_from)
                if (c->placement->type == t.type && !t.looked_away(c->task)) {
                    input_script_keys({player_state.facing ? ACTION_LEFT : ACTION_RIGHT});
                    turning = true;
                    return;
                }
    }
    // Under the blows, while a creature a player keeps away from stands: the
    // player walks left; while one it draws out stands: the player walks to one
    // side of the screen and back, turning where a wall stops it.
    int walking = ACTION_LEFT;
    float walked_from = 0.0f;
    bool walked = false;
    void walk_about()
    {
        if (striking && player_task && one_stands(kept_away_from)) {
            input_script_keys({ACTION_LEFT});
            walked = true;
            return;
        }
        if (!striking || !player_task || !one_stands(walked_to)) {
            if (walked)
                input_script_keys({});
            walked = false;
            return;
        }
        const float x = player_task->x;
        if (x < WALK_TURN || (walked && walking == ACTION_LEFT && x >= walked_from))
            walking = ACTION_RIGHT;
        else if (x > SCREEN_W - WALK_TURN || (walked && walking == ACTION_RIGHT && x <= walked_from))
            walking = ACTION_LEFT;
        input_script_keys({walking});
        walked_from = x;
        walked = true;
    }
    void go(uint8_t field, uint8_t room, uint8_t screen)
    {
        warp_to(field, room, screen, START_X, START_Y);
        step(30);
    }
    const RoomMap& room() const
    {
        const RoomMap* r = room_map(GetParam().field, GetParam().room);
        EXPECT_NE(r, nullptr);
        return *r;
    }
    // Every placement of the room made to be beaten once, the unkillable left out.
    std::vector<PlacedObject> beatable() const
    {
        std::vector<PlacedObject> all;
        for (const PlacedObject& at : placements_in(GetParam().field, GetParam().room))
            if (beaten_once(*at.p) && !left_out(at.p->type))
                all.push_back(at);
        return all;
    }

    // The items the room's creatures need, each taken from its pickup as a
    // player walking into it takes it (its window confirmed), and put on the
    // use-item button from the menu's item page where it must be selected.
    void take_what_is_needed()
    {
        for (const PlacedObject& at : beatable())
            if (const Need* n = need_of(at.p->type); n && n->item >= 0) {
                SCOPED_TRACE(n->creature);
                if (inv_counts[n->item] == 0)
                    take_pickup(n->item);
                if (n->selected && equipment_table[EQUIP_SLOT_USE_ITEM] != n->item) {
                    GameRun::equip_from_menu(n->item);
                    EXPECT_EQ(equipment_table[EQUIP_SLOT_USE_ITEM], n->item) << "selected";
                }
            }
    }
    // Dropped onto the item's one pickup, which lies where a player comes before
    // the room: the crossroads, or a room of the room's own field before it.
    void take_pickup(int16_t item)
    {
        std::vector<PlacedObject> pickups;
        for (const PlacedObject& at : placements_anywhere())
            if (placement_made_by(*at.p, gim_bonus_sprite_create) && at.p->param_count > 2 && at.p->params[2] > 0 &&
                at.p->params[1] == item)
                pickups.push_back(at);
        ASSERT_EQ(pickups.size(), 1u) << "pickups of item " << item;
        const PlacedObject& at = pickups[0];
        EXPECT_TRUE(at.field == DEMO_CROSSROADS_FIELD || (at.field == GetParam().field && at.room < GetParam().room))
            << "item " << item << " lies in field " << int(at.field) << " room " << int(at.room);
        const RoomMap* r = room_map(at.field, at.room);
        const int across = r->layers[r->main_layer].width / 32;
        warp_to(at.field, at.room, at.screen, at.p->x - float(640 * (at.screen % across)),
                at.p->y - float(480 * (at.screen / across)) - 20.0f);
        for (int f = 0; f < 60 && inv_counts[item] == 0; f++)
            GameRun::step();
        EXPECT_GT(inv_counts[item], 0) << "item " << item << " taken";
        while (OnFoot::confirm_pickup()) {
        }
        go(DEMO_HALL_FIELD, AWAY_ROOM, 0);
    }

    // The flags the room's creatures wait for, each raised by the zone or switch
    // of the room that sets it, used as a player uses it: a zone walked into, a
    // strike switch struck with the main weapon from beside it. (Some live on
    // every screen of their room: all are raised before the blows.)
    void raise_flags()
    {
        for (const PlacedObject& at : beatable()) {
            const Need* n = need_of(at.p->type);
            if (!n || n->flag_param < 0)
                continue;
            SCOPED_TRACE(n->creature);
            const int32_t flag = at.p->params[n->flag_param], value = at.p->params[n->value_param];
            const PlacedObject* by = nullptr;
            const std::vector<PlacedObject> here = placements_in(GetParam().field, GetParam().room);
            for (const PlacedObject& g : here) {
                const bool used = placement_made_by(*g.p, gim_area_trigger_create) ||
                                  placement_made_by(*g.p, gim_strike_switch_create);
                for (int a = 0; used && !by && a < g.p->action_count; a++)
                    if (g.p->actions[a].flag == flag && g.p->actions[a].op == FLAG_OP_SET &&
                        g.p->actions[a].value >= value)
                        by = &g;
            }
            ASSERT_NE(by, nullptr) << "no zone or switch of the room sets flag " << flag;
            if (by->screen != cur_screen)
                go(GetParam().field, GetParam().room, by->screen);
            if (placement_made_by(*by->p, gim_area_trigger_create)) {
                OnFoot::walk_to(by->p->x + float(by->p->params[4]) * 5.0f);
            } else {
                const auto switches = ObjectBench::made_by(gim_strike_switch_create);
                ASSERT_EQ(switches.size(), 1u);
                Task* sw = switches[0];
                OnFoot::walk_to(sw->x + 65.0f);
                GameRun::hold({ACTION_LEFT});
                for (int i = 0; i < 10 && sw->state == GIM_STRIKE_ARMED; i++) {
                    GameRun::hold({ACTION_MAIN_WEAPON});
                    GameRun::hold({}, 30);
                }
            }
            for (int f = 0; f < 120 && game_flags[flag] < value; f++)
                GameRun::step();
            EXPECT_GE(game_flags[flag], value) << "flag " << flag;
        }
    }
};

TEST_P(RosterRunTest, EveryCreatureFallsAndStaysBeaten)
{
    const RosterRun& run = GetParam();
    run_room = run.name;
    std::printf("%s: seed %u\n", run.name, run.seed);
    testing::internal::CaptureStderr();
    capturing = true;
    // Into the game away from the room, the field-mode controller and the
    // per-frame flag clearer running as the game has them.
    world_start_at(0, RUN_LIFE, DEMO_HALL_FIELD, AWAY_ROOM, 0, START_X, START_Y, 20);
    ASSERT_TRUE(play_controls_create());
    ASSERT_NE(task_create(20, striker_create), nullptr);
    take_what_is_needed();
    rng_state = run.seed;
    step(150);
    const int before = steady_tasks();

    go(run.field, run.room, 0);
    ASSERT_EQ(cur_field, run.field);
    ASSERT_EQ(cur_room, run.room);
    step(STAND_FRAMES);
    EXPECT_GT(player_life(), 0);

    // Every screen in turn, its creatures beaten.
    raise_flags();
    const RoomMap& r = room();
    for (uint8_t s = 0; s < r.screen_count; s++) {
        SCOPED_TRACE("screen " + std::to_string(s));
        if (s != cur_screen)
            go(run.field, run.room, s);
        striking = true;
        for (int f = 0; f < BEAT_LIMIT && !live_creatures().empty(); f++)
            step();
        striking = false;
        EXPECT_EQ(cur_screen, s) << "the player kept to the screen it beat";
        for (ObjectSlot* c : live_creatures())
            ADD_FAILURE() << "type " << c->placement->type << " placed at " << c->placement->x << ", "
                          << c->placement->y << " still stands";
    }
    for (const PlacedObject& at : beatable())
        EXPECT_EQ(game_flags[at.p->actions[0].flag], 1)
            << "type " << at.p->type << " at " << at.p->x << ", " << at.p->y
            << (std::find(seen.begin(), seen.end(), at.p) == seen.end() ? ", never seen" : ", seen, gone");

    // Left and entered again, screen by screen: nothing comes back.
    go(DEMO_HALL_FIELD, AWAY_ROOM, 0);
    for (uint8_t s = 0; s < r.screen_count; s++) {
        go(run.field, run.room, s);
        EXPECT_TRUE(live_creatures().empty()) << "screen " << int(s);
    }
    go(DEMO_HALL_FIELD, AWAY_ROOM, 0);
    step(120);
    EXPECT_EQ(steady_tasks(), before) << "tasks left from the room";
    capturing = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(lowest_life, 0) << "the player stood it out";
    std::printf("%s: %d frames, life %d of %d at the lowest\n", run.name, frames, lowest_life, RUN_LIFE);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RosterRunTest, ::testing::ValuesIn(roster_runs()),
                         [](const ::testing::TestParamInfo<RosterRun>& info) { return std::string(info.param.name); });

}  // namespace
