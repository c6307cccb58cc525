#include "support/switch_scene.h"

#include "data/text.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "player/progress.h"

namespace {

constexpr uint16_t GATE_FLAG = 200;     // gate i opens while flag 200 + i is 1
constexpr uint16_t COUNT_FLAG = 220;    // the triggers' actions count here
constexpr int32_t CODE_TEXT = 3;
constexpr int GATE_PERIOD = 30;
constexpr int CODE_EVERY = 20;

// The counts wrap over flags 220..227, clear of the gates' 200..209: i = 9 counts in 221.
PlacementFlagOp count_in(int i)
{
    return {uint16_t(COUNT_FLAG + i % 8), FLAG_OP_ADD, 1};
}

}  // namespace

void switch_scene_start(ObjectBench& bench, SwitchScene& scene)
{
    std::vector<TextCodes> entries(CODE_TEXT + 1);
    // One code to a line, in the same order as switch_scene_step feeds them: 4, 5, 6.
    entries[CODE_TEXT] = text_join_lines({text_number_list({4}), text_number_list({5}), text_number_list({6})});
    const std::vector<uint8_t> bytes = text_table_bytes(entries);
    scene.texts.resize(bytes.size() / 2);
    // The table bytes are big-endian pairs: 0x00, 0x04 becomes 4.
    for (size_t i = 0; i < scene.texts.size(); i++)
        scene.texts[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    TextTable table{};
    // The size passed is in bytes, not in 16-bit units. The base table is replaced only when
    // indexing succeeds.
    if (text_index_entries(scene.texts.data(), uint32_t(bytes.size()), &table.count, &table.entries, "scene"))
        text_base_table = table;

    bench.show_room(R"(
################################################################
################################################################
################################################################
)", {}, 0, 44);
    bench.player(20, 392);
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 5, 13, 30, 30}, {HITBOX_PLAYER_ATTACK, 40, 22, 40, 12, 2, 1, 1}};

    for (int i = 0; i < SWITCH_SCENE_TRIGGERS; i++) {
        // Spreads x over 20..605 and y over five rows, 300..380.
        const float x = float(20 + i * 15), y = float(300 + i % 5 * 20);
        switch (i % 3) {
        case 0:
            bench.place({.type = 20,
                         .params = {0, i % 7, i % 2, i % 6 - 1, 4, 6},
                         .actions = {count_in(i), count_in(i + 1)},
                         .x = x,
                         .y = y});
            break;
        case 1:
            bench.place({.type = 178,
                         .params = {1, 6, 0, 2, i % 2},
                         .actions = {count_in(i), count_in(i + 1), count_in(i + 2)},
                         .x = x,
                         .y = y});
            break;
        default:
            bench.place({.type = 184, .params = {CODE_TEXT, 3, 4}, .actions = {count_in(i)}, .x = x, .y = y});
            break;
        }
    }
    // In each gate the first action is the condition on its own flag; only the other two count.
    // The gates stand 60 apart, from x 30 to 570.
    for (int i = 0; i < SWITCH_SCENE_GATES; i++)
        bench.place({.type = 9,
                     .params = {0, 3, 0, 0, 40, 60},
                     .actions = {{uint16_t(GATE_FLAG + i), FLAG_OP_EQ, 1}, count_in(i), count_in(i + 1)},
                     .x = float(30 + i * 60),
                     .y = 380});
    // Room taken now lets up to 64 entries be logged in a frame without allocating.
    bench.sounds.reserve(64);
    bench.strikes.reserve(64);
    scene.frame = 0;
}

void switch_scene_step(ObjectBench& bench, SwitchScene& scene)
{
    const int f = scene.frame++;
    // Neighbours are in opposite states: at frame 0 the odd gates have 1, at frame 30 the even
    // ones.
    for (int i = 0; i < SWITCH_SCENE_GATES; i++)
        game_flags[GATE_FLAG + i] = uint8_t((f / GATE_PERIOD + i) % 2);
    // To and fro over 600 pixels, 4 a frame.
    const int leg = f * 4 % 1200;
    // The second half of the leg runs backwards: 800 gives 20 + 400 = 420. A round trip takes 300
    // frames.
    bench.player_move(float(20 + (leg < 600 ? leg : 1200 - leg)), 392);
    // Frames 0, 20, 40 and 60 feed 4, 5, 6 and 4 again.
    if (f % CODE_EVERY == 0)
        world_code_listener_feed(4 + f / CODE_EVERY % 3);
    // The bench's logs of sounds and strikes are the test's: emptied every frame
    // (their room is kept from the start).
    bench.sounds.clear();
    bench.strikes.clear();
    bench.step();
}
