// The shop on the object bench, opened as the player's after-hit opens it for a
// shop door and driven by scripted keys, with the real message windows, hint
// panel, memo list and dialog: the visit (the visitor's walk in and out), the
// panel's 34 updates, the goods with their purchase rule, the conversation and
// picked-message questions, the memo list, the keeper's programs and what the
// shop draws.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "events/msgwin.h"
#include "events/shop.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player_action.h"
#include "player/progress.h"
#include "render/fade.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/ending.h"
#include "screens/hud_panel.h"
#include "screens/memo_list.h"
#include "screens/screen_window.h"
#include "screens/slide_panel.h"
#include "screens/title.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

// Each value is an index into the vector shop_texts() builds, and the entries name one another by
// these numbers, as text files do. Starting at 10 leaves text 0 (the field list) and text 9 (the
// field's name) free. T_COUNT sizes the vector, so a new entry goes before it.
enum : int32_t {
    E_GOODS = 10,
    K_KEEPER,
    P_WALK,     // step 0: looping cells along a two-point path; step 1: cells once
    C_LOOP,
    M_PATH,
    C_ONCE,
    P_ONCE,     // step 0: cells once; step 1: a point reached in "0" updates
    M_AT_ONCE,
    E_TALK,
    T_ASK,
    T_FOLLOW,
    E_PICKED,
    R_FLAG_RULE,
    M_PICKED,
    M_PICKED_NEXT,
    E_NO_KEEPER,
    E_TALK_MUSIC,
    E_ENDING,
    T_ENDING,
    T_COUNT,
};

// PRICE, FLAG_BOUGHT, FLAG_COUNTER and MUSIC are both written into the texts and expected in the
// checks, so a change here moves both sides together. The sounds are expected values alone.
constexpr int32_t PRICE = 30, FLAG_BOUGHT = 301, FLAG_COUNTER = 302, MUSIC = 7;
constexpr int SOUND_REFUSED = 91, SOUND_BOUGHT = 108, SOUND_CONFIRM = 120, SOUND_CANCEL = 121, SOUND_MOVE = 18;
constexpr int32_t MAGIC_ITEM = 40;

TextCodes cue(uint16_t line)
{
    return TextCodes{70, line};
}

// Builds the whole text table for these tests. Entries are lines joined in order, and the shop
// finds a field by its line number, so inserting or dropping one line shifts every field after it.
std::vector<TextCodes> shop_texts()
{
    std::vector<TextCodes> e = screen_texts();
    e[0] = text_number_list({9});  // the field's name: text 9
    e.resize(T_COUNT);
    e[9] = text_join_lines({text_ascii_codes("F")});
    std::vector<TextCodes> goods = {
        text_number_list({25, 107, 105}),
        text_number_list({PRICE, 5, 200}),
        text_number_list({1, 10, 5}),
        text_number_list({FLAG_BOUGHT, 0, 0}),
        text_ascii_codes("Y"),
        text_ascii_codes("N"),
        cue(7) + text_ascii_codes("G"),
    };
    for (const char* s : {"Q", "Q", "Q", "B", "B", "B", "S", "S", "S", "D", "D", "D", "F", "F", "F"})
        goods.push_back(text_ascii_codes(s));
    goods.push_back(text_number_list({0}));         // 22 the room
    goods.push_back(text_number_list({K_KEEPER}));  // 23
    goods.push_back(text_number_list({FLAG_COUNTER, 0, 0}));
    goods.push_back(text_number_list({MUSIC}));
    goods.push_back(text_ascii_codes("A"));
    goods.push_back(text_ascii_codes("M"));
    e[E_GOODS] = text_join_lines(goods);
    // Cues 6 and 7 name lines 5 and 6: the two programs.
    e[K_KEEPER] = text_join_lines({text_ascii_codes("k"), text_number_list({0, 100}), text_number_list({60, 50}),
                                   text_number_list({30, 5003}), text_number_list({6}), text_number_list({P_WALK}),
                                   text_number_list({P_ONCE})});
    // A program's steps are lines of three numbers: whether the cells loop, the cell list and the
    // path, with 0 for a list the step does without. Step 0 lasts as long as its path; step 1 has
    // cells and no path.
    e[P_WALK] = text_join_lines({text_number_list({1, C_LOOP, M_PATH}), text_number_list({0, C_ONCE, 0})});
    // Each line is a cell and how many updates it is held: cell 1 for two, then cell 2 for two,
    // and round again.
    e[C_LOOP] = text_join_lines({text_number_list({1, 2}), text_number_list({2, 2})});
    // Each line is a point and the updates taken to reach it. From (60, 50), four updates to (100,
    // 50) make 10 pixels an update, and two more to (100, 70) make 10 again.
    e[M_PATH] = text_join_lines({text_number_list({100, 50, 4}), text_number_list({100, 70, 2})});
    e[C_ONCE] = text_join_lines({text_number_list({3, 1}), text_number_list({4, 1})});
    e[P_ONCE] = text_join_lines({text_number_list({0, C_ONCE, 0}), text_number_list({0, 0, M_AT_ONCE})});
    // Coordinates are stored as 16-bit codes, so a negative one is written in two's complement:
    // 0xFFEC is 65516, which is -20 when read as signed.
    e[M_AT_ONCE] = text_join_lines({text_number_list({10, 0xFFEC, 0})});  // (10, -20) in "0" updates
    const TextCodes room = text_number_list({0}), keeper = text_number_list({K_KEEPER});
    // A track number of 10000 asks for no change of music, so a shop opened with it starts no
    // track and fades none when it is left.
    const TextCodes unchanged = text_number_list({10000});
    e[E_TALK] = text_join_lines({text_number_list({T_ASK}), room, keeper, unchanged, text_ascii_codes("A")});
    e[E_TALK_MUSIC] = text_join_lines({text_number_list({T_FOLLOW}), room, keeper, text_number_list({MUSIC})});
    auto conversation = [](const char* message, std::vector<uint16_t> follow_up) {
        return text_join_lines({text_ascii_codes(message), text_number_list(follow_up), text_ascii_codes("Y"),
                                text_ascii_codes("N"), text_ascii_codes("Z")});
    };
    e[T_ASK] = conversation("AB", {T_FOLLOW});
    // A single line with no follow-up after it, so the conversation stops here and no question is
    // asked.
    e[T_FOLLOW] = text_ascii_codes("CD");
    e[E_PICKED] = text_join_lines({text_number_list({R_FLAG_RULE}), room, keeper, unchanged});
    // The third and fourth numbers are what the picked-message shop ends up with: the message
    // M_PICKED and its parameter 1.
    e[R_FLAG_RULE] = text_number_list({300, 0, M_PICKED, 1});
    e[M_PICKED] = conversation("AB", {M_PICKED_NEXT});
    // The two picked messages name each other as follow-up, so the chain goes round without an end
    // and a test can answer yes as often as it likes.
    e[M_PICKED_NEXT] = conversation("CD", {M_PICKED});
    e[E_ENDING] = text_join_lines({text_number_list({T_ENDING}), room, keeper, unchanged});
    // The two codes ahead of the letters make this an ending text: a shop opened on it has its
    // ending bits set before its first frame.
    e[T_ENDING] = TextCodes{79, 0} + text_ascii_codes("END");
    std::vector<TextCodes> inert = goods;
    inert[23] = text_number_list({0});
    e[E_NO_KEEPER] = text_join_lines(inert);
    return e;
}

// A room of the shop map: layer 0 of 4 x 3 cells of tile 52 (class 1), layer 1
// of 40 x 30 cells of tile 1 (class 3).
struct ShopMap {
    // A cell holds its tile in the low bits and its class above them in steps of 0x0800, so 0x0800
    // | 52 is tile 52 of class 1 and 0x1800 | 1 is tile 1 of class 3.
    std::vector<uint16_t> small = std::vector<uint16_t>(4 * 3, uint16_t(0x0800 | 52));
    std::vector<uint16_t> large = std::vector<uint16_t>(40 * 30, uint16_t(0x1800 | 1));
    // The layers point into the two vectors above, which must therefore be declared first. The
    // room points at this array and the field at the room, so a copied ShopMap would still point
    // into the one it was copied from. Keep it in place and alive while the shop can read it.
    MapLayer layers[2] = {{4, 3, 1, small.data()}, {40, 30, 1, large.data()}};
    RoomMap room = {};
    FieldMap field = {};

    ShopMap()
    {
        room.layer_count = 2;
        room.layers = layers;
        // With a single room, room 1 is past the end; the scene test uses that as its missing
        // room.
        field.room_count = 1;
        field.rooms = &room;
    }
};

struct ShopTest : ScreenWindowTest {
    ShopMap map;

    // The base fixture goes first, since it prepares the bench used here. These texts then replace
    // its own.
    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        use_screen_texts(shop_texts());
        // A sheet of one solid colour is enough, as the tests read positions and texture
        // coordinates and not the picture. Its side of 1024 is what the tile test multiplies u and
        // v by.
        bench.set_system_texture(5, 1024, 1024, png_solid_pixels(1024, 1024, 0x406080FFu));
        progress_alloc();
        // The global points into this fixture's own member, so TearDown() has to clear it before
        // the map is destroyed.
        shop_map = &map.field;
        cur_field = 0;
        cur_room = 0;
        cur_screen = 0;
    }
    void TearDown() override
    {
        shop_map = nullptr;
        ScreenWindowTest::TearDown();
    }

    // The shop as the player opens it on the frame after a door: the door's
    // parameters 3, 4, 5, 2 become its ints.
    Task* open(int32_t mode, int32_t entry)
    {
        // Drops what an earlier shop in the same test recorded, so sounds counted from here belong
        // to this one.
        bench.sounds.clear();
        shop_request[0] = 0;
        shop_request[1] = mode;
        shop_request[2] = entry;
        shop_request[3] = 0;
        // The request is read when this bit is found set, so the four ints have to be filled in
        // first.
        flag_words[0] |= ACTION_FW0_SHOP_PENDING;
        EXPECT_TRUE(player_run_pending_shop());
        EXPECT_EQ(task_pending_first, 26);
        EXPECT_EQ(task_pending_end, 51);
        // Opening a shop asks for a new range of task lists but does not switch to it. The switch
        // is made here by hand, so that the next step runs the shop's lists.
        task_apply_pending_window();
        return ObjectBench::only(shop_create);
    }
    static Task* window() { return ObjectBench::only(msgwin_shop_create); }
    static Task* visitor() { return ObjectBench::only(shop_visitor_create); }
    // Null while there is nothing to choose. The shop swaps the goods cursor for a yes/no cursor
    // and back, so fetch it again after each answer instead of keeping the pointer.
    static Task* cursor(const Task* shop) { return static_cast<Task*>(shop->ptrs[SHOP_PTR_CURSOR]); }
    // Frames until the window's message has been shown to its end.
    void read_out(int frames = 12) { step(frames); }
    // Up to the counter (53 updates) and one more frame for the shop to see it.
    void walk_in(Task* shop)
    {
        step(53);
        // A failed ASSERT leaves this helper and not the test that called it, so the caller still
        // runs on.
        ASSERT_EQ(visitor()->state, VISITOR_AT_COUNTER);
        step();
        (void)shop;
    }
    int32_t line_shown() const { return window()->ints[MSGWIN_INT_LINE]; }
    std::vector<int> music() const { return bench.music_tracks(); }
};

// ---- the visit and one purchase ----

TEST_F(ShopTest, TheVisitWalksInSellsRefusesAndWalksOutGivingPlayBack)
{
    // Item 106 is what the goods are paid with. 100 is enough for goods 0 at 30 and leaves 70, too
    // little for goods 2 at 200.
    bench.own(106, 100);
    Task* shop = open(SHOP_MODE_GOODS, E_GOODS);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->list, SHOP_TASK_LIST);
    EXPECT_EQ(shop->depth, SHOP_DEPTH);
    // Masked and compared with the whole constant, so every bit in it has to be set; a plain truth
    // test would pass on one.
    EXPECT_EQ(flag_words[1] & SHOP_FW1_OPEN, SHOP_FW1_OPEN);
    EXPECT_TRUE(flag_words[2] & SHOP_FW2_OPEN);
    EXPECT_TRUE(flag_words[3] & SHOP_FW3_OPEN);
    EXPECT_EQ(music(), std::vector<int>{MUSIC});
    EXPECT_EQ(ObjectBench::made_by(fade_overlay_create).size(), 1u);
    Task* keeper = ObjectBench::only(shop_keeper_create);
    EXPECT_EQ(keeper->ints[KEEPER_INT_SKIP], 1) << "the greeting opens with the cue it gives";
    EXPECT_EQ(keeper->ints[KEEPER_INT_LINE], 6);

    // The panel grows by 0.03 an update, so 33 updates reach 0.99 and the 34th would pass 1. The
    // window is made on the update that brings the panel to full size.
    step(33);
    EXPECT_TRUE(ObjectBench::made_by(msgwin_shop_create).empty());
    EXPECT_LT(shop->floats[SHOP_FLOAT_PANEL], 1.0f);
    step();
    EXPECT_EQ(shop->floats[SHOP_FLOAT_PANEL], 1.0f) << "0.03 x 34 in single precision, then exactly 1";
    ASSERT_EQ(ObjectBench::made_by(msgwin_shop_create).size(), 1u);
    EXPECT_EQ(line_shown(), 6) << "the greeting";
    EXPECT_EQ(window()->ints[MSGWIN_INT_SOUND], 30);
    EXPECT_EQ(window()->ints[MSGWIN_INT_PITCH], 3);
    EXPECT_EQ(window()->ints[MSGWIN_INT_BOX_H], 60);
    step();
    EXPECT_EQ(keeper->ints[KEEPER_INT_SKIP], 0) << "the greeting's own cue is taken without effect";
    EXPECT_EQ(keeper->ints[KEEPER_INT_ENTRY], P_ONCE);

    // 33 + 1 + 1 + 17 = 52 updates since the shop opened, one short of the walk's 53.
    step(17);
    EXPECT_EQ(visitor()->state, VISITOR_WALKING_IN) << "52 updates in";
    EXPECT_EQ(cursor(shop), nullptr);
    step();
    EXPECT_EQ(visitor()->state, VISITOR_AT_COUNTER);
    // At 2 pixels an update, 52 updates take the visitor from 480 to 376. The 53rd would reach
    // 374, so it is stopped at 375 exactly.
    EXPECT_EQ(visitor()->y, 375.0f);
    EXPECT_EQ(shop->work[SHOP_WORK_VISIT], SHOP_VISIT_AT_COUNTER);
    step();
    ASSERT_NE(cursor(shop), nullptr);
    EXPECT_EQ(cursor(shop)->create_fn, shop_goods_cursor_create);
    EXPECT_EQ(shop->work[SHOP_WORK_VISIT], SHOP_VISIT_GOODS_OFFERED);
    EXPECT_EQ(shop_goods_active, 1);

    // The cursor wraps both ways.
    bench.sounds.clear();
    step_with({ACTION_LEFT});
    EXPECT_EQ(cursor(shop)->work[SHOP_CURSOR_WORK_CHOICE], 2);
    EXPECT_EQ(cursor(shop)->x, 382.0f);
    // A frame without a key between two presses keeps them apart, so the second is a press of its
    // own. The other bare steps between keys do the same.
    step();
    step_with({ACTION_RIGHT});
    EXPECT_EQ(cursor(shop)->work[SHOP_CURSOR_WORK_CHOICE], 0);
    EXPECT_EQ(cursor(shop)->x, 143.0f);
    EXPECT_EQ(sounds_of(SOUND_MOVE), 2);
    step();

    // Ammunition without its sub-weapon: sold out, asked nothing.
    step_with({ACTION_RIGHT});
    step();
    bench.sounds.clear();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(sounds_of(SOUND_REFUSED), 1);
    // The first sold-out line, 13, plus goods number 1. Item 107 needs item 8, which is not held
    // here.
    EXPECT_EQ(line_shown(), 14);
    EXPECT_EQ(cursor(shop)->create_fn, shop_goods_cursor_create);
    EXPECT_EQ(shop->work[SHOP_WORK_PHASE], SHOP_CHOOSING);
    step();
    step_with({ACTION_LEFT});
    step();

    // Goods 0: asked, then bought with yes.
    bench.sounds.clear();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(sounds_of(SOUND_CONFIRM), 1);
    EXPECT_EQ(line_shown(), 7);
    // Set for as long as a question stands. Meanwhile up and down belong to the answer and do not
    // send the visitor away.
    EXPECT_EQ(shop->spare[SHOP_SPARE_QUESTION], 1);
    ASSERT_EQ(cursor(shop)->create_fn, shop_yesno_cursor_create);
    EXPECT_EQ(cursor(shop)->work[SHOP_CURSOR_WORK_CHOICE], SHOP_YES);
    step();
    step_with({ACTION_MENU_DOWN});
    EXPECT_EQ(visitor()->state, VISITOR_AT_COUNTER) << "down while asked moves the cursor only";
    EXPECT_EQ(cursor(shop)->work[SHOP_CURSOR_WORK_CHOICE], SHOP_NO);
    step();
    step_with({ACTION_MENU_UP});
    EXPECT_EQ(cursor(shop)->work[SHOP_CURSOR_WORK_CHOICE], SHOP_YES);
    step();
    game_flags[FLAG_COUNTER] = 255;
    bench.sounds.clear();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(sounds_of(SOUND_BOUGHT), 1);
    EXPECT_EQ(line_shown(), 10);
    EXPECT_EQ(inv_count(106), 100 - PRICE);
    EXPECT_EQ(inv_count(80), 1) << "item 25 is given as item 80";
    EXPECT_EQ(inv_count(25), 0);
    EXPECT_EQ(shop->work[SHOP_WORK_ITEM], 80);
    EXPECT_EQ(game_flags[FLAG_BOUGHT], 1);
    EXPECT_EQ(game_flags[FLAG_COUNTER], 255) << "the counter stops at 255";
    // Goods 0 sells out through its own purchase: item 25 is not offered while item 80 is held,
    // and 80 is what was given.
    EXPECT_EQ(shop->work[SHOP_WORK_AVAILABLE], 0);
    EXPECT_EQ(shop->spare[SHOP_SPARE_QUESTION], 0);
    EXPECT_EQ(cursor(shop)->create_fn, shop_goods_cursor_create);
    EXPECT_EQ(cursor(shop)->work[SHOP_CURSOR_WORK_CHOICE], 0) << "back on the goods asked about";
    step();

    // Goods 2 costs more than is left: asked, then refused; cancel declines.
    step_with({ACTION_LEFT});
    step();
    step_with({ACTION_CONFIRM});
    step();
    bench.sounds.clear();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(sounds_of(SOUND_REFUSED), 1);
    EXPECT_EQ(line_shown(), 21);
    // A refused purchase takes no payment and gives nothing: the 70 left after the first one is
    // untouched.
    EXPECT_EQ(inv_count(106), 70);
    EXPECT_EQ(inv_count(105), 0);
    step();
    step_with({ACTION_CONFIRM});
    step();
    bench.sounds.clear();
    step_with({ACTION_CANCEL});
    EXPECT_EQ(sounds_of(SOUND_CANCEL), 1);
    // The first declined line, 16, plus goods number 2.
    EXPECT_EQ(line_shown(), 18);
    step();

    // Down at the counter: the visitor turns and walks out, the panel folds.
    game_flags[SHOP_FLAG_STAY] = 2;
    step_with({ACTION_MENU_DOWN});
    EXPECT_EQ(visitor()->state, VISITOR_AT_COUNTER) << "flag 740 keeps it at the counter";
    step();
    game_flags[SHOP_FLAG_STAY] = 0;
    step_with({ACTION_MENU_DOWN});
    EXPECT_EQ(visitor()->state, VISITOR_TURNING);
    EXPECT_EQ(shop->work[SHOP_WORK_VISIT], SHOP_VISIT_LEAVING);
    EXPECT_EQ(music().back(), -1) << "the music fades out";
    step();
    EXPECT_TRUE(ObjectBench::made_by(msgwin_shop_create).empty());
    EXPECT_EQ(cursor(shop), nullptr);
    EXPECT_EQ(shop_goods_active, 0);
    EXPECT_EQ(shop->work[SHOP_WORK_PHASE], SHOP_LEAVING);
    // The shop ends itself in the loop below, after which its raw pointer must not be read. The
    // reference can still tell whether the task is alive.
    const TaskRef held(shop);
    // Starts at 1 for the step already taken since the down key. The limit of 200 keeps a shop
    // that fails to close from hanging the test; the count check then reports it.
    int frames = 1;
    while (held.alive() && frames < 200) {
        step();
        frames++;
    }
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(frames, 8 + 52) << "8 updates to turn, then 2 pixels an update off the bottom";
    // Closing asks for lists 0 to 26 again, the range play runs on, in place of the shop's 26 to
    // 51.
    EXPECT_EQ(task_pending_first, 0);
    EXPECT_EQ(task_pending_end, 26);
    EXPECT_EQ(flag_words[1] & SHOP_FW1_OPEN, 0u);
    EXPECT_FALSE(flag_words[2] & SHOP_FW2_OPEN);
    EXPECT_FALSE(flag_words[3] & SHOP_FW3_OPEN);
    EXPECT_TRUE(ObjectBench::made_by(fade_overlay_create).empty());
    EXPECT_TRUE(ObjectBench::made_by(hud_panel_task_create).empty());
    step();
    EXPECT_TRUE(ObjectBench::made_by(shop_scene_create).empty()) << "the scene ends the frame after";
    EXPECT_TRUE(ObjectBench::made_by(shop_keeper_create).empty());
}

TEST_F(ShopTest, WithoutAKeeperOrWithAnUnknownModeTheWindowStaysInertWhileTheVisitorWalks)
{
    const struct {
        const char* what;
        int32_t mode, entry;
    } cases[] = {{"no keeper", SHOP_MODE_GOODS, E_NO_KEEPER}, {"mode 7", 7, E_GOODS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* shop = open(c.mode, c.entry);
        EXPECT_TRUE(ObjectBench::made_by(shop_keeper_create).empty());
        // The visitor does not depend on the keeper or the mode, so it still reaches the counter
        // in the usual 53 updates.
        walk_in(shop);
        step(5);
        EXPECT_TRUE(ObjectBench::made_by(msgwin_shop_create).empty());
        EXPECT_EQ(cursor(shop), nullptr);
        EXPECT_TRUE(draws_on("01menu.png").empty()) << "no panel, no goods, no memo list";
        step_with({ACTION_MENU_DOWN});
        EXPECT_EQ(bench.frames_until_end(shop), 60);
        EXPECT_EQ(task_pending_end, 26);
        // The scene outlives the shop by a frame. This step lets it end before the next case opens
        // another shop.
        step();
    }
}

// With one record left in the pool the shop is made but its visitor is not:
// the visit is over at once, and the shop closes on its first frame, giving play
// back with its music faded as when the visitor walks out.
TEST_F(ShopTest, AShopWithoutItsVisitorClosesAtOnce)
{
    std::vector<Task*> fillers;
    // Stops one below the capacity, so that the shop takes the last record and the creation of its
    // visitor fails.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(1, [](Task* t) { t->update_fn = obj_callback_true; }));
    Task* shop = open(SHOP_MODE_GOODS, E_GOODS);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(ObjectBench::made_by(shop_visitor_create).empty());
    EXPECT_EQ(task_ptr_args.count, 0) << "the pushed shop not left for another task";
    EXPECT_EQ(music().back(), -1) << "the music fades out";
    const TaskRef held(shop);
    step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(task_pending_first, 0);
    EXPECT_EQ(task_pending_end, 26);
    EXPECT_FALSE(flag_words[3] & SHOP_FW3_OPEN);
    for (Task* t : fillers)
        task_kill(t);
}

TEST_F(ShopTest, AnEndingTextSendsTheVisitorUpAndAwayAndEndsThePlay)
{
    Task* shop = open(SHOP_MODE_TALK, E_ENDING);
    EXPECT_TRUE(flag_words[3] & SHOP_FW3_ENDING);
    EXPECT_TRUE(flag_words[4] & SHOP_FW4_ENDING);
    EXPECT_EQ(shop->work[SHOP_WORK_KEEPER], 0) << "the window stays inert";
    EXPECT_EQ(ObjectBench::made_by(shop_keeper_create).size(), 1u) << "the keeper is still shown";
    step();
    EXPECT_EQ(visitor()->state, VISITOR_WALKING_AWAY);
    // With the one step before it this makes 201 frames, well past the 34 after which an ordinary
    // shop would show its message window.
    step(200);
    EXPECT_TRUE(ObjectBench::made_by(msgwin_shop_create).empty());
    EXPECT_EQ(shop_memo_return_mode, SHOP_MODE_TALK);
    const TaskRef held(shop);
    int frames = 201;
    while (held.alive() && frames < 400) {
        step();
        frames++;
    }
    // 270 updates of 2 pixels cover the 540 from 480 to exactly -60, and one more takes the
    // visitor past it.
    EXPECT_EQ(frames, 271) << "2 pixels an update from 480 to above -60";
    const std::vector<Task*> scene = ObjectBench::made_by(seq_ending_part1_create);
    ASSERT_EQ(scene.size(), 1u) << "every task cleared and the ending's first scene made";
    EXPECT_EQ(scene[0]->list, 0);
    EXPECT_TRUE(ObjectBench::made_by(shop_keeper_create).empty());
    EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
}

TEST_F(ShopTest, AGoodsShopLeftWithTheEndingBitStartsTheEndingOnListZeroToo)
{
    Task* shop = open(SHOP_MODE_GOODS, E_GOODS);
    // The bit is set after an ordinary goods shop has opened. No key is pressed below, so the bit
    // alone has to bring the visit to its end.
    flag_words[3] |= SHOP_FW3_ENDING;
    const TaskRef held(shop);
    for (int frames = 0; held.alive() && frames < 400; frames++)
        step();
    ASSERT_FALSE(held.alive());
    const std::vector<Task*> scene = ObjectBench::made_by(seq_ending_part1_create);
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene[0]->list, 0) << "not the shop's own list, which the ending's run window leaves out";
}

// ---- what can be bought ----

struct Availability {
    const char* what;
    int32_t item, price, buy_flag;
    std::vector<std::pair<int, int16_t>> held;
    // Written to flag 310, which matters in the cases that name 310 as their buy_flag.
    uint8_t flag_value;
    bool available;
};

TEST_F(ShopTest, GoodsAreOfferedByTheirOwnRule)
{
    // Ammunition needs its own weapon: 107 goes with item 8 and 114 with item 15, each 99 lower.
    // The caps tried are 150 for item 107 and 100 for item 105, and the count just below or at the
    // cap decides. Items 25 and 80 block each other, and most others can be held once. An id of
    // 255 or a price above 999 means nothing is on offer.
    const Availability cases[] = {
        {"ammunition without its sub-weapon", 107, 5, 0, {}, 0, false},
        {"ammunition with it", 107, 5, 0, {{8, 1}}, 0, true},
        {"ammunition at its cap", 107, 5, 0, {{8, 1}, {107, 150}}, 0, false},
        {"the last ammunition, 114, with weapon 15", 114, 5, 0, {{15, 1}, {114, 2}}, 0, true},
        {"105 below its cap", 105, 5, 0, {{105, 99}}, 0, true},
        {"105 at its cap", 105, 5, 0, {{105, 100}}, 0, false},
        {"19 before its flag", 19, 5, 310, {{19, 1}}, 0, true},
        {"19 after its flag", 19, 5, 310, {}, 1, false},
        {"70 after its flag", 70, 5, 310, {}, 1, false},
        {"25 while 80 is held", 25, 5, 0, {{80, 1}}, 0, false},
        {"80 while 25 is held", 80, 5, 0, {{25, 1}}, 0, false},
        {"25 while neither is", 25, 5, 0, {}, 0, true},
        {"another item not held", MAGIC_ITEM, 5, 0, {}, 0, true},
        {"another item held", MAGIC_ITEM, 5, 0, {{MAGIC_ITEM, 1}}, 0, false},
        {"an item id of 255", 255, 5, 0, {}, 0, false},
        {"a price above 999", MAGIC_ITEM, 1000, 0, {}, 0, false},
        {"a price of 999", MAGIC_ITEM, 999, 0, {}, 0, true},
    };
    // A bare task will do, as the rule takes its input from the task's work fields, the counts
    // held and the flags.
    Task* t = bench.spawn(0, [](Task*) {});
    for (const Availability& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are shared by the whole bench, so they are cleared to keep one case's items
        // from deciding the next.
        for (auto& n : bench.counts)
            n = 0;
        for (auto [item, count] : c.held)
            bench.own(item, count);
        game_flags[310] = c.flag_value;
        // Item, price and flag are arrays with one place for each of the goods. Goods 0 is the one
        // asked about, so the first place is enough.
        t->work[SHOP_WORK_ITEM] = c.item;
        t->work[SHOP_WORK_PRICE] = c.price;
        t->work[SHOP_WORK_BUY_FLAG] = c.buy_flag;
        EXPECT_EQ(shop_goods_available(t, 0), c.available);
    }
}

TEST_F(ShopTest, APurchaseThatFillsTheCapSellsTheGoodsOut)
{
    std::vector<TextCodes> texts = shop_texts();
    // 28 lines as in shop_texts(), left empty where this test needs no content, so the lines set
    // below keep their numbers.
    std::vector<TextCodes> goods(28);
    // Goods 0 gives three of item 114 for 1. Item 15 is held below because 114 is not offered
    // without it.
    goods[0] = text_number_list({114, MAGIC_ITEM, MAGIC_ITEM});
    goods[1] = text_number_list({1, 1, 1});
    goods[2] = text_number_list({3, 1, 1});
    goods[3] = text_number_list({0, 0, 0});
    goods[23] = text_number_list({K_KEEPER});
    texts[E_GOODS] = text_join_lines(goods);
    use_screen_texts(texts);
    bench.own(106, 10);
    bench.own(15);
    Task* shop = open(SHOP_MODE_GOODS, E_GOODS);
    walk_in(shop);
    EXPECT_EQ(shop->work[SHOP_WORK_AVAILABLE], 1);
    step_with({ACTION_CONFIRM});
    step();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(inv_count(114), 3);
    // The purchase brings the count from 0 to 3, the cap for item 114. The goods are judged again
    // after each sale, so they sell out while the shop is open.
    EXPECT_EQ(shop->work[SHOP_WORK_AVAILABLE], 0);
    step();
    bench.sounds.clear();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(line_shown(), 13) << "sold out";
    EXPECT_EQ(sounds_of(SOUND_REFUSED), 1);
    step();
    bench.step(1);
    const std::vector<const BenchDraw*> sold = draws_on("font02.png");
    ASSERT_FALSE(sold.empty());
}

// ---- conversations ----

struct AnswerCase {
    const char* what;
    int key;
    bool yes;  // the cursor left on yes
    int sound;
    int32_t text, line;
};

TEST_F(ShopTest, AConversationAsksAfterATextWithAFollowUpAndAnswersWithIt)
{
    const AnswerCase cases[] = {
        {"yes", ACTION_CONFIRM, true, SOUND_CONFIRM, T_FOLLOW, 0},
        {"no", ACTION_CONFIRM, false, SOUND_CANCEL, T_ASK, 4},
        {"cancel", ACTION_CANCEL, true, SOUND_CANCEL, T_ASK, 4},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Task* shop = open(SHOP_MODE_TALK, E_TALK);
        EXPECT_TRUE(flag_words[3] & SHOP_FW3_KEEP_MUSIC);
        EXPECT_TRUE(music().empty()) << "track 10000 leaves the music alone";
        step(34);
        EXPECT_EQ(window()->ints[MSGWIN_INT_TEXT], T_ASK);
        EXPECT_EQ(window()->ints[MSGWIN_INT_BOX_H], 180);
        EXPECT_EQ(cursor(shop), nullptr) << "not before the text has been shown";
        read_out();
        ASSERT_NE(cursor(shop), nullptr);
        EXPECT_EQ(cursor(shop)->create_fn, shop_yesno_cursor_create);
        EXPECT_EQ(shop->spare[SHOP_SPARE_QUESTION], 1);
        // The cursor starts on yes, the upper answer, so up wraps round to no.
        if (!c.yes) {
            step_with({ACTION_MENU_UP});
            step();
        }
        bench.sounds.clear();
        step_with({c.key});
        EXPECT_EQ(sounds_of(c.sound), 1);
        EXPECT_EQ(window()->ints[MSGWIN_INT_TEXT], c.text);
        EXPECT_EQ(window()->ints[MSGWIN_INT_LINE], c.line);
        EXPECT_EQ(shop->spare[SHOP_SPARE_QUESTION], 0);
        // Longer than a message needs, to show that neither the follow-up nor the declining line
        // leads to another question.
        read_out(20);
        EXPECT_EQ(cursor(shop), nullptr) << "nothing more is asked";
        EXPECT_EQ(shop_memo_source[0], c.text);
        EXPECT_EQ(shop_memo_source[1], c.line);
        EXPECT_EQ(shop_memo_source[2], E_TALK);
        EXPECT_EQ(shop_memo_source[3], 4);
        // Leaving keeps the music: the shop was told to leave it alone.
        step(10);
        step_with({ACTION_MENU_DOWN});
        EXPECT_EQ(bench.frames_until_end(shop), 60);
        EXPECT_TRUE(music().empty());
        EXPECT_EQ(task_pending_end, 26);
    }
}

TEST_F(ShopTest, APickedMessageAsksAfterEveryMessageOfItsChain)
{
    Task* shop = open(SHOP_MODE_PICKED, E_PICKED);
    EXPECT_EQ(shop->work[SHOP_WORK_PICKED_TEXT], M_PICKED);
    EXPECT_EQ(shop->work[SHOP_WORK_PICKED_PARAM], 1);
    step(34);
    // M_PICKED comes round again as the third message, so the question has to be asked anew for a
    // text that was already answered.
    for (int32_t text : {M_PICKED, M_PICKED_NEXT, M_PICKED}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(window()->ints[MSGWIN_INT_TEXT], text);
        EXPECT_EQ(window()->ints[MSGWIN_INT_LINE], 0);
        EXPECT_EQ(shop_memo_source[2], K_KEEPER);
        read_out();
        ASSERT_NE(cursor(shop), nullptr);
        step_with({ACTION_CONFIRM});
        step();
    }
    step_with({ACTION_MENU_DOWN});
    step();
    step_with({ACTION_CANCEL});
    EXPECT_EQ(window()->ints[MSGWIN_INT_LINE], 4);
    read_out(20);
    EXPECT_EQ(cursor(shop), nullptr);
}

// ---- the memo list ----

TEST_F(ShopTest, TheMemoListFreezesTheShopAndLeavingItPutsEverythingBack)
{
    // The memo item has to be equipped for the item key to open the list.
    ASSERT_TRUE(inv_equip(SHOP_ITEM_MEMO));
    bench.own(106, 100);
    Task* shop = open(SHOP_MODE_GOODS, E_GOODS);
    walk_in(shop);
    step(12);
    Task* panel = static_cast<Task*>(shop->ptrs[SHOP_PTR_PANEL]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->create_fn, menu_slide_panel_create);
    EXPECT_EQ(panel->list, 59);
    Task* goods_cursor = cursor(shop);
    Task* keeper = ObjectBench::only(shop_keeper_create);
    // The keeper's place, the goods cursor and one quantity are noted before the list opens, to be
    // compared while it is open and after it closes.
    const float keeper_x = keeper->x;
    const int32_t quantity_1 = shop->work[SHOP_WORK_QUANTITY + 1];

    step_with({ACTION_ITEM});
    EXPECT_EQ(shop->ints[SHOP_INT_MODE], SHOP_MODE_MEMO);
    EXPECT_EQ(shop_memo_return_mode, SHOP_MODE_GOODS);
    EXPECT_EQ(flag_words[2] & (SHOP_FW2_MEMO | SHOP_FW2_HOLD), SHOP_FW2_MEMO | SHOP_FW2_HOLD);
    EXPECT_EQ(panel->state, SLIDE_PANEL_LEAVING);
    EXPECT_TRUE(ObjectBench::made_by(hud_panel_task_create).empty());
    EXPECT_EQ(shop->work[SHOP_WORK_MEMO_STATE], -1);
    EXPECT_EQ(shop->work[SHOP_WORK_ITEM], 0) << "the goods fields wait in the stash";
    step();
    EXPECT_TRUE(draws_on("00prof.png").empty()) << "the visitor is hidden";
    // A cue given while the list is open (a text it draws) is dropped.
    text_follow_up_pending = 1;
    // Cue 6 would start the keeper's P_WALK. Were it merely held back, the keeper would change
    // program once the list closes, which the last checks rule out.
    text_follow_up_value = 6;
    step_with({ACTION_RIGHT});
    EXPECT_EQ(goods_cursor->work[SHOP_CURSOR_WORK_CHOICE], 0) << "the goods cursor is frozen";
    EXPECT_EQ(keeper->x, keeper_x);
    step();
    step_with({ACTION_LEFT});
    step();
    step_with({ACTION_CONFIRM});
    // The numbers expected come from shop_texts(): 26 and 27 are the last two lines of the goods
    // entry, and 9 is the text that text 0 lists for field 0.
    const MarkerRecord& r = marker_records[0];
    EXPECT_EQ(r.d, E_GOODS);
    EXPECT_EQ(r.e, 27);
    EXPECT_EQ(r.b, E_GOODS);
    EXPECT_EQ(r.c, 26);
    EXPECT_EQ(r.a, 9);
    EXPECT_EQ(r.f, 0);
    step();

    step_with({ACTION_CANCEL});
    EXPECT_EQ(shop->ints[SHOP_INT_MODE], SHOP_MODE_GOODS);
    EXPECT_EQ(shop->work[SHOP_WORK_ITEM], 25);
    EXPECT_EQ(shop->work[SHOP_WORK_QUANTITY + 1], quantity_1);
    EXPECT_EQ(shop->work[SHOP_WORK_VOICE], 30);
    EXPECT_EQ(flag_words[2] & (SHOP_FW2_MEMO | SHOP_FW2_HOLD), 0u);
    EXPECT_EQ(ObjectBench::made_by(hud_panel_task_create).size(), 1u);
    EXPECT_EQ(text_follow_up_pending, 0) << "the cue given meanwhile is gone";
    const int32_t program = keeper->ints[KEEPER_INT_ENTRY];
    step();
    EXPECT_EQ(keeper->ints[KEEPER_INT_ENTRY], program);
    EXPECT_EQ(keeper->state, KEEPER_RUNNING);
}

TEST_F(ShopTest, AShopOpenedAsTheMemoListLeavesThroughAnInertWindow)
{
    Task* shop = open(SHOP_MODE_MEMO, 0);
    EXPECT_EQ(music(), std::vector<int>{15});
    step();
    EXPECT_FALSE(draws_on("01menu.png").empty()) << "the list is drawn";
    step_with({ACTION_CANCEL});
    EXPECT_EQ(shop->work[SHOP_WORK_KEEPER], 0);
    // Long enough for both the panel's 34 updates and the visitor's 53, so a window or a visitor
    // still to come would have arrived.
    step(60);
    EXPECT_TRUE(ObjectBench::made_by(msgwin_shop_create).empty());
    step_with({ACTION_MENU_DOWN});
    EXPECT_GT(bench.frames_until_end(shop), 0);
    EXPECT_EQ(task_pending_end, 26);
}

// ---- the keeper ----

struct KeeperStep {
    float x, y;
    int32_t cell;
};

struct KeeperCase {
    const char* what;
    int32_t cue;
    std::vector<KeeperStep> after;  // after each update
};

TEST_F(ShopTest, TheKeeperRunsTheProgramItsCueNames)
{
    // In the first case the path ends on update 6, which already shows cell 3 of the next step.
    // Cell 4 then stays, as the last of a list that does not loop. In the second, update 1 already
    // shows cell 4 and update 2 jumps to (10, -20); that step has no cells, so cell 4 is kept.
    const KeeperCase cases[] = {
        {"looping cells along two points, then the next step",
         6,
         {{70, 50, 1}, {80, 50, 2}, {90, 50, 2}, {100, 50, 1}, {100, 60, 1}, {100, 70, 3}, {100, 70, 4},
          {100, 70, 4}, {100, 70, 4}}},
        {"cells once, then a point reached in one update",
         7,
         {{60, 50, 4}, {10, -20, 4}, {10, -20, 4}}},
    };
    for (const KeeperCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cue must be waiting before the keeper is made, because creation takes it and clears
        // the pending mark.
        text_follow_up_pending = 1;
        text_follow_up_value = c.cue;
        keeper_cue_entry = K_KEEPER;
        Task* k = bench.spawn(28, shop_keeper_create, {.ints = {0}, .floats = {0, 100}, .x = 60, .y = 50});
        EXPECT_EQ(k->state, KEEPER_START);
        EXPECT_EQ(text_follow_up_pending, 0);
        for (size_t n = 0; n < c.after.size(); n++) {
            SCOPED_TRACE(n + 1);
            step();
            EXPECT_FLOAT_EQ(k->x, c.after[n].x);
            EXPECT_FLOAT_EQ(k->y, c.after[n].y);
            EXPECT_EQ(k->work[KEEPER_WORK_CELL], c.after[n].cell);
        }
        // A new cue replaces the program; the skip flag eats one.
        k->ints[KEEPER_INT_SKIP] = 1;
        text_follow_up_pending = 1;
        step();
        EXPECT_EQ(k->ints[KEEPER_INT_SKIP], 0);
        EXPECT_EQ(k->state, KEEPER_RUNNING);
        // With the skip flag used up, the same kind of cue now takes effect and puts the keeper
        // back at the start of a program.
        text_follow_up_pending = 1;
        text_follow_up_value = 6;
        step();
        EXPECT_EQ(k->state, KEEPER_START);
        task_kill(k);
    }
}

TEST_F(ShopTest, AKeeperWithoutACueStandsOnCellZero)
{
    Task* k = bench.spawn(28, shop_keeper_create, {.ints = {0}, .floats = {0, 100}, .x = 60, .y = 50});
    step(5);
    EXPECT_EQ(k->state, KEEPER_RUNNING);
    EXPECT_EQ(k->work[KEEPER_WORK_CELL], 0);
    EXPECT_EQ(k->x, 60.0f);
}

// ---- drawing ----

std::function<void(Task*)> drawing;

// The draw callback captures nothing and goes through the global drawing, so a test sets that
// before its first step. Calling it empty throws, so no frame may be stepped after a test has
// reset it while its drawer is alive.
void drawer_create(Task* t)
{
    sprite_init_on_system_texture4(&t->sprite);
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = [](Task* self) { drawing(self); };
}

TEST_F(ShopTest, TheMessagePanelScalesAndFadesWithItsValue)
{
    drawing = [](Task* t) { shop_draw_message_panel(t, 0, 0.5f); };
    bench.spawn(27, drawer_create);
    step();
    const std::vector<const BenchDraw*> d = draws_on("01menu.png");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0]->quad_count(), 11u);
    const GpuVertex* corner = d[0]->quad(0);
    // Scaling is about a fixed point: 320 + (100 - 320) x 0.5 = 210 and 90 + (120 - 90) x 0.5 =
    // 105.
    EXPECT_FLOAT_EQ(corner[0].x, 210.0f) << "(100, 120) at half size about (320, 90)";
    EXPECT_FLOAT_EQ(corner[0].y, 105.0f);
    EXPECT_NEAR(corner[2].x - corner[0].x, 9.8f, 0.01f);
    // Opacity is the top byte of the colour, and a panel value of 0.5 gives 128 there on each
    // corner of the 11 quads.
    for (const GpuVertex& v : d[0]->vertices)
        EXPECT_EQ(v.colour >> 24, 128u);
    drawing = nullptr;
}

TEST_F(ShopTest, APriceShowsThreeDigitsAfterTheCoinAndSoldOutGoodsTheirPicture)
{
    drawing = [](Task* t) {
        shop_draw_price(100.0f, 200.0f, -50.0f, 5, true, t);
        shop_draw_price(300.0f, 200.0f, -50.0f, 5, false, t);
    };
    bench.spawn(27, drawer_create);
    step();
    const std::vector<const BenchDraw*> coin = draws_on("01menu.png");
    ASSERT_EQ(coin.size(), 1u);
    EXPECT_FLOAT_EQ(coin[0]->quad(0)[0].x, 100.0f);
    const std::vector<const BenchDraw*> font = draws_on("font02.png");
    ASSERT_EQ(font.size(), 4u);
    const float width = float(text_font_textures[2].tex_width);
    // Digits are 10 texels apart in the font: 0 starts at 171.4, so 5 starts at 171.4 + 50 =
    // 221.4. A price of 5 is padded to 005, drawn 10 pixels apart from 20 to the right of the
    // coin. The sold-out picture comes last, 14 to the left of its own position and without a
    // coin.
    const float expected_u[4] = {171.4f, 171.4f, 221.4f, 91.4f};
    const float expected_x[4] = {120.0f, 130.0f, 140.0f, 286.0f};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(font[size_t(i)]->quad(0)[0].u * width, expected_u[i], 0.01f);
        EXPECT_FLOAT_EQ(font[size_t(i)]->quad(0)[0].x, expected_x[i]);
    }
    drawing = nullptr;
}

TEST_F(ShopTest, TheVisitorWearsItsSecondRowWithItem74)
{
    for (bool look : {false, true}) {
        SCOPED_TRACE(look);
        bench.counts[VISITOR_ITEM_LOOK] = look ? 1 : 0;
        Task* owner = bench.spawn(27, [](Task*) {});
        // Position and pointer are left for the next task created to pick up, so both are set
        // right before the visitor is made, with nothing created in between.
        task_set_spawn_pos(300, 480);
        task_push_ptr(owner);
        Task* v = task_create(28, shop_visitor_create);
        EXPECT_EQ(v->y, 480.0f);
        step();
        const std::vector<const BenchDraw*> d = draws_on("00prof.png");
        ASSERT_EQ(d.size(), 1u);
        // Multiplying by the texture height turns v back into texel rows. The second look lies 360
        // rows below the first.
        EXPECT_NEAR(d[0]->quad(0)[0].v * float(system_textures[0].tex_height), look ? 552.4f : 192.4f, 0.01f);
        EXPECT_FLOAT_EQ(d[0]->quad(0)[0].y, 478.0f);
        task_kill(v);
        task_kill(owner);
    }
}

TEST_F(ShopTest, TheRoomIsCutToItsFirstLayerAndAMissingRoomDrawsNothing)
{
    for (int32_t room : {0, 1}) {
        SCOPED_TRACE(room);
        task_set_spawn_pos(0, 0);
        for (float f : {0.0f, 0.0f})
            task_push_float(f);
        // The scene picks up its ints in the order they are pushed: the mode, then the room under
        // test, then two zeros.
        for (int32_t v : {int32_t(SHOP_MODE_GOODS), room, 0, 0})
            task_push_int(v);
        Task* scene = task_create(28, shop_scene_create);
        step();
        const std::vector<const BenchDraw*> d = draws_on("02shop.png");
        if (room == 1) {
            EXPECT_TRUE(d.empty());
        } else {
            ASSERT_EQ(d.size(), 2u) << "layer 1 (class 3), then layer 0 (class 1)";
            for (const BenchDraw* draw : d) {
                // Both layers come out as 4 x 3 = 12 quads within 80 by 60 pixels, so the 40 x 30
                // layer is cut to the size of layer 0 at 20 pixels a cell.
                EXPECT_EQ(draw->quad_count(), 12u);
                for (const GpuVertex& v : draw->vertices) {
                    EXPECT_LE(v.x, 80.0f);
                    EXPECT_LE(v.y, 60.0f);
                }
            }
            // 52 is one full row of 51 plus 1, so the tile is in column 1 of row 1. At 20 texels a
            // tile and 0.4 inside the edge, both coordinates start at 20.4.
            EXPECT_NEAR(d[1]->quad(0)[0].u * 1024.0f, 20.4f, 0.01f) << "tile 52: 51 tiles to a row";
            EXPECT_NEAR(d[1]->quad(0)[0].v * 1024.0f, 20.4f, 0.01f);
        }
        // Removed here so that what the next round finds drawn, or not drawn, is its own scene's
        // work.
        task_kill(scene);
    }
}

}  // namespace
