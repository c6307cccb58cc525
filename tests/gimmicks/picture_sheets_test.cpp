// Which sheet each gimmick draws from: the picture-source switch that the
// decorations, pictures, moving bars, large push blocks, push doors and shatter
// walls share, and the fixed sheet of every gimmick and child that binds a
// system picture.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "gimmicks/bolt_trap.h"
#include "gimmicks/chest.h"
#include "gimmicks/push_block.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks_env.h"
#include "render/texture.h"

namespace {

// Indexed with the system texture's own number, so the order here must match system_textures from
// the profile sheet to the shop sheet. A new sheet in that range needs its entry at the same
// place.
const char* const sheet_files[] = {"00prof.png", "01effect.png", "02comenemy.png", "00item.png", "01menu.png",
                                   "02shop.png"};

std::string sheet_of(const Task* t)
{
    if (!t)
        return "no object";
    // The sheet is recognised by the address of its texture, not by its contents. The two fallback
    // texts make a failed comparison say whether the object was missing or drew from something
    // else.
    for (int i = SYSTEM_TEXTURE_PROFILE; i <= SYSTEM_TEXTURE_SHOP; i++)
        if (t->sprite.texture == &system_textures[i])
            return sheet_files[i];
    return "another picture";
}

// p0..p31 all 0 but one.
std::vector<int32_t> params_with(int index, int32_t value)
{
    std::vector<int32_t> p(32, 0);
    // The index must lie in 0 to 31, as nothing checks it here.
    p[size_t(index)] = value;
    return p;
}

using PictureSheetTest = GimmickTest;

TEST_F(PictureSheetTest, EveryPictureSourceNamesTheSameSheetInEveryGimmick)
{
    const struct {
        const char* name;
        uint16_t type;
        // Which parameter holds the picture source differs from gimmick to gimmick: p2 for the
        // decoration, p14 for the moving bar, p0 for the large push block.
        int source_param;
    } gimmicks[] = {
        {"decoration", 163, 2}, {"picture", 176, 4},   {"moving bar", 150, 14},
        {"large push block", 185, 0}, {"push door", 15, 2}, {"shatter wall", 147, 1},
    };
    // Sources 4 and 6 both lead to 00item.png. The list starts at 2 because sheet_of can name
    // system sheets and nothing else.
    const struct {
        int32_t source;
        const char* file;
    } sources[] = {
        {2, "00prof.png"}, {3, "02comenemy.png"}, {4, "00item.png"},
        {5, "01menu.png"}, {6, "00item.png"},     {7, "01effect.png"},
    };
    for (const auto& g : gimmicks) {
        for (const auto& s : sources) {
            SCOPED_TRACE(testing::Message() << g.name << ", source " << s.source);
            // Six gimmicks with six sources make 36 rounds, each on a fresh bench, so no object of
            // an earlier round remains.
            restart();
            const Task* t = bench.place({.type = g.type, .params = params_with(g.source_param, s.source),
                                         .x = 200, .y = 200});
            EXPECT_EQ(sheet_of(t), s.file);
        }
    }
}

TEST_F(PictureSheetTest, EachGimmickAndChildBindsItsOwnSheet)
{
    // The numbers here are not those of the shared switch. The segmented wall with a 4 in p2 draws
    // from 02comenemy.png, while source 4 in the test above means 00item.png.
    const struct {
        const char* name;
        BenchPlacement placement;  // type 0 with a creator: spawned directly
        TaskFn child;              // the object looked at, when not the placed one
        const char* file;
    } cases[] = {
        {"the push block's hint", {.type = 169, .params = {5, 7}}, gim_push_block_hint_create, "01effect.png"},
        {"the bolt's origin", {.params = {5}, .creator = gim_bolt_origin_create}, nullptr, "01effect.png"},
        {"a bolt segment", {.params = {0, BOLT_RIGHT, 0, 50, 1}, .creator = gim_bolt_segment_create}, nullptr,
         "01effect.png"},
        {"the strike switch", {.type = 44}, nullptr, "00item.png"},
        {"the shock field", {.params = {0, 0}, .creator = gim_shock_field_create}, nullptr, "01menu.png"},
        {"a chest on a system sheet", {.type = 8, .params = {0, 40, -1, 4, 0, 20, 20}}, nullptr, "02comenemy.png"},
        {"the chest's item", {.params = {1}, .creator = gim_chest_item_create}, nullptr, "00item.png"},
        {"a segmented wall on a system sheet", {.type = 7, .params = params_with(2, 4)}, nullptr, "02comenemy.png"},
        {"a tile gate on a system sheet", {.type = 9, .params = {0, 3, 4}}, nullptr, "02comenemy.png"},
        {"the caption banner", {.type = 191, .params = {1}}, nullptr, "00item.png"},
        {"the examine point", {.type = 159}, nullptr, "01menu.png"},
        {"the bonus sprite", {.type = 47}, nullptr, "01menu.png"},
        {"the placed blast", {.type = 180}, nullptr, "01effect.png"},
        {"the breakable", {.type = 0}, nullptr, "01effect.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Copied because the table is const; the position is the same for all cases and is filled
        // in here.
        BenchPlacement p = c.placement;
        p.x = 200;
        p.y = 200;
        // The creator decides the way in, not the type: the breakable also has type 0, but without
        // a creator it is placed like the others.
        const Task* t = p.creator ? bench.spawn(16, p.creator, {.ints = p.params, .x = p.x, .y = p.y})
                                  : bench.place(p);
        ASSERT_NE(t, nullptr);
        // For the push block's hint the placed object is just the parent, so its child is looked
        // up by creator and judged instead.
        EXPECT_EQ(sheet_of(c.child ? only(c.child) : t), c.file);
    }
}

}  // namespace
