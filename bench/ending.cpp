// One frame of the ending's second scene at its busiest: its nine layers, both
// actors, all 23 guests (every one earned), the staff roll with its items and
// the message, through the game's frame passes on the object bench: the CPU
// time of a frame and the heap allocations it makes (there must be none).
// Without a device the frame is the game's own work; with the recording device
// it also builds the command stream.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "player/inventory.h"
#include "screens/ending.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "support/text_writer.h"
#include "world/tile_fixture.h"
#include "world/world.h"

namespace {

constexpr int ROLL_ITEMS = 20;

TextCodes event(uint16_t command, std::initializer_list<uint16_t> args = {})
{
    std::vector<uint16_t> v = {0, 0, command};
    v.insert(v.end(), args.begin(), args.end());
    return text_number_list(v);
}

struct EndingScene {
    std::vector<TileRoom> rooms = std::vector<TileRoom>(SEQ_SECOND_LAYERS);
    std::vector<RoomMap> room_maps;
    FieldMap scenes[SCENE_MAP_COUNT] = {};
    std::vector<uint16_t> text_image;

    void build()
    {
        for (TileRoom& r : rooms) {
            r.add_layer(32, 24);
            for (int x = 0; x < 32; x++)
                for (int y = 12; y < 24; y++)
                    r.set(0, 0, x, y, tile_word(3, 1));
            r.finish();
            room_maps.push_back(r.room);
        }
        scenes[SEQ_SCENE_MAP_SECOND].rooms = room_maps.data();
        scenes[SEQ_SCENE_MAP_SECOND].room_count = int32_t(room_maps.size());
        scene_maps = scenes;

        std::vector<TextCodes> texts(SEQ_TEXT_GUESTS + 1);
        std::vector<TextCodes> words(SEQ_LINE_CLEAR_LABEL + 1, text_ascii_codes("-"));
        words[SEQ_LINE_MESSAGE] = text_ascii_codes("Thank you for playing this long way to the end.");
        texts[SEQ_TEXT_WORDS] = text_join_lines(words);
        std::vector<TextCodes> timeline = {event(SEQ_CMD_UNWASH), event(SEQ_CMD_ACTOR, {1, 300, 0}),
                                           event(SEQ_CMD_ACTOR, {1, 250, 1}), event(SEQ_CMD_MESSAGE),
                                           event(SEQ_CMD_ROLL), event(SEQ_CMD_SCROLL, {2}), event(SEQ_CMD_DARKEN)};
        for (int i = 0; i < SEQ_EVALUATIONS; i++)
            timeline.push_back(event(SEQ_CMD_GUEST));
        texts[SEQ_TEXT_TIMELINE] = text_join_lines(timeline);
        std::vector<TextCodes> roll = {text_number_list({100, 60000})};
        for (int i = 0; i < ROLL_ITEMS; i++) {
            roll.push_back(text_number_list({uint16_t(i % 3 * 20), uint16_t(i * 24), 21}));
            roll.push_back(text_ascii_codes("A name in the staff roll"));
        }
        texts[SEQ_TEXT_ROLL] = text_join_lines(roll);
        std::vector<TextCodes> guests;
        for (int n = 0; n <= 24; n++)
            guests.push_back(text_number_list({uint16_t(300 + 12 * n), uint16_t(262 + n % 4 * 12), uint16_t(-60)}));
        texts[SEQ_TEXT_GUESTS] = text_join_lines(guests);
        TextTest::install(text_base_table, text_image, texts);
    }
};

// Every guest earned.
void earn_everything(ObjectBench& bench)
{
    for (int f = 209; f <= 225; f++)
        game_flags[f] = 2;
    const int flags[][2] = {{280, 1}, {245, 2}, {900, 9}, {852, 10}, {808, 45}, {119, 28}, {235, 1},
                            {902, 4}, {262, 2}, {903, 1}, {904, 1}, {905, 1}, {906, 1}, {925, 1}};
    for (const auto& f : flags)
        game_flags[f[0]] = uint8_t(f[1]);
    for (int item = 0; item < INV_ITEM_COUNT; item++)
        bench.own(item);
    play_time_ms = 1000;
}

void BM_EndingSecondScene(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    EndingScene scene;
    scene.build();
    earn_everything(bench);
    bench.anim_grid(SEQ_ANIM_GUESTS, 4, 40, 40, 4, 780, 560);
    bench.create(0, seq_ending_part2_create);
    // Everybody in and the roll under way.
    bench.step(90);
    if (seq_live_sprites != 2 + SEQ_EVALUATIONS) {
        state.SkipWithError("not every figure came");
        return;
    }
    bench_frames(state, bench);
    state.counters["figures"] = double(seq_live_sprites);
}
BENCHMARK(BM_EndingSecondScene)->Arg(0)->Arg(1)->ArgName("device");

}  // namespace
