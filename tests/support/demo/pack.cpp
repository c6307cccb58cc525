#include "support/demo/pack.h"

#include <cmath>
#include <vector>

#include "support/demo/world.h"

namespace {

constexpr uint32_t PACK_RATE = 22050;

// A short falling chirp, lower for higher ids, so the pack's sounds differ from
// the base bank's blips.
WavSpec pack_chirp(int id)
{
    WavSpec w;
    w.rate = PACK_RATE;
    w.bits = 8;
    const uint32_t frames = PACK_RATE / 8;
    double phase = 0.0;
    for (uint32_t i = 0; i < frames; i++) {
        double t = double(i) / frames;
        phase += 2.0 * M_PI * (900.0 - 400.0 * t - 60.0 * id) / PACK_RATE;
        w.pcm.push_back(uint8_t(128 + std::lround(80.0 * (1.0 - t) * std::sin(phase))));
    }
    return w;
}

// The start screen's race (room units; the screen begins 32 units in): the
// stopwatch at the top of the screen, made once a run; the zone to the left that
// fails the run and the one at the right end that clears it.
void add_run_end(MapRoomDesc& court)
{
    constexpr uint16_t screen_x = 32, cell = 20;
    std::vector<MapPlacementDesc>& start = court.screens[1].placements;
    start.push_back(map_placement(197, {264, 20, 0, 0, 2, 0, -1, -1, -1, -1, -1, DEMO_PACK_STOP_FLAG}, screen_x, 0,
                                  {}, {{DEMO_PACK_STARTED_FLAG, 0, 0}}));
    start.push_back(map_placement(20, {0, 0, 0, 0, 32, 24}, screen_x, 0, {{DEMO_PACK_STARTED_FLAG, 1, 0}},
                                  {{DEMO_PACK_STARTED_FLAG, 0, 0}}));
    auto zone = [&](int left, int right, std::vector<MapFlagOpDesc> actions, uint16_t ends) {
        start.push_back(map_placement(20, {0, 0, 0, 0, int16_t((right - left) / cell), 24},
                                      uint16_t(screen_x + left / cell), 0, std::move(actions), {{ends, 0, 0}}));
    };
    zone(DEMO_PACK_FAIL_LEFT, DEMO_PACK_FAIL_RIGHT, {{1001, 1, 0}}, 1001);
    zone(DEMO_PACK_CLEAR_LEFT, DEMO_PACK_CLEAR_RIGHT, {{DEMO_PACK_STOP_FLAG, 1, 0}, {1000, 1, 0}}, 1000);
}

}  // namespace

ExtraPackDesc demo_pack()
{
    ExtraPackStage stage;
    stage.life = 2;
    // Main weapon 1 and the item-3 flag; sub-weapon 1 with 20 rounds; item 19 twice.
    stage.items = {1, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    stage.field = 1;
    stage.room = 2;
    stage.screen = 1;
    stage.x = 320;
    stage.y = 380;
    stage.switch_a = 1;
    stage.extra_items = {{40, 1}, {75, 2}};

    ExtraPackDesc pack;
    pack.folder = "demo";
    pack.stage = extra_pack_stage_entries(stage);
    pack.titles = {{"en", extra_pack_title_entries("Demo stage", "A small extra stage of two fields.")},
                   {"jp", extra_pack_title_entries("Demo suteeji", "Futatsu no fiirudo no chiisana suteeji.")}};
    pack.list_rows = {{"$map00_1.png", "#eveg00.png"}, {"#map01_1.png", "#eveg01.png"}};
    MapWorldDesc world = demo_world();
    pack.maps = {world.fields[0], world.fields[1]};
    add_run_end(pack.maps[1].rooms[2]);
    pack.anims = {MddFileDesc{{{0, 0, 32, 32, {{16, 16}}}, {32, 0, 32, 32, {}}},
                              {{false, {{8, 0, {{0, 0, 0, 0, 0}}}, {8, 0, {{1, 0, 0, 0, 0}}}}}}}};
    for (int id = 0; id < 4; id++)
        pack.sounds.push_back({id, pack_chirp(id)});
    pack.music = {{PACK_RATE * 2, 1, PACK_RATE, 330.0, "2205,33075"}};
    pack.texts = {{"en", text_demo_entries(false)}, {"jp", text_demo_entries(true)}};
    return pack;
}
