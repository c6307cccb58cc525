/*
 * Builds the description of the demo's extra pack in memory: the stage's start state, titles,
 * picture list, maps, sounds, music and texts. The maps come straight from demo_world and the
 * texts from text_demo_entries, so a change to either changes the pack too. Nothing is written to
 * disk here.
 */
#include "support/demo_pack.h"

#include <cmath>
#include <vector>

#include "support/demo_world.h"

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
    // The phase is summed frame by frame because the pitch falls as the sound runs: id 0 goes from
    // 900 towards 500 Hz, id 3 from 720 towards 320. The swing of at most 80 around 128 keeps
    // samples within 48 to 208, inside a byte.
    double phase = 0.0;
    for (uint32_t i = 0; i < frames; i++) {
        double t = double(i) / frames;
        phase += 2.0 * M_PI * (900.0 - 400.0 * t - 60.0 * id) / PACK_RATE;
        w.pcm.push_back(uint8_t(128 + std::lround(80.0 * (1.0 - t) * std::sin(phase))));
    }
    return w;
}

}  // namespace

ExtraPackDesc demo_pack()
{
    ExtraPackStage stage;
    stage.life = 2;
    // Main weapon 1 and the item-3 flag; sub-weapon 1 with 20 rounds; item 19 twice.
    stage.items = {1, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    // The start field must be one of the two copied into pack.maps below.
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
    pack.anims = {MddFileSpec{{{0, 0, 32, 32, {{16, 16}}}, {32, 0, 32, 32, {}}},
                              {{false, {{8, 0, {{0, 0, 0, 0, 0}}}, {8, 0, {{1, 0, 0, 0, 0}}}}}}}};
    for (int id = 0; id < 4; id++)
        pack.sounds.push_back({id, pack_chirp(id)});
    pack.music = {{PACK_RATE * 2, 1, PACK_RATE, 330.0, "2205,33075"}};
    pack.texts = {{"en", text_demo_entries(false)}, {"jp", text_demo_entries(true)}};
    return pack;
}
