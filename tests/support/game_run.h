// The whole program played on the demo world in its own frame order: frames
// with the 16 ms fake clock, held keys, the live tasks looked up by what they
// run, and the way from the start-up check through the title and a new game's
// opening into play.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/task.h"
#include "support/demo_game.h"
#include "support/mdd_writer.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"

struct AnimSet;

struct GameRun {
    // Frames run by step since the count was last set to 0.
    static int frame_count;

    // One frame of the program, its clock moving 16 ms as at 60 frames a second.
    static void step(int n = 1);
    // Holds the actions' keys, every other key up, for the frames.
    static void hold(std::initializer_list<int> actions, int frames = 1);
    // Each step holds its one action (or none) for its frames.
    static void play(std::initializer_list<InputStep> script);
    // Frames until `done` holds, at most `limit`; the count run.
    template <typename Done>
    static int run_until(Done done, int limit)
    {
        int n = 0;
        while (!done() && n < limit) {
            step();
            n++;
        }
        return n;
    }

    // The first live task the creator made, or null.
    static Task* made_by(TaskFn creator);
    // The live task whose update is fn, or null. (The record an object of the
    // room is made in can keep an earlier task's creator, so the creator does not
    // name every object.)
    static Task* running(bool (*fn)(Task*));
    // Every live task running that update.
    static std::vector<Task*> running_all(bool (*fn)(Task*));
    // The player's x in the room.
    static float player_room_x();
    // Live tasks but the particles the screen's emitters and a ready guardian
    // gate keep sending up, whose number comes and goes.
    static int steady_tasks();
    // On the menu's item page: arrows, learnt as they are pressed, until the
    // cursor stands on the item.
    static void cursor_to_item(Task* menu, int item);
    // Opens the menu, puts the item on its button from the item page and closes
    // the menu again.
    static void equip_from_menu(int item);
    // Standing on a save point: down opens the save screen, the first slot is
    // written, and a jump and cancel close the screen again. Fails the test at
    // the first step that does not come.
    static void save_to_first_slot();
};

// The demo game from its start-up check: an empty user folder, the demo texts,
// the opening's animation sets, scripted keys and the fake clock, the run window
// the game thread starts its loop with.
struct GameRunTest : DemoGameTest, GameRun {
    TempUserDir user;
    std::vector<uint16_t> text_image;
    AnimSet* sets = nullptr;

    void SetUp() override;
    void TearDown() override;
    // The text entries installed.
    virtual std::vector<TextCodes> texts() const;
    // Sets first..last, described by `set`, parsed into the set table.
    void parse_sets(uint16_t first, uint16_t last, MddFileDesc (*set)(uint16_t));

    // From the start-up check with an empty user folder into play where a new
    // game starts: the options file made, the attract sequence skipped, the
    // title's intro run to its menu (where `at_title` is called, if given), a new
    // game, its opening, and the player in the courtyard's start screen.
    void boot_to_play(const std::function<void()>& at_title = {});
    // With the game-over screen up: its title choice confirmed until the title
    // comes, which is returned (null when it never came).
    static Task* game_over_to_title();
    // From the title: a press skips its intro, the load entry (offered first
    // once a slot is written) opens the slot screen, the first slot is chosen
    // and the question confirmed, and play runs with the game it held. Fails
    // the test at the first step that does not come.
    static void load_first_slot(Task* title);
};

// A run that plays on to the ending: the final guardian's sets and the
// ending's guests' set parsed, the ending's texts installed.
struct EndingRunTest : GameRunTest {
    void SetUp() override;
    void TearDown() override;
    std::vector<TextCodes> texts() const override;
    // Standing before the meadow's farewell door: up at it opens its keeper's
    // shop, whose farewell waits at a page break; a confirm starts the ending,
    // whose scenes run to the staff roll and the clear time, a confirm fades
    // them out and the title comes. Fails the test at the first step that does
    // not come.
    void farewell_door_to_title();
};
