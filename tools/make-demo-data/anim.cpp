// The demo tree's shared effect sheet animations, whose cells are rectangles of
// the generated picture "01effect.png", so a part shows where on the sheet it
// was cut from, and the rising gate's. The player's animations are written by
// player.cpp.
#include <cstdio>
#include <string>

#include "support/mdd_writer.h"

namespace {

// The effect sheet: 112 cells of 32 x 32 in rows of 32, so that every frame
// number the effects ask for has a cell; sequence 0 runs through the first eight.
MddFileSpec demo_effects()
{
    MddFileSpec f;
    for (int i = 0; i < 112; ++i) f.cells.push_back({int16_t(i % 32 * 32), int16_t(i / 32 * 32), 32, 32, {}});
    MddSequenceSpec cycle{false, {}};
    for (uint16_t i = 0; i < 8; ++i) cycle.keys.push_back({3, 0, {MddPartSpec{i, 0, 0, 0, 0}}});
    f.sequences = {cycle};
    return f;
}

// The second effect sheet: six cells of 64 x 64 in a row from texel (0, 512) of
// "01effect.png"; the particle fan's glow is cell 5.
MddFileSpec demo_effects2()
{
    MddFileSpec f;
    for (int i = 0; i < 6; ++i) f.cells.push_back({int16_t(i * 64), 512, 64, 64, {}});
    f.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return f;
}

// The rising gate's set ("04chain"), on the field's second area picture: cell 0
// the gate, 80 x 60 from texel (0, 200), cell 1 one link, 20 x 40 beside it.
MddFileSpec demo_chain()
{
    MddFileSpec f;
    f.cells = {{0, 200, 80, 60, {}}, {80, 200, 20, 40, {}}};
    f.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return f;
}

}  // namespace

bool demo_write_anim(const std::string& data)
{
    const struct {
        const char* name;
        MddFileSpec desc;
    } files[] = {
        {"anime/01effect.mdd", demo_effects()},
        {"anime/01effect2.mdd", demo_effects2()},
        {"anime/04chain.mdd", demo_chain()},
    };
    for (const auto& f : files) {
        if (!mdd_write_file(data + "/" + f.name, f.desc)) {
            std::fprintf(stderr, "make-demo-data: cannot write %s/%s\n", data.c_str(), f.name);
            return false;
        }
    }
    return true;
}
