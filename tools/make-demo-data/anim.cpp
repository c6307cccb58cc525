// The demo tree's animation files: the player's body and two hands, its weapon and
// the shared effect sheet. Their cells are rectangles of the generated pictures
// ("00prof.png" for the player, "01effect.png" for the effects), so a part shows
// where on the sheet it was cut from.
#include <cstdio>
#include <string>

#include "support/mdd_writer.h"

namespace {

// A part hung by its own point 0 on point `parent_point` of part `parent`.
MddPartSpec demo_hung(uint16_t cell, uint8_t id, uint16_t angle, uint8_t parent, uint8_t parent_point)
{
    return MddPartSpec{cell, id, 0, 0, angle, false, true, 0, parent, parent_point};
}

// The body: torso (part 0) with a neck and two hip points, the head and two legs
// hung on it.
MddFileSpec demo_player_body()
{
    MddFileSpec f;
    f.cells = {
        {0, 0, 24, 28, {{12, 0}, {6, 28}, {18, 28}}},  // torso: neck, left hip, right hip
        {32, 0, 20, 20, {{10, 20}}},                   // head: chin
        {64, 0, 10, 22, {{5, 0}}},                     // leg: top
    };
    auto key = [](uint8_t duration, uint8_t tween, int16_t torso_y, uint16_t left, uint16_t right) {
        return MddKeySpec{duration,
                          tween,
                          {MddPartSpec{0, 0, 0, torso_y, 0}, demo_hung(1, 1, 0, 0, 0), demo_hung(2, 2, left, 0, 1),
                           demo_hung(2, 3, right, 0, 2)}};
    };
    f.sequences = {
        // 0 walking: the legs swing through four keys.
        {true, {key(4, 6, -10, 20, 340), key(4, 6, -11, 0, 0), key(4, 6, -10, 340, 20), key(4, 6, -11, 0, 0)}},
        // 1 standing, 2 in the air with the legs drawn up.
        {true, {key(30, 0, -10, 0, 0)}},
        {true, {key(30, 0, -14, 45, 315)}},
    };
    return f;
}

// One arm hung at the shoulder, swinging between two angles.
MddFileSpec demo_player_hand(int16_t x, uint16_t from, uint16_t to)
{
    MddFileSpec f;
    f.cells = {{96, 0, 8, 20, {{4, 0}}}};
    f.sequences = {
        {true, {{6, 8, {MddPartSpec{0, 0, x, -4, from}}}, {6, 8, {MddPartSpec{0, 0, x, -4, to}}}}},
        {true, {{2, 3, {MddPartSpec{0, 0, x, -4, 270}}}, {8, 0, {MddPartSpec{0, 0, x, -4, 90}}}}},
    };
    return f;
}

// The weapon: a blade that sweeps in three keys.
MddFileSpec demo_weapon()
{
    MddFileSpec f;
    f.cells = {{128, 0, 8, 40, {{4, 40}}}};
    f.sequences = {{true,
                    {{1, 3, {MddPartSpec{0, 0, 10, -20, 300}}},
                     {1, 3, {MddPartSpec{0, 0, 20, -10, 30}}},
                     {4, 0, {MddPartSpec{0, 0, 16, 4, 120}}}}}};
    return f;
}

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

}  // namespace

bool demo_write_anim(const std::string& data)
{
    const struct {
        const char* name;
        MddFileSpec desc;
    } files[] = {
        {"anime/player_body.mdd", demo_player_body()},
        {"anime/player_handB.mdd", demo_player_hand(-6, 20, 340)},
        {"anime/player_handF.mdd", demo_player_hand(6, 340, 20)},
        {"anime/weapon.mdd", demo_weapon()},
        {"anime/01effect.mdd", demo_effects()},
    };
    for (const auto& f : files) {
        if (!mdd_write_file(data + "/" + f.name, f.desc)) {
            std::fprintf(stderr, "make-demo-data: cannot write %s/%s\n", data.c_str(), f.name);
            return false;
        }
    }
    return true;
}
