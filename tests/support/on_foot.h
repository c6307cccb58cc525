// The demo world walked on foot with scripted keys: walks that jump what stops
// them, the doorways taken with down, and the way from the courtyard's start
// screen through its west doorway and the meadow's gate room into the
// crossroads.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "input/bindings.h"
#include "support/drawn_frame.h"
#include "player/player.h"
#include "support/game_run.h"
#include "world/player_record.h"

struct OnFoot : GameRun {
    // Play held by a scroll or a wipe.
    static bool held();
    // A pickup's item window: confirmed away.
    static bool confirm_pickup();
    // The tiles drawn: the planes of the room in view, each with a window worked
    // out, and none left of the room before.
    static bool room_tiles_drawn();

    // Walks toward room x, jumping when the walk stops and over the listed
    // gaps, until done or limit frames; then stands.
    template <typename Done>
    static void walk(float x, Done done, int limit = 900, std::initializer_list<float> leaps = {})
    {
        float last = player_room_x();
        int still = 0, jump = 0;
        for (int f = 0; f < limit && !done(); f++) {
            if (confirm_pickup() || held() || !player_task) {
                step();
                continue;
            }
            const bool right = x > player_room_x() + 20.0f;
            still = std::abs(player_room_x() - last) < 0.5f && player_task->state == PLAYER_GROUND ? still + 1 : 0;
            last = player_room_x();
            for (float leap : leaps)
                if (player_task->state == PLAYER_GROUND &&
                    (right ? last < leap && player_room_x() + 3.0f >= leap
                           : last > leap && player_room_x() - 3.0f <= leap))
                    jump = 16;
            if (still >= 3)
                jump = 16;
            if (jump > 0) {
                jump--;
                if (right)
                    input_script_keys({ACTION_RIGHT, ACTION_JUMP});
                else
                    input_script_keys({ACTION_LEFT, ACTION_JUMP});
            } else if (right) {
                input_script_keys({ACTION_RIGHT});
            } else {
                input_script_keys({ACTION_LEFT});
            }
            step();
        }
        input_script_keys({});
        for (int f = 0; f < 120 && player_task && player_task->state != PLAYER_GROUND; f++)
            step();
    }
    // Steps until the player's middle is within 6 pixels of room x, standing.
    static void walk_to(float x);
    // Down at the doorway at room x; true once play runs in (field, room) with
    // its tiles drawn, on the given screen when one is (a doorway between two
    // screens of one room).
    static bool take_doorway(float x, uint8_t field, uint8_t room, int screen = -1);

    // Strikes an armed strike switch from the side of it where room x `middle`
    // lies, the player's middle there, facing it, a swing at a time; true once
    // it is struck.
    static bool strike_switch(Task* strike, float middle);

    // Walks room by room through the guardian hall until in hall room `room`.
    static void walk_hall_to(int room);

    // From the courtyard's start screen: left to its first screen, the strike
    // switch struck a swing at a time (it opens the tile gate west of it), over
    // the hole into the crypt and the dog's pit, out by the west doorway into the
    // meadow's gate room and down its doorway into the crossroads.
    static void to_crossroads();
};

// A demo game played on foot: the fake clock, no fade left over, scripted keys.
struct OnFootTest : DemoGameTest, OnFoot {
    void SetUp() override;
    void TearDown() override;
    // A game with the player at (x, y) of the screen, in play as the game
    // thread runs it: its run window and the field-mode controller. False when
    // the start failed.
    bool start_playing(uint8_t field, uint8_t room, uint8_t screen, float x, float y);
};

// The same, drawn and watched as a player sees it: every step's frame looked at.
struct WatchedOnFootTest : OnFootTest {
    WatchedOnFootTest() { load = DemoLoad::drawn; }
    Eyes eyes;
    // Steps `frames` frames, looking at each.
    void look_on(int frames)
    {
        for (int f = 0; f < frames; f++) {
            step();
            eyes.look();
        }
    }
};
