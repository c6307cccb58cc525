// The player's poses and drawing: the pose table (sequences, keys and draw routine
// per pose and facing), the swing and item poses, the recoil, and the drawn quads
// on the recording device (hand offsets, costume rows, tint, layer order, sinking).
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "platform/gpu.h"
#include "player/player.h"
#include "player/player_attack.h"
#include "player/player_pose.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "support/mdd_writer.h"
#include "support/player_room.h"
#include "world/flags.h"

namespace {

// Checks the player's picture at two depths. The first tests set a pose number and key on the
// task, call player_set_pose_frame, and read back the sequences and the draw routine it chose. The
// later ones also run that routine on a recording device and measure the quads that come out. Five
// small animation sets stand in for body, hands, weapon and afterimage, built in memory before
// each test. The tests write directly to shared globals such as player_state, flag_words and the
// owned items, so the fixture has to be set up afresh around each one. A device is needed only
// where something is drawn, and start_device must then come before the draw.
PlayerState& ps = player_state;

// Cells of the fixture sets, told apart on the sheet by their texel column.
constexpr int16_t BODY_U = 0, HAND_U = 64, WEAPON_U = 128, AFTER_U = 192;

// A set whose every sequence holds ten keys of one part: the same picture under
// every number, so that only the sequence and key numbers tell poses apart.
MddFileDesc fixture_set(int sequences, int16_t u, int16_t w, int16_t h, int16_t px, int16_t py)
{
    // The drawing tests expect a part to be centred on its offset. The body cell, 24 wide at
    // offset 20, therefore has its left edge 20 - 12 = 8 right of the player's x.
    MddFileDesc f;
    f.cells = {{u, 0, w, h, {}}};
    MddSequenceSpec seq{false, {}};
    for (int k = 0; k < 10; k++)
        seq.keys.push_back({4, 0, {MddPartSpec{0, 0, px, py, 0}}});
    f.sequences.assign(sequences, seq);
    return f;
}

// The sets are members because anim_sets keeps a pointer to this array, so it has to live as long
// as the test does.
struct PlayerPoseTest : PlayerRoomTest {
    AnimSet sets[5] = {};
    TextureRecord texture{};
    Task* p = nullptr;

    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        // The array order is the set index, and the sequence counts must stay above the highest
        // number a test asks for: body 85 needs the 90, and hand 39 needs the 40.
        const MddFileDesc specs[5] = {
            fixture_set(90, BODY_U, 24, 48, 20, 24),    // body
            fixture_set(40, HAND_U, 8, 20, 10, 20),     // back hand
            fixture_set(40, HAND_U, 8, 20, 30, 20),     // front hand
            fixture_set(30, WEAPON_U, 8, 40, 60, 30),   // weapon
            fixture_set(20, AFTER_U, 16, 16, 60, 30),   // afterimage
        };
        for (int i = 0; i < 5; i++) {
            const std::vector<uint8_t> bytes = mdd_write(specs[i]);
            mdd_parse_bytes(&sets[i], bytes.data(), uint32_t(bytes.size()), "fixture.mdd");
        }
        anim_sets = AnimSetTable{5, sets};
        p = spawn(100, 200);
    }
    void TearDown() override
    {
        // Goes first, while the sets that the table points to still exist; they are destroyed with
        // the fixture after TearDown.
        anim_file_reset();
        PlayerRoomTest::TearDown();
    }

    // Returns void because gtest allows a fatal ASSERT only in such a function. The 256 by 512
    // texture size is the one draw_batches multiplies by to get back to texels.
    void start_device()
    {
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        texture = TextureRecord{gpu_create_texture(256, 512, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 256, 512};
        sprite_init_on_texture(&p->sprite, &texture);
        gx_in_scene = 1;
        // Drops what the set-up itself recorded, so that the first draw_batches call sees the
        // test's own draws only.
        gpu_recording_clear();
    }

    // One drawn quad: its top-left corner, size, texel top and colour.
    struct Quad {
        float x, y, w, h;
        float u, v;
        uint32_t colour;
    };
    // Every quad of every draw, in order, with the batch it came in.
    std::vector<std::vector<Quad>> draw_batches()
    {
        std::vector<std::vector<Quad>> out;
        for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
            if (c.op != GpuOp::draw_primitive && c.op != GpuOp::draw_indexed_primitive)
                continue;
            std::vector<Quad> batch;
            // Four vertices make a quad, with 0 and 1 along the top edge and 3 below 0. The bound
            // i + 3 leaves out an incomplete group at the end.
            for (size_t i = 0; i + 3 < c.vertices.size(); i += 4) {
                const GpuVertex* v = &c.vertices[i];
                // Taking the smaller coordinate gives the left and top texel even for a mirrored
                // quad, whose coordinates run backwards.
                const float u = std::min({v[0].u, v[1].u}) * 256.0f, t = std::min(v[0].v, v[3].v) * 512.0f;
                // Adding 0.5 takes out the half-pixel shift of the vertices: a corner recorded at
                // 107.5 is reported as 108.
                batch.push_back({v[0].x + 0.5f, v[0].y + 0.5f, v[1].x - v[0].x, v[3].y - v[0].y, u, t, v[0].colour});
            }
            out.push_back(batch);
        }
        // Clearing here makes each call return only the draws since the one before, which the
        // tests that draw several times rely on.
        gpu_recording_clear();
        return out;
    }
    // Finds the first quad by its texel column, which a costume's row shift leaves alone. The
    // comparison with u is strict, so the coordinate must lie a little inside the cell. The range
    // of 40 stays below the spacing of 64, so neighbouring cells can't match. The result points
    // into the batch, which must outlive it.
    static const Quad* find(const std::vector<Quad>& batch, int16_t u)
    {
        for (const Quad& q : batch)
            if (q.u > u && q.u < u + 40)
                return &q;
        return nullptr;
    }
};

// Each row gives the inputs of one pose and the sequences expected from them. The key passed in is
// not always the key shown: key 8 of the walk becomes key 1 of the turn, sequence 4, and key 2 of
// the slide becomes key 6.
TEST_F(PlayerPoseTest, PoseTableRows)
{
    struct Case {
        const char* name;
        uint16_t pose, key;
        uint8_t facing, attack_kind;
        int32_t ints26, ints24, ints10, fast, work0;
        uint32_t hit_kind;
        int body, body_key, back, front, weapon;  // -1: not checked
        void (*draw)(Task*);
    };
    // A row with -1 for the hands still checks which routine draws. The late air swing shows why
    // that matters: its hands and weapon are set, yet only the body routine is chosen.
    const Case cases[] = {
        {"walk", 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 1, 3, 1, 1, -1, player_draw},
        {"walk pushing", 0, 3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 37, -1, player_draw},
        {"turn", 0, 8, 1, 0, 0, 0, 0, 0, 0, 0, 4, 1, -1, -1, -1, player_draw_body},
        {"locked walk", 0, 3, 0, 0, 7, 0, 0, 0, 0, 0, 69, 3, -1, -1, -1, player_draw_body},
        {"stand", 1, 4, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 3, -1, player_draw},
        {"dying", 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 59, 2, -1, -1, -1, player_draw_body},
        {"air swing", 3, 2, 1, 4, 0, 1, 0, 0, 0, 0, 7, 2, 9, 9, 3, player_draw},
        {"air swing late", 3, 6, 1, 1, 0, 3, 0, 0, 0, 0, 7, 6, 7, 7, 1, player_draw_body},
        {"air in water", 3, 3, 0, 0, 0, 0, 1, 0, 0, 0, 41, 1, -1, -1, -1, player_draw_body},
        {"air", 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 6, 2, 4, 4, -1, player_draw},
        {"wall kick", 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 6, 9, 4, 4, -1, player_draw},
        {"air late", 3, 7, 1, 0, 0, 0, 0, 0, 0, 0, 7, 7, -1, -1, -1, player_draw_body},
        {"climb", 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 8, 2, -1, -1, -1, player_draw_body},
        {"swing blade", 5, 5, 1, 1, 0, 0, 0, 0, 0, 0, 10, 5, 7, 7, 1, player_draw},
        {"swing 6 fast", 5, 2, 0, 6, 0, 0, 0, 1, 0, 0, 25, 2, 22, 22, 16, player_draw},
        {"swing 8", 5, 1, 1, 8, 0, 0, 0, 0, 0, 0, 14, 1, 11, 11, 5, player_draw},
        {"hurt", 6, 1, 1, 0, 0, 0, 0, 0, 0, 0, 50, 1, -1, -1, -1, player_draw_body},
        {"hurt special", 6, 1, 0, 0, 0, 0, 0, 0, 0, 8, 71, 1, -1, -1, -1, player_draw_body},
        {"ladder swing right", 7, 3, 1, 7, 0, 2, 0, 0, 0, 0, 30, 0, 27, 15, 9, player_draw},
        {"ladder swing left", 7, 3, 0, 7, 0, 2, 0, 0, 0, 0, 29, 0, 14, 26, 8, player_draw},
        {"slope push", 8, 2, 1, 0, 0, 0, 0, 0, 0, 0, 32, 2, 33, 36, -1, player_draw},
        {"slide", 9, 2, 0, 0, 0, 0, 0, 0, 0, 0, 31, 6, -1, -1, -1, player_draw_body},
        {"slope down", 11, 1, 1, 0, 0, 0, 0, 0, 0, 0, 36, 1, 1, 1, -1, player_draw},
        {"slope stand", 12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 37, 2, 2, 2, -1, player_draw},
        {"cling", 13, 3, 1, 0, 0, 0, 0, 0, 0, 0, 48, 0, -1, -1, -1, player_draw_body},
        {"key item", 14, 3, 1, 0, 0, 0, 0, 0, 0, 0, 51, 0, -1, -1, -1, player_draw_body},
        {"special 17", 17, 3, 1, 0, 0, 0, 0, 0, 0, 0, 66, 3, -1, -1, -1, player_draw_body},
        {"special 20", 20, 3, 0, 0, 0, 0, 0, 0, 0, 0, 43, 3, -1, -1, -1, player_draw_body},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All inputs are written again for each row, since one task and one player_state serve the
        // whole table and a value left from an earlier row could choose another branch.
        ps.facing = k.facing;
        ps.attack_kind = k.attack_kind;
        p->anim_seq = k.pose;
        p->ints[26] = k.ints26;
        p->ints[24] = k.ints24;
        p->ints[10] = k.ints10;
        p->ints[20] = k.fast;
        p->ints[15] = 0;
        p->work[0] = k.work0;
        p->hit_kind = k.hit_kind;
        player_set_pose_frame(p, k.key);
        EXPECT_EQ(ps.anim_body->sequence, k.body);
        EXPECT_EQ(ps.anim_body->key, k.body_key);
        if (k.back >= 0)
            EXPECT_EQ(ps.anim_hand_back->sequence, k.back);
        if (k.front >= 0)
            EXPECT_EQ(ps.anim_hand_front->sequence, k.front);
        if (k.weapon >= 0)
            EXPECT_EQ(ps.anim_weapon->sequence, k.weapon);
        EXPECT_EQ(p->draw_fn, k.draw);
    }
}

// The checks go from weak to strong. The keep pose changes nothing, the item action beats the hurt
// pose, and the fixed cell beats the item action, whose flag is still set at that point.
TEST_F(PlayerPoseTest, FlagsOverrideThePoseAndPose19KeepsWhatShows)
{
    p->anim_seq = POSE_AIR;
    ps.facing = PLAYER_RIGHT;
    player_set_pose_frame(p, 2);
    p->anim_seq = POSE_KEEP;
    // Key 5 is passed on purpose: both the sequence and the key must stay at 7 and 2 from the air
    // pose.
    player_set_pose_frame(p, 5);
    EXPECT_EQ(ps.anim_body->sequence, 7);
    EXPECT_EQ(ps.anim_body->key, 2);

    flag_words[3] |= FW3_ITEM_ACTION;
    p->work[6] = 4;
    p->anim_seq = POSE_HURT;
    player_set_pose_frame(p, 0);
    EXPECT_EQ(ps.anim_body->sequence, 85);
    EXPECT_EQ(ps.anim_body->key, 1);
    EXPECT_EQ(p->draw_fn, player_draw_body);

    flag_words[0] |= FW0_FIXED_CELL;
    player_set_pose_frame(p, 0);
    EXPECT_EQ(ps.anim_body->sequence, 54);
    EXPECT_EQ(p->draw_fn, player_draw_fixed_cell);
}

TEST_F(PlayerPoseTest, ItemPosesTakeTheHandOnTheFacingSide)
{
    struct Case {
        uint8_t item_pose, facing;
        int32_t countdown;
        int back, front, key;
    };
    // The back column counts only facing right and the front column only facing left. The other
    // hand is compared with the stand row's own sequence, 3 facing right or 2 facing left.
    const Case cases[] = {
        {10, 1, 2, 37, 3, 1},  // facing right the back hand, key 1 in the last frames
        {10, 0, 5, 3, 31, 0},
        {11, 1, 9, 36, 3, 0},
        {14, 0, 1, 3, 39, 1},
        {8, 1, 9, 28, 3, 0},
    };
    p->anim_seq = POSE_STAND;
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "item pose " << int(k.item_pose) << " facing " << int(k.facing));
        ps.facing = k.facing;
        ps.item_pose = k.item_pose;
        p->ints[30] = k.countdown;
        player_set_pose_frame(p, 0);
        // The stand row puts both hands on 2 or 3 first.
        EXPECT_EQ(ps.anim_hand_back->sequence, k.facing ? k.back : 2);
        EXPECT_EQ(ps.anim_hand_front->sequence, k.facing ? 3 : k.front);
        // Countdowns 1 and 2 give key 1, while 5 and 9 still give key 0.
        EXPECT_EQ((k.facing ? ps.anim_hand_back : ps.anim_hand_front)->key, k.key);
    }
}

// Item 49 shortens the recoil and does not enlarge it. Kind 4 still recoils by (2, -4) at frame 5
// without the item; with it, frame 2 has the same offset and frame 3 is already back at zero.
TEST_F(PlayerPoseTest, RecoilFollowsTheKindAndFrameAndItem49DoublesIt)
{
    struct Case {
        int32_t kind, frame;
        bool fast;
        float x, y;
    };
    const Case cases[] = {
        {1, 5, false, 0, 0},  {1, 7, false, 2, -2},  {1, 13, false, 2, -4}, {2, 17, false, 0, -2},
        {4, 5, false, 2, -4}, {4, 2, true, 2, -4},   {4, 3, true, 0, 0},    {6, 9, false, 2, 2},
        {6, 12, false, -2, 2}, {6, 25, false, 2, 0}, {7, 3, false, 2, -4},  {7, 24, false, 0, 0},
        {8, 11, false, 2, -4}, {5, 6, true, 0, 0},
    };
    for (const Case& k : cases) {
        // Written for both values, so that the item from one row does not stay owned in the next.
        own(49, k.fast ? 1 : 0);
        const PlayerOffset o = player_recoil(k.kind, k.frame);
        EXPECT_EQ(o.x, k.x) << "kind " << k.kind << " frame " << k.frame;
        EXPECT_EQ(o.y, k.y) << "kind " << k.kind << " frame " << k.frame;
    }
}

// Only the hands depend on the facing here: the front hand's left edge is at 126 facing right and
// at 122 facing left, while the body's is at 108 both times.
TEST_F(PlayerPoseTest, HandsShiftLeftWithTheFacingAndTheBodyStays)
{
    start_device();
    p->anim_seq = POSE_STAND;
    const Quad* body[2];
    const Quad* hand[2];
    // Kept outside the loop because body and hand point into these batches and are compared after
    // it ends.
    std::vector<std::vector<Quad>> drawn[2];
    for (uint8_t facing : {0, 1}) {
        ps.facing = facing;
        player_set_pose_frame(p, 0);
        p->draw_fn(p);
        drawn[facing] = draw_batches();
        ASSERT_EQ(drawn[facing].size(), 2u) << "back hand and body, then the front hand";
        body[facing] = find(drawn[facing][0], BODY_U);
        hand[facing] = find(drawn[facing][1], HAND_U);
        ASSERT_TRUE(body[facing] && hand[facing]);
    }
    EXPECT_EQ(body[0]->x, body[1]->x);
    EXPECT_EQ(body[1]->x, 100.0f + 20.0f - 12.0f);
    EXPECT_EQ(hand[1]->x, 100.0f + 30.0f - 4.0f);
    EXPECT_EQ(hand[0]->x, hand[1]->x - 4.0f);
    EXPECT_EQ(body[1]->colour, 0xFF000000u) << "untinted";
}

// The costume is read when drawing, not when the pose is set: the pose is chosen once and both
// costumes are drawn from it.
TEST_F(PlayerPoseTest, TheCostumeMovesFigureCellsButNotTheWeapon)
{
    start_device();
    ps.facing = PLAYER_RIGHT;
    ps.attack_kind = 1;
    p->anim_seq = POSE_SWING;
    player_set_pose_frame(p, 0);
    float v[2][3];
    for (int costume : {0, 1}) {
        own(74, int16_t(costume));
        player_draw(p);
        const auto batches = draw_batches();
        ASSERT_EQ(batches.size(), 2u);
        const Quad* weapon = find(batches[1], WEAPON_U);
        ASSERT_TRUE(weapon) << "facing right the weapon comes last, over the front hand";
        // Compares addresses, not contents, to prove that the weapon is the last quad of the batch
        // and so lies on top.
        EXPECT_EQ(&batches[1].back(), weapon);
        v[costume][0] = find(batches[0], BODY_U)->v;
        v[costume][1] = find(batches[1], HAND_U)->v;
        v[costume][2] = weapon->v;
    }
    // The figure's cells move 360 texel rows down the sheet. The weapon must keep its row, as it
    // has no second costume cell to move to.
    EXPECT_FLOAT_EQ(v[1][0] - v[0][0], 360.0f);
    EXPECT_FLOAT_EQ(v[1][1] - v[0][1], 360.0f);
    EXPECT_FLOAT_EQ(v[1][2], v[0][2]);

    // Facing left the weapon goes under the back hand and the body.
    ps.facing = PLAYER_LEFT;
    // The layer order follows the facing, so the pose is set again before the draw. The weapon is
    // now the first quad of the first batch and missing from the second.
    player_set_pose_frame(p, 0);
    player_draw(p);
    const auto batches = draw_batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(find(batches[0], WEAPON_U), &batches[0].front());
    EXPECT_EQ(find(batches[1], WEAPON_U), nullptr);
}

// ints[4] acts as the blink phase, with 1 for tinted, and ints[6] as the draw count. The test sets
// both by hand to pick a point in the blink without drawing many frames.
TEST_F(PlayerPoseTest, TheHurtTintBlinksAndTheFixedCellStaysUntinted)
{
    start_device();
    // The bytes 10, 20 and 30 are 0A, 14 and 1E in hex, so the colour word reads FF1E140A with red
    // above green above blue.
    ps.tint_normal[0] = 10;  // blue, green, red
    ps.tint_normal[1] = 20;
    ps.tint_normal[2] = 30;
    ps.tint_special[2] = 99;
    p->anim_seq = POSE_HURT;
    player_set_pose_frame(p, 0);
    ps.invuln = 40;
    p->ints[4] = 1;
    p->ints[6] = 1;  // not a third draw: no flip
    p->draw_fn(p);
    auto batches = draw_batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0][0].colour, 0xFF1E140Au);
    p->ints[6] = 3;  // flips to the plain phase
    p->draw_fn(p);
    EXPECT_EQ(draw_batches()[0][0].colour, 0xFF000000u);
    // Another multiple of three flips the phase back to tinted. Hit kind 8 now takes the special
    // tint, whose red of 99 is 0x63.
    p->ints[6] = 6;
    p->hit_kind = 8;
    p->draw_fn(p);
    EXPECT_EQ(draw_batches()[0][0].colour, 0xFF630000u);
    ps.invuln = 0;
    p->draw_fn(p);
    EXPECT_EQ(draw_batches()[0][0].colour, 0xFF000000u) << "no tint once the time is over";

    // The same values gave a tint at the start of the test, so the plain colour below comes from
    // the fixed cell and not from the blink phase.
    ps.invuln = 40;
    p->ints[4] = 1;
    p->ints[6] = 1;
    flag_words[0] |= FW0_FIXED_CELL;
    player_set_pose_frame(p, 0);
    p->draw_fn(p);
    batches = draw_batches();
    ASSERT_EQ(batches.size(), 1u);
    const Quad& q = batches[0][0];
    EXPECT_EQ(q.colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(q.w, 39.6f);
    EXPECT_FLOAT_EQ(q.h, 47.6f);
    EXPECT_EQ(q.x, 100.0f);
}

// While sinking, the figure is drawn from sink_pos and not from the task's own place. With the
// body's offset its left edge is 50 + 20 - 12 = 58 and its top 60 + 24 - 24 = 60.
TEST_F(PlayerPoseTest, SinkingTakesHeightOffAtTheBottomEdge)
{
    start_device();
    p->anim_seq = POSE_DYING;
    player_set_pose_frame(p, 0);
    ps.sink_pos_x = 50.0f;
    ps.sink_pos_y = 60.0f;
    ps.sink_y = 44.0f;
    struct Case {
        uint32_t bits;
        int32_t down, right;
        float x, y, w, h;
    };
    // Of the body's 48 rows, 48 - 44 = 4 are left. Sinking down moves the top to 104 and keeps the
    // bottom at 108; the other way the top stays at 60. Sideways, 24 - 20 = 4 columns are left,
    // and the right edge stays at 82.
    const Case cases[] = {
        {FW4_SINK_DOWN, 1, 0, 50 + 8, 60 + 44, 24, 4},
        {FW4_SINK_DOWN, 0, 0, 50 + 8, 60, 24, 4},
        {FW4_SINK_ASIDE, 0, 1, 50 + 8 + 20, 60, 4, 48},
    };
    ps.sink_x = 20.0f;
    for (const Case& k : cases) {
        // Assigned and not or-ed in, so that only one sink direction is in force per row.
        flag_words[4] = k.bits;
        ps.sink_down = k.down;
        ps.sink_right = k.right;
        p->draw_fn(p);
        const auto batches = draw_batches();
        ASSERT_EQ(batches.size(), 1u);
        const Quad& q = batches[0][0];
        EXPECT_FLOAT_EQ(q.x, k.x);
        EXPECT_FLOAT_EQ(q.y, k.y);
        EXPECT_FLOAT_EQ(q.w, k.w);
        EXPECT_FLOAT_EQ(q.h, k.h);
    }
}

// The weapon set's place, the swing's recoil and the fixed shift of 40 and 32 add up to a corner
// at (114, 186).
TEST_F(PlayerPoseTest, TheSecondSwingDrawsItsAfterimageAtTheCopiedPlace)
{
    start_device();
    own(62);
    ps.attack_kind = 4;
    ps.facing = PLAYER_RIGHT;
    task_push_int(0);
    task_push_int(4);
    task_push_int(9);
    Task* t = task_create(6, player_attack2_create);
    ASSERT_NE(t, nullptr);
    sprite_init_on_texture(&t->sprite, &texture);
    // No frame is stepped in this test, so the task's update and draw are called by hand, in that
    // order.
    t->post_update_fn(t);
    // Sets the swing frame after the update. The same 3 shows up twice below, as the afterimage's
    // key and as the frame of the recoil.
    t->work[0] = 3;
    t->draw_fn(t);
    EXPECT_EQ(ps.anim_afterimage->sequence, 3) << "kind 4 facing right";
    EXPECT_EQ(ps.anim_afterimage->key, 3);
    const auto batches = draw_batches();
    ASSERT_EQ(batches.size(), 1u);
    const Quad& q = batches[0][0];
    // Frame 3 of kind 4 recoils (2, -4); a weapon part sits 40 left and 32 up.
    EXPECT_FLOAT_EQ(q.x, 100.0f + 60.0f - 8.0f - 40.0f + 2.0f);
    EXPECT_FLOAT_EQ(q.y, 200.0f + 30.0f - 8.0f - 32.0f - 4.0f);
}

}  // namespace

namespace {

// work[2] is the step number. It moves on when the step's counter has passed its limit, so the
// tests count calls and not frames of the game.
TEST_F(PlayerPoseTest, TheCutScenePoseStepsThroughItsSequences)
{
    int32_t* w = p->work;
    EXPECT_TRUE(player_event_pose_update(p));
    EXPECT_EQ(w[2], 1);
    EXPECT_EQ(ps.anim_body->sequence, 73);
    EXPECT_EQ(p->draw_fn, player_draw_body);

    // Held: the counter stays at 0 and the step with it.
    flag_words[1] |= 0x400000;
    for (int f = 0; f < 300; f++)
        player_event_pose_update(p);
    EXPECT_EQ(w[2], 1);
    flag_words[1] &= ~0x400000u;

    // The hold left the counter at 0, so these 180 calls bring it exactly to the limit, and the
    // one after the checks is the first to pass it.
    for (int f = 0; f < 180; f++)
        player_event_pose_update(p);
    EXPECT_EQ(w[2], 1) << "180 frames are not yet more than 180";
    EXPECT_LT(ps.anim_body->key, 4);
    player_event_pose_update(p);
    EXPECT_EQ(w[2], 2);
    EXPECT_EQ(ps.anim_body->sequence, 74);

    // A restart request goes back to the first step.
    flag_words[0] |= 0x80000;
    player_event_pose_update(p);
    // The request bit is used up by the update, so one request restarts the scene once and not on
    // each later call.
    EXPECT_EQ(flag_words[0] & 0x80000, 0u);
    EXPECT_EQ(w[2], 1);

    flag_words[2] |= 0x100000;
    player_event_pose_update(p);
    EXPECT_EQ(ps.anim_body->sequence, 53) << "the still pose wins while its bit is set";
    // The still pose changes only what is shown; the step underneath is kept.
    EXPECT_EQ(w[2], 1);
}

}  // namespace

namespace {

// During a door passage every batch is cut to the opening, and the full screen
// comes back after the draw.
TEST_F(PlayerPoseTest, ADoorPassageClipsEveryBatch)
{
    start_device();
    p->anim_seq = POSE_STAND;
    player_set_pose_frame(p, 0);
    flag_words[2] |= FW2_DOOR_PASSAGE;
    // The four values are left, top, width and height, not two corners: the viewport expected
    // below is 30 wide and 40 high.
    ps.clip_rect[0] = 10.0f;
    ps.clip_rect[1] = 20.0f;
    ps.clip_rect[2] = 30.0f;
    ps.clip_rect[3] = 40.0f;
    p->draw_fn(p);
    // Reads the recording itself because draw_batches keeps only draws and would lose the viewport
    // changes between them. The copy also keeps the target of last alive.
    const std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
    int draws = 0;
    const GpuViewport* last = nullptr;
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::set_viewport)
            last = &c.viewport;
        if (c.op != GpuOp::draw_indexed_primitive && c.op != GpuOp::draw_primitive)
            continue;
        draws++;
        // Fails if a batch is drawn before a viewport was set, since start_device cleared the
        // recording just ahead of this draw.
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->x, 10u);
        EXPECT_EQ(last->y, 20u);
        EXPECT_EQ(last->width, 30u);
        EXPECT_EQ(last->height, 40u);
    }
    EXPECT_EQ(draws, 2);
    ASSERT_NE(last, nullptr);
    // After the loop, last is the final viewport recorded, which has to be the one that undoes the
    // clip.
    EXPECT_EQ(last->width, 640u) << "the full clip after the draw";
    EXPECT_EQ(gx_clip_enabled, 0);
}

}  // namespace
