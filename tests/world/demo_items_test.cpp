// The demo world's items as a player reads them: every item a pickup of the
// world gives, the crypt shop sells or the demo's pages name by number has a
// name and a description of its own in the tables the game reads (the item
// window's and the item page's), in either language; a piece among them has
// that name on the equipment page too; and each description fits the item
// page's two help lines. A probe lost before it was taken (the strike switch
// drops only one) comes again from the crypt's keeper, as often as asked.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "data/text_env.h"
#include "events/talk.h"
#include "events/talk_point.h"
#include "player/inventory.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo/menu.h"
#include "support/demo/shop.h"
#include "support/demo_game.h"
#include "support/demo_page.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "support/world_placements.h"
#include "world/player_record.h"
#include "world/scriptdata.h"

namespace {

constexpr uint16_t TYPE_PICKUP = 181, TYPE_BONUS_SPRITE = 47;
constexpr int ITEM_NAMES = 1, ITEM_DESCRIPTIONS = 2, PIECE_TEXT = 5;
constexpr int FIRST_PIECE = 85, LAST_PIECE = 104, FIRST_UNANNOUNCED = 105;  // life, coins, ammunition
// The item page's help box: 588 pixels wide at size 21, two lines above the
// frame's foot.
constexpr int32_t HELP_W = 588, HELP_LINES = 2;
constexpr float HELP_SIZE = 21.0f, HELP_PITCH = 23.0f;

struct DemoItemsTest : DemoGameTest {
    std::vector<uint16_t> text_image;
    std::vector<uint8_t> grif;

    // The demo's glyph widths, as the item page lays its help out with them.
    void SetUp() override
    {
        DemoGameTest::SetUp();
        GlyphAtlas atlas;
        ASSERT_TRUE(text_make_ascii_atlas(atlas, 18));
        grif = text_grif_bytes(atlas.boxes);
        glyph_widths = grif.data();
        glyph_widths_size = uint32_t(grif.size());
    }

    void TearDown() override
    {
        text_env_reset();
        DemoGameTest::TearDown();
    }
    // The items a player is given a window for, and those the pages name.
    static std::set<int> met_items()
    {
        std::set<int> items;
        for (const PlacedObject& o : placements_anywhere())
            if (o.p->type == TYPE_PICKUP && o.p->param_count > 0 && o.p->params[0] < FIRST_UNANNOUNCED)
                items.insert(o.p->params[0]);
            else if (o.p->type == TYPE_BONUS_SPRITE && o.p->param_count > 2 && o.p->params[2] > 0 &&
                     o.p->params[1] < FIRST_UNANNOUNCED)
                items.insert(o.p->params[1]);
        const TextLine* goods = text_get_line(DEMO_SHOP_GOODS, 0);
        uint16_t item = 0;
        for (int v = 1; scriptdata_get_number(goods, v, &item); v++)
            if (item < FIRST_UNANNOUNCED)
                items.insert(item);
        for (int named : demo_page_items_named())
            items.insert(named);
        return items;
    }
};

// A line with its digits taken out: "Relic 40" and "Relic 41" read alike.
std::string without_digits(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }), s.end());
    return s;
}

TEST_F(DemoItemsTest, EveryItemAPlayerMeetsOrThePagesNameHasANameAndADescriptionOfItsOwn)
{
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jp" : "en");
        TextTest::install(text_base_table, text_image, text_demo_entries(japanese));
        const std::set<int> items = met_items();
        ASSERT_GT(items.size(), 20u);
        for (int needed : {19, 20, 26, 40, 48, 69, 77, 87})
            EXPECT_TRUE(items.count(needed)) << "item " << needed << " met or named";
        // How many items share each name (digits aside) and each description.
        std::map<std::string, int> names, descriptions;
        for (int id = 0; id < DEMO_MENU_ITEM_LINES; id++) {
            names[without_digits(TextTest::words(text_get_line(ITEM_NAMES, id)))]++;
            descriptions[TextTest::words(text_get_line(ITEM_DESCRIPTIONS, id))]++;
        }
        for (int id : items) {
            SCOPED_TRACE(id);
            const std::string name = TextTest::words(text_get_line(ITEM_NAMES, id));
            const std::string about = TextTest::words(text_get_line(ITEM_DESCRIPTIONS, id));
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(names[without_digits(name)], 1) << "\"" << name << "\" names other items too";
            EXPECT_FALSE(about.empty());
            EXPECT_EQ(descriptions[about], 1) << "\"" << about << "\" describes other items too";
            int32_t wraps = 0;
            text_layout_lines(text_get_line(ITEM_DESCRIPTIONS, id), nullptr, HELP_W, 480, 0.0f, 0.0f, 0.0f, HELP_SIZE,
                              HELP_PITCH, 0.0f, 0.0f, &wraps);
            EXPECT_LT(wraps, HELP_LINES) << "\"" << about << "\" runs past the help's two lines";
            if (id >= FIRST_PIECE && id <= LAST_PIECE)
                EXPECT_EQ(TextTest::words(text_get_line(PIECE_TEXT, 3 * (id - FIRST_PIECE) + 1)), name)
                    << "the equipment page names the piece as the item window does";
        }
    }
}

struct CryptKeeperTest : OnFootTest {
    std::vector<uint16_t> text_image;

    void SetUp() override
    {
        OnFootTest::SetUp();
        TextTest::install(text_base_table, text_image, text_demo_entries(false));
    }
    void TearDown() override
    {
        text_env_reset();
        OnFootTest::TearDown();
    }
    // The item key at the keeper's talk point with the talk key selected, and
    // the conversation confirmed through to its end.
    static void talk_to_the_keeper()
    {
        walk_to(float(DEMO_TALK_X) + 20.0f);
        step(20);
        input_script_keys({ACTION_ITEM});
        step();
        input_script_keys({});
        for (int f = 0; f < 60 && ObjectBench::made_by(talk_create).empty(); f++)
            step();
        ASSERT_FALSE(ObjectBench::made_by(talk_create).empty()) << "the talk opens";
        for (int f = 0; f < 3000 && !ObjectBench::made_by(talk_create).empty(); f++) {
            input_script_keys(f % 20 == 0 ? std::initializer_list<int>{ACTION_CONFIRM} : std::initializer_list<int>{});
            step();
        }
        input_script_keys({});
        ASSERT_TRUE(ObjectBench::made_by(talk_create).empty()) << "the talk ends";
        step(30);
    }
};

// The switch struck and its probe never taken: in the crypt below, the talk
// key selected, the keeper gives one; spent, he gives another.
TEST_F(CryptKeeperTest, AProbeLostBeforeItWasTakenComesAgainFromTheCryptsKeeper)
{
    constexpr uint16_t FLAG_SWITCH_STRUCK = 112, ITEM_PROBE = 19;
    game_flags[DEMO_COURTYARD_ARMED_FLAG] = 1;
    game_flags[FLAG_SWITCH_STRUCK] = 1;
    ASSERT_TRUE(start_playing(1, 2, 2, 100.0f, 392.0f));
    inv_add(TALK_POINT_ITEM, 1, 0);
    equipment_table[EQUIP_SLOT_USE_ITEM] = TALK_POINT_ITEM;
    step(30);
    ASSERT_EQ(inv_count(ITEM_PROBE), 0);
    for (int ask = 0; ask < 2; ask++) {
        SCOPED_TRACE(ask);
        ASSERT_NO_FATAL_FAILURE(talk_to_the_keeper());
        EXPECT_EQ(inv_count(ITEM_PROBE), 1);
        inv_add(ITEM_PROBE, -1, 0);  // struck at a gate
    }
}

}  // namespace
