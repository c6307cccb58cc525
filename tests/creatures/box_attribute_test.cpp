// The attribute word of a box that hurts the player reaches it as its hit_kind,
// which its hurt effect and sparks read; the direction byte beside it counts only
// for damage zones. One table over the creatures' and shots' hurting boxes that
// carry an attribute: the player's hit_kind once it is touched.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/amon.h"
#include "creatures/cailleach.h"
#include "creatures/jyoka.h"
#include "creatures/kakouju.h"
#include "creatures/lizardman.h"
#include "creatures/magma_pillar.h"
#include "creatures/pattern.h"
#include "creatures/vimana.h"
#include "creatures_env.h"
#include "world/hitbox.h"

namespace {

struct BoxAttributeTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(KAKOUJU_SET, 12, 40, 40, 12, 0, 100);
        bench.anim_grid(CAILLEACH_SET, 11, 40, 40, 11);
    }

    // The first box of the category that the object registers, stepping until
    // it registers one (at most `limit` frames).
    bool first_box(Task* t, int category, HitBox& out, int limit = 200)
    {
        for (int n = 0; n <= limit; n++) {
            const std::vector<HitBox> found = post_boxes(t, category);
            if (!found.empty()) {
                out = found[0];
                return true;
            }
            bench.step();
        }
        return false;
    }

    // The player's body laid over the box (with room for a frame's flight), and
    // what struck it in the next frame.
    bool touch(const HitBox& box, BenchStrike& out)
    {
        constexpr float MARGIN = 10.0f;
        const Task* p = bench.player_stand_in();
        bench.player_boxes.push_back({HITBOX_PLAYER_BODY, box.x - MARGIN - p->x, box.y - MARGIN - p->y,
                                      box.width + 2 * MARGIN, box.height + 2 * MARGIN});
        bench.strikes.clear();
        bench.step();
        bench.player_boxes.clear();
        if (bench.strikes.empty())
            return false;
        out = bench.strikes.back();
        return true;
    }
};

TEST_F(BoxAttributeTest, TheBoxesAttributeWordIsThePlayersHitKindAndNoDirection)
{
    using Make = std::function<Task*(BoxAttributeTest&)>;
    const struct {
        const char* name;
        Make make;
        int category;
        int32_t attribute;
    } cases[] = {
        {"amon's fireball",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, amon_fireball_create,
                                  {.ints = {1, 3, 4, 0}, .floats = {0, 0, 0, 0, 0}, .x = 300, .y = 200});
         },
         HITBOX_BLOCKABLE_SHOT, 2},
        {"jyoka's fireball",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, jyoka_fireball_create, {.ints = {90, 0, 4}, .x = 300, .y = 200});
         },
         HITBOX_BLOCKABLE_SHOT, 2},
        {"kakouju walking",
         [](BoxAttributeTest& f) {
             return f.bench.place({.type = KAKOUJU_OBJECT_TYPE,
                                   .params = {0, 3, 0, 1000, 3, 4, 9, 6, 30, 0},
                                   .x = 300,
                                   .y = 400});
         },
         HITBOX_CREATURE_ATTACK, 2},
        {"kakouju's fire in flight",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, kakouju_fire_create, {.ints = {0, 6, 30, 0}, .x = 300, .y = 200});
         },
         HITBOX_BLOCKABLE_SHOT, 2},
        {"kakouju's fire burning",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, kakouju_fire_create, {.ints = {0, 6, 300, 0}, .x = 300, .y = 400});
         },
         HITBOX_CREATURE_ATTACK, 2},
        {"cailleach's pillar",
         [](BoxAttributeTest& f) {
             // Aimed right at a wall left of x 200, it breaks out there and grows.
             f.fill(0, 0, 20, 44);
             f.bench.player_move(480, 276);
             Task* t =
                 f.bench.spawn(16, cailleach_spell_create, {.ints = {0, 3}, .floats = {0, 0}, .x = 150, .y = 300});
             f.bench.step(6);
             f.bench.player_move(40, 0);
             return t;
         },
         HITBOX_CREATURE_ATTACK, 4},
        {"the magma pillar's drop",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, magma_drop_create, {.ints = {1, 2, 3, 5, 6}, .x = 300, .y = 200});
         },
         HITBOX_BLOCKABLE_SHOT, 2},
        {"lizardman's shot",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, lizardman_shot_create,
                                  {.ints = {1, 0, 5}, .floats = {0, 0, 0}, .x = 300, .y = 200});
         },
         HITBOX_BLOCKABLE_SHOT, 2},
        {"vimana's shot",
         [](BoxAttributeTest& f) {
             return f.bench.spawn(16, vimana_shot_create, {.ints = {1, 9, 1}, .x = 300, .y = 200});
         },
         HITBOX_BLOCKABLE_SHOT, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.stop();
        SetUp();
        Task* t = c.make(*this);
        ASSERT_NE(t, nullptr);
        HitBox box{};
        ASSERT_TRUE(first_box(t, c.category, box));
        EXPECT_EQ(box.attribute, c.attribute);
        EXPECT_EQ(box.direction, 0);
        BenchStrike struck{};
        ASSERT_TRUE(touch(box, struck));
        EXPECT_EQ(struck.damage, box.value);
        EXPECT_EQ(struck.hit_kind, uint32_t(c.attribute));
    }
}

}  // namespace
