// A small room for the player: one screen of collision cells drawn from ASCII
// pictures (cell_picture), the player created in it, the inventory buffers,
// scripted input on the keyboard and, on request, a few sound effects loaded so
// that a test can see which ones the player starts.
//
//     room.draw(R"(
//     ..........
//     ##########
//     )", {}, 0, 40);
//     Task* p = spawn(100, 352);
//     input_script_play({{10, {ACTION_RIGHT}}, {1, {ACTION_RIGHT, ACTION_JUMP}}});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "player/inventory.h"
#include "support/cell_picture.h"
#include "support/scripted_input.h"
#include "support/text_writer.h"

struct Task;
struct TempDataDir;

// The player as a new game creates it (life 32, maximum life 1) at the screen
// point (x, y), on its list.
Task* player_spawn_at(float x, float y);

struct PlayerRoomTest : ::testing::Test {
    PictureRoom room;
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t equipment[EQUIPMENT_TABLE_SIZE] = {};
    std::unique_ptr<TempDataDir> sound_data;
    std::vector<uint16_t> text_image;

    PlayerRoomTest();
    ~PlayerRoomTest() override;
    void SetUp() override;
    void TearDown() override;

    // The player as a new game creates it (life 32, maximum life 1) at the
    // screen point (x, y).
    Task* spawn(float x, float y);
    // A floor from row 40 down and the player standing on it at (x, 352) after
    // two frames.
    Task* stand_at(float x);
    // The base text table made of the entries, its image kept by the test.
    void use_base_texts(const std::vector<TextCodes>& entries);
    // Gives an item a count.
    void own(int32_t item, int16_t count = 1) { counts[item] = count; }
    // Loads one short sound effect under each id and starts the audio engine.
    void start_sounds(std::initializer_list<int> ids);
    // Whether a voice holds the sound (starting this frame or playing).
    static bool sound_on(int id);
    // The voice that holds the sound, -1 when none; its frequency ratio (0 when none).
    static int sound_voice(int id);
    static float sound_ratio(int id);
    // The live tasks a creator made: how many, and the first of them.
    static int tasks_made_by(void (*creator)(Task*));
    static Task* task_made_by(void (*creator)(Task*));
};
