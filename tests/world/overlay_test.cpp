// The tile animator and the room overlays: animated tiles stepping from the
// field entry (the long first frame, cycles, the attribute bits, the time stop,
// the guardian maps' classes), the field's music, the overlay's alpha cycles and
// its fade by the spawner's conditions, the fog pattern drifting into its target
// on the recording device, fog blocks too short to use, lights and the view's
// overshoot.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/drawq.h"
#include "world/objects.h"
#include "data/extra_pack.h"
#include "data/text_env.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/texture.h"
#include "objects/object_types.h"
#include "world/overlay.h"
#include "world/room.h"
#include "render/view.h"
#include "world_env.h"

namespace {

// The tile number fills the low eleven bits and the duration the five above, so frame_word(40, 3)
// is 40 + 3 x 2048 = 6184. Durations run to 31, and those of 16 and over reach bit 15.
constexpr uint16_t frame_word(int tile, int duration)
{
    return uint16_t(tile | duration << 11);
}

// ---------------------------------------------------------------- animated tiles

// Field 0: one screen with tile 40 (alpha-blended) in its top-left corner, and
// three animated-tile lists; the tile sheet on the recording device.
struct AnimatorTest : WorldTest {
    // The base set-up comes first and the device before any texture. The field buffer is prepared
    // before the world loads, because room_load_field at the end looks at it.
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        // The buffer the field enters into already holds field 0: no pictures are loaded over the sheet.
        field_buffers[1].field = 0;
        // The 1000 x 200 sheet holds 50 tiles of 20 texels per row, which the texture coordinates
        // checked below rely on.
        field_buffers[1].first_picture =
            TextureRecord{gpu_create_texture(1000, 200, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1000, 200};
        MapWorldDesc w;
        w.fields.resize(1);
        w.fields[0].rooms = {map_room(1, 1)};
        // Only one cell is filled. The word carries tile 40 and, in bit 11, the alpha-blend
        // attribute; in a room's tile word the bits above the tile number are attributes, not a
        // duration.
        map_fill_tiles(w.fields[0].rooms[0].layers[0], 0, 0, 0, 1, 1, uint16_t(40 | 1 << 11));
        w.fields[0].anim_tiles = {
            {false, {frame_word(40, 3), frame_word(41, 2), frame_word(42, 5)}},
            {false, {frame_word(50, 1), frame_word(51, 1), frame_word(52, 1), frame_word(53, 1)}},
            // A first frame of duration 16 sets bit 15 of its word.
            {true, {frame_word(5, 16), frame_word(9, 1)}},
        };
        load_world(w);
        room_load_field(0, 0, 0, 0.0f, 0.0f);
    }
    // The word is a by-value copy that room_tile_anim_frame rewrites in place, so a caller gets
    // the substituted tile and the room's own data stays untouched. The returned bit is dropped
    // here.
    static uint16_t shown(uint16_t word)
    {
        room_tile_anim_frame(0, &word);
        return word;
    }
};

// With durations 3, 2 and 5, list A's first frame ends at 4 x 3 = 12, the second at 12 + 4 = 16
// and the third at 16 + 10 = 26. The extra length applies to the first pass alone: list B shows
// tile 50 for four counts at the start, but only from 10 to 12 the second time round.
TEST_F(AnimatorTest, TheFirstFrameShowsTwiceItsDurationThenEachFrameForTwiceItsOwn)
{
    const std::vector<Task*> animators = tasks_created_by(room_tile_animator_create);
    ASSERT_EQ(animators.size(), 1u);
    EXPECT_EQ(animators[0]->list, ROOM_TILE_ANIMATOR_LIST);
    EXPECT_EQ(animators[0]->slot->state, SLOT_FIELD);

    // Counter values after that many frames: list A changes at 12, 16, 26;
    // list B at 4, 6, 8, 10.
    const struct {
        int frames;
        uint16_t a, b;
    } steps[] = {{3, 40, 50}, {1, 40, 51}, {2, 40, 52}, {2, 40, 53}, {2, 40, 50}, {1, 40, 50},
                 {1, 41, 51}, {3, 41, 52}, {1, 42, 53}, {9, 42, 53}, {1, 40, 50}};
    // The table gives frames to add, not absolute times, so the running sum is kept to name the
    // counter value in a failure.
    int counter = 0;
    for (const auto& s : steps) {
        frame_step(s.frames);
        counter += s.frames;
        EXPECT_EQ(shown(40), s.a) << "counter " << counter;
        EXPECT_EQ(shown(50), s.b) << "counter " << counter;
    }
    EXPECT_EQ(shown(44), 44) << "a tile no list animates";

    // Twenty counts are one whole cycle of list A, 2 x (3 + 2 + 5), which would come back to tile
    // 40 by itself. The unchanged counter is therefore what proves the stop.
    flag_words[0] |= ANIMATOR_FW0_TIME_STOPPED;
    frame_step(20);
    EXPECT_EQ(animators[0]->work[ANIMATOR_WORK_COUNTER], counter) << "time stopped: nothing counts";
    EXPECT_EQ(shown(40), 40);
}

// This follows the substitution through a real frame down to the recorded vertices, where the
// other tests call the lookup directly.
TEST_F(AnimatorTest, TheRoomsPlanesDrawTheFrameTheAnimatorShows)
{
    // The sheet's u of a tile's left edge: column n mod 50 of 20 texels, inset 0.4.
    auto drawn_u = [] {
        // The recording is emptied before the step so that the search below sees this frame's
        // draws only. Each call therefore also advances the animator by one count.
        gpu_recording_clear();
        frame_step();
        for (const GpuRecordedCommand& c : gpu_recorded_commands())
            if ((c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive) && c.vertices.size() == 4)
                return c.vertices[0].u;
        // No quad was drawn. A texture coordinate of the sheet is not negative, so -1 cannot pass
        // for a result.
        return -1.0f;
    };
    // Ten counts here and one inside each drawn_u call put the two checks at 11 and 12, either
    // side of list A's first change. The second also shows that a change is drawn in the very
    // frame that reaches it.
    frame_step(10);
    EXPECT_EQ(drawn_u(), (800.0f + 0.4f) * (1.0f / 1000.0f)) << "tile 40 at counter 11";
    EXPECT_EQ(drawn_u(), (820.0f + 0.4f) * (1.0f / 1000.0f)) << "tile 41 from counter 12";
}

// The return value comes from the list's first frame word, neither from the frame now showing nor
// from the tile's own attributes. Tile 9 has a duration of 1, with bit 15 clear, and still gives
// 1; a word with all five upper bits set gives 0 through list A.
TEST_F(AnimatorTest, AnAnimatedTileKeepsItsAttributeBitsAndGivesBitFifteenOfItsFirstFrame)
{
    frame_step(64);  // list C's first frame lasts 4 x 16
    uint16_t word = uint16_t(5 | 1 << 11 | 1 << 13);
    EXPECT_EQ(room_tile_anim_frame(0, &word), 1);
    EXPECT_EQ(word, uint16_t(9 | 1 << 11 | 1 << 13));
    word = uint16_t(40 | 0xF800);
    EXPECT_EQ(room_tile_anim_frame(0, &word), 0) << "list A's first frame word has bit 15 clear";
    // From 26 on, list A repeats every 20 counts. Its third pass starts at 46, shows tile 41 from
    // 52 and tile 42 from 56 to 66, so 64 falls in the third frame.
    EXPECT_EQ(word, uint16_t(42 | 0xF800)) << "list A shows its third frame at 64";
    word = uint16_t(44 | 0xF800);
    EXPECT_EQ(room_tile_anim_frame(0, &word), 0);
    EXPECT_EQ(word, uint16_t(44 | 0xF800)) << "not animated: unchanged";
    word = 5;
    EXPECT_EQ(room_tile_anim_frame(7, &word), 0) << "a field the world does not hold";
    EXPECT_EQ(word, 5);
}

// Both lists animate tile 5, so only the class argument can decide which one answers. Bit 15 of a
// list's length word marks class 1, and the low bits still give the two frames.
TEST_F(AnimatorTest, GuardianMapsStepAndShowTheListsOfOneClass)
{
    FieldMap maps[GUARDIAN_MAP_COUNT] = {};
    uint16_t class0[] = {frame_word(5, 1), frame_word(6, 1)};
    uint16_t class1[] = {frame_word(5, 17), frame_word(7, 1)};
    AnimTileList lists[] = {{2, class0, 0, 0, 0}, {uint16_t(0x8000 | 2), class1, 0, 0, 0}};
    maps[3].anims = lists;
    maps[3].anim_count = 2;
    guardian_maps = maps;
    // The reset comes before the first advance, since the lists are built by hand with zeroed
    // running state and have not been through a field load.
    room_reset_anim_lists(&maps[3]);
    room_boss_tile_anim_advance(3, 4);
    uint16_t word = 5;
    EXPECT_EQ(room_boss_tile_anim_frame(3, &word, 0), 0);
    EXPECT_EQ(word, 6);
    word = 5;
    EXPECT_EQ(room_boss_tile_anim_frame(3, &word, 1), 1) << "its first frame lasts until 68";
    EXPECT_EQ(word, 5);
    // Duration 17 times four is 68, exactly where the first frame of the class 1 list ends. The
    // result stays 1 although the frame for tile 7 has bit 15 clear.
    room_boss_tile_anim_advance(3, 68);
    EXPECT_EQ(room_boss_tile_anim_frame(3, &word, 1), 1);
    EXPECT_EQ(word, 7);
    word = 5;
    EXPECT_EQ(room_boss_tile_anim_frame(9, &word, 0), 0) << "an empty map";
    // The global points at an array on this function's stack, so it must be cleared before
    // returning. The checks above are all of the non-aborting kind, which guarantees that this
    // line is reached.
    guardian_maps = nullptr;
}

// ---------------------------------------------------------------- the field's music

struct MusicTest : TextTest {
    Task* animator = nullptr;

    void SetUp() override
    {
        TextTest::SetUp();
        bgm_reset();
        bgm_tracks.count = 100;
        std::vector<TextCodes> base(44), pack(1);
        // Field 2 names text 40 (two tracks by flag 300), field 3 text 41 (no
        // numbers: the text is the track), field 4 text 42 (one value only),
        // field 5 nothing.
        base[0] = text_join_lines({{}, {}, text_number_list({40}), text_number_list({41}), text_number_list({42}),
                                   text_ascii_codes("none")});
        base[40] = text_number_list({300, 12, 13});
        base[41] = text_ascii_codes("plain");
        base[42] = text_number_list({300});
        // The pack's index sends field 2 to text 41 instead of 40, so the answer tells which index
        // was read.
        pack[0] = text_join_lines({{}, {}, text_number_list({41})});
        use_base(base);
        use_pack(pack);
    }
    void TearDown() override
    {
        bgm_reset();
        TextTest::TearDown();
    }
    // The track the field's animator asks for in its first after-hit; -1 for none.
    int32_t requested(int32_t field)
    {
        // -1 marks "nothing asked". It is put back before the second call, since a repeated
        // request for the same track would otherwise go unnoticed.
        bgm_requested_track = -1;
        // The field number is pushed before the task is created, as the creator's argument.
        task_push_int(field);
        Task* t = task_create(ROOM_TILE_ANIMATOR_LIST, room_tile_animator_create);
        EXPECT_NE(t, nullptr);
        room_tile_animator_start_music(t);
        const int32_t first = bgm_requested_track;
        bgm_requested_track = -1;
        room_tile_animator_start_music(t);
        EXPECT_EQ(bgm_requested_track, -1) << "only once";
        // Each call makes its own animator and kills it, because the once-only state would silence
        // a second request from the same one.
        task_kill(t);
        return first;
    }
};

TEST_F(MusicTest, TheAnimatorAsksOnceForTheTrackItsFieldNames)
{
    EXPECT_EQ(requested(2), 13) << "flag 300 clear";
    // Any value but zero counts as set; 4 selects the first track as 1 would.
    game_flags[300] = 4;
    EXPECT_EQ(requested(2), 12);
    EXPECT_EQ(requested(3), 41) << "a text without numbers is the track";
    EXPECT_EQ(requested(4), 42) << "one value is no choice of two";
    EXPECT_EQ(requested(5), -1) << "no text named: nothing is asked";

    flag_words[4] = ANIMATOR_FW4_NO_MUSIC;
    EXPECT_EQ(requested(2), -1);
    // The assignment replaces the no-music bit, so the word holds the kept bit alone and must read
    // zero once the run has cleared it.
    flag_words[4] = ANIMATOR_FW4_MUSIC_KEPT;
    EXPECT_EQ(requested(2), -1);
    EXPECT_EQ(flag_words[4], 0u) << "the kept music bit is cleared after the first run";

    // Flag 300 is still set here, so the base index would give 12; 41 can only come through the
    // pack. The request is not held back, since the previous run left the music bits clear.
    extra_pack_active = 1;
    EXPECT_EQ(requested(2), 41) << "the pack's text 0 names field 2's text";
}

// ---------------------------------------------------------------- overlays

// An overlay made by hand over a spawner without a placement (its conditions hold).
Task* overlay_with(std::vector<int32_t> ints)
{
    // The spawner has an empty body and exists only to be pointed at.
    Task* spawner = task_create(2, [](Task*) {});
    // The creator is given fourteen integers and then the spawner pointer, in that order. Shorter
    // lists are padded with zeros so that the pointer keeps its place.
    ints.resize(14);
    for (int32_t v : ints)
        task_push_int(v);
    task_push_ptr(spawner);
    return task_create(25, room_overlay_create);
}

// Alpha moves by one per change. With 200 and 100, reversing shows 100 at update 100 and 101 next,
// while restarting jumps to 200 on the update that would have shown 100. An interval of 2 means a
// change on every third update: from 5, alpha is 6 at update 3, 10 at 15 and 9 at 18.
TEST_F(RuntimeTest, OverlayAlphaCyclesBetweenItsTwoValuesAsItsEndModeSays)
{
    const struct {
        const char* name;
        int32_t a, b, interval, mode;
        std::vector<std::pair<int, int32_t>> alpha_after;  // updates, alpha
    } cases[] = {
        {"reverse", 200, 100, 0, 2, {{0, 200}, {1, 199}, {100, 100}, {101, 101}, {200, 200}, {201, 199}}},
        {"restart", 200, 100, 0, 1, {{99, 101}, {100, 200}, {101, 199}}},
        {"stop", 200, 100, 0, 0, {{100, 100}, {150, 100}}},
        {"an interval starts at B counting up", 10, 5, 2, 2, {{0, 5}, {2, 5}, {3, 6}, {15, 10}, {18, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = overlay_with({c.a, c.b, c.interval, 4, 0, 0, c.mode, 0, 0, ROOM_OVERLAY_DEPTH});
        ASSERT_NE(t, nullptr);
        // The table's update counts are totals since creation, so only the difference is run
        // between two checks.
        int done = 0;
        for (auto [updates, alpha] : c.alpha_after) {
            for (; done < updates; done++)
                room_overlay_update(t);
            EXPECT_EQ(t->work[OVERLAY_WORK_ALPHA], alpha) << "after " << updates;
        }
    }
}

// Field 0, room 0 (two screens wide) holds the overlay placements given, each
// with the condition flag 300 = 0; a recording device with the game target, the
// fog targets and pictures, and fog block 0 of 63 cells numbered 0..62 and block
// 1 of only 40.
struct OverlayTest : WorldTest {
    // These own the bytes that fog_data points at, so they must live as long as the pointers are
    // in use.
    std::vector<uint8_t> pattern, short_block;

    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        gx_create_targets();
        for (TextureRecord& r : fog_targets)
            ASSERT_TRUE(tex_create_screen_target(&r));
        // At 80 texels a cell, the picture is 12 columns by 2 rows.
        fog_pictures[0] =
            TextureRecord{gpu_create_texture(960, 160, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 960, 160};
        // The 63 cells form 9 columns by 7 rows of 80 pixels, one more each way than a 640 x 480
        // screen needs, so a drifting pattern leaves no gap. Numbering them makes each cell's
        // picture predictable.
        for (int i = 0; i < 63; i++)
            pattern.push_back(uint8_t(i));
        short_block.assign(40, 1);
        fog_data[0] = pattern.data();
        fog_data_size[0] = uint32_t(pattern.size());
        fog_data[1] = short_block.data();
        fog_data_size[1] = uint32_t(short_block.size());
    }
    // The pointers are cleared while the vectors still exist, so the global table does not keep
    // addresses of freed memory for the next test.
    void TearDown() override
    {
        for (void*& d : fog_data)
            d = nullptr;
        WorldTest::TearDown();
    }
    // Each inner list becomes one placement in the same room, all under the same condition, so
    // setting flag 300 makes every overlay's conditions fail together.
    void load(const std::vector<std::vector<int16_t>>& overlays)
    {
        MapWorldDesc w;
        w.fields.resize(1);
        MapRoomDesc room = map_room(2, 1);
        for (const auto& params : overlays) {
            MapPlacementDesc p;
            p.type = OBJECT_TYPE_ROOM_OVERLAY;
            p.params = params;
            p.conds = {{300, 0, 0}};
            room.placements.push_back(p);
        }
        w.fields[0].rooms = {room};
        load_world(w);
        room_load_field(0, 0, 0, 0.0f, 0.0f);
    }
    // A spawner made by hand in view 0, without placement.
    static Task* spawner_with(const std::vector<int16_t>& params)
    {
        for (int16_t v : params)
            task_push_int(v);
        return task_create(2, room_overlay_spawner_create);
    }
    static Task* spawner(size_t i = 0) { return tasks_created_by(room_overlay_spawner_create).at(i); }
    static Task* overlay(size_t i = 0) { return tasks_created_by(room_overlay_create).at(i); }
    // Targets are stored in pairs, one per view within a layer: layer 1 in view 0 is entry 2.
    static GpuTexture* target_of(const Task* spawner)
    {
        return fog_targets[2 * spawner->work[SPAWNER_WORK_LAYER] + spawner->view].d3d_texture;
    }
    // The draw is queued for real and then taken back by restoring the count, so asking does not
    // add an entry to the next frame.
    static bool queues(Task* o)
    {
        const int32_t before = draw_queue.count;
        room_overlay_queue_draw(o);
        const bool queued = draw_queue.count > before;
        draw_queue.count = before;
        return queued;
    }
    // The draws recorded into the fog target and into the game target.
    struct TargetDraws {
        int fog_binds = 0;
        bool fog_cleared = false;
        std::vector<GpuRecordedCommand> fog, game;
    };
    // Commands do not name their target, so the last one bound is tracked and each clear or draw
    // is credited to it. Draws into other targets are left out.
    static TargetDraws recorded(GpuTexture* fog)
    {
        TargetDraws out;
        GpuTexture* target = nullptr;
        for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
            if (c.op == GpuOp::set_render_target) {
                target = c.texture;
                out.fog_binds += target == fog;
            } else if (c.op == GpuOp::clear && target == fog) {
                out.fog_cleared = true;
            } else if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive) {
                if (target == fog)
                    out.fog.push_back(c);
                else if (target == gx_main_target)
                    out.game.push_back(c);
            }
        }
        return out;
    }
};

// Drift 90 degrees at 1.50 px, alpha 200 to 100 reversing, default blend, fog
// picture 0, block 0, blue 10, green 20, red 30, marker 7.
const std::vector<int16_t> drifting_down = {90, 150, 200, 100, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 10, 20, 30, 7};

TEST_F(OverlayTest, ASpawnerTakesTheNextLayerMarksItsViewAndMakesItsOverlay)
{
    std::vector<int16_t> second = drifting_down;
    second[17] = 9;
    load({drifting_down, second});
    ASSERT_EQ(tasks_created_by(room_overlay_spawner_create).size(), 2u);
    // Spawners and overlays are matched by layer and by pointer, so the test does not depend on
    // the order in which the tasks are listed.
    const Task* first = spawner(0)->work[SPAWNER_WORK_LAYER] == 1 ? spawner(0) : spawner(1);
    EXPECT_EQ(first->ints[SPAWNER_INT_MARKER], 7) << "the first spawner flips the counter to layer 1";
    EXPECT_EQ(view_records[view_index].fog_markers[1], 7u);
    EXPECT_EQ(view_records[view_index].fog_markers[0], 9u);
    EXPECT_EQ(first->ints[SPAWNER_INT_DEPTH], ROOM_OVERLAY_DEPTH);

    const Task* o = overlay(0)->ptrs[OVERLAY_PTR_SPAWNER] == first ? overlay(0) : overlay(1);
    EXPECT_EQ(o->list, 25);
    EXPECT_EQ(o->depth, ROOM_OVERLAY_DEPTH);
    EXPECT_EQ(o->ints[OVERLAY_INT_ALPHA_A], 200);
    EXPECT_EQ(o->ints[OVERLAY_INT_END_MODE], 2);
    EXPECT_EQ(o->ints[OVERLAY_INT_BLUE], 10);
    EXPECT_EQ(o->ints[OVERLAY_INT_RED], 30);
    EXPECT_EQ(o->ints[OVERLAY_INT_LAYER], 1);
    // The overlay's sprite uses the fog target as its texture: the spawner draws the pattern there
    // and the overlay puts the result on the screen.
    EXPECT_EQ(o->sprite.texture, &fog_targets[2 * 1 + view_index]);
}

TEST_F(OverlayTest, ThePatternDriftsDownOneAndAHalfPixelsAFrameIntoItsFogTarget)
{
    load({drifting_down});
    Task* s = spawner();
    frame_step();
    EXPECT_EQ(s->floats[SPAWNER_FLOAT_X], 0.0f);
    EXPECT_EQ(s->floats[SPAWNER_FLOAT_Y], 1.5f);
    // Clearing between the two steps leaves only the second frame's commands, which is why the
    // pattern is expected at 3.0 and not at 1.5.
    gpu_recording_clear();
    frame_step();
    EXPECT_EQ(s->floats[SPAWNER_FLOAT_Y], 3.0f);
    const TargetDraws d = recorded(target_of(s));
    EXPECT_EQ(d.fog_binds, 1);
    EXPECT_TRUE(d.fog_cleared);
    ASSERT_EQ(d.fog.size(), 1u);
    const std::vector<GpuVertex>& v = d.fog[0].vertices;
    ASSERT_EQ(v.size(), 252u) << "63 cells";
    // Each cell has four vertices, and adding 0.5 undoes the half-pixel shift of screen vertices.
    // Cell 8 starts at 8 x 80 = 640 and wraps to -80; cell 54 is row 6, at 480 + 3 = 483, and
    // wraps to -77.
    auto corner = [&](int cell) { return std::pair{v[4 * cell].x + 0.5f, v[4 * cell].y + 0.5f}; };
    EXPECT_EQ(corner(0), (std::pair{0.0f, 3.0f}));
    EXPECT_EQ(corner(7), (std::pair{560.0f, 3.0f}));
    EXPECT_EQ(corner(8), (std::pair{-80.0f, 3.0f})) << "wrapped by -720 at 640";
    EXPECT_EQ(corner(54), (std::pair{0.0f, -77.0f})) << "row 6 wrapped by -560 at 480";
    EXPECT_EQ(v[4 * 13].u, (80.0f + 0.4f) * (1.0f / 960.0f)) << "cell 13: column 1, row 1 of the picture";
    EXPECT_EQ(v[4 * 13].v, (80.0f + 0.4f) * (1.0f / 160.0f));
    // Vertex 2 is the corner opposite vertex 0, so it gives the right edge, also inset by 0.4. The
    // sum is written in this order because the comparison is exact.
    EXPECT_EQ(v[4 * 13 + 2].u, (80.0f + (80.0f - 0.4f)) * (1.0f / 960.0f));

    ASSERT_EQ(d.game.size(), 1u) << "the overlay itself, over the room";
    const GpuVertex* q = d.game[0].vertices.data();
    EXPECT_EQ(q[0].x + 0.5f, 0.0f);
    EXPECT_EQ(q[2].x - q[0].x, 640.0f);
    EXPECT_EQ(q[0].colour, 0xC61E140Au) << "alpha 198 after two steps, red 30, green 20, blue 10";
}

// Speeds are in hundredths of a pixel and y grows downwards, so 90 degrees is down. A cosine
// computed in floating point at 90 degrees is tiny but not zero and would creep sideways over
// time, hence exact comparisons.
TEST_F(OverlayTest, DriftDirectionsLeaveTheCrossAxisExactlyStill)
{
    const struct {
        int16_t direction, speed;
        float vx, vy;
    } cases[] = {{90, 150, 0.0f, 1.5f}, {270, 100, 0.0f, -1.0f}, {180, 100, -1.0f, 0.0f}, {360, 200, 2.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        std::vector<int16_t> params = drifting_down;
        params[0] = c.direction;
        params[1] = c.speed;
        Task* s = spawner_with(params);
        EXPECT_EQ(s->floats[SPAWNER_FLOAT_VX], c.vx);
        EXPECT_EQ(s->floats[SPAWNER_FLOAT_VY], c.vy);
        room_overlay_spawner_update(s);
        EXPECT_EQ(s->floats[SPAWNER_FLOAT_X], c.vx);
        EXPECT_EQ(s->floats[SPAWNER_FLOAT_Y], c.vy);
    }
}

TEST_F(OverlayTest, AFogBlockShorterThanItsCellsCountsAsMissing)
{
    // The render function is called directly, outside a frame, so the scene has to be marked as
    // open by hand.
    gx_in_scene = 1;
    // Block 1 has 40 of the 63 bytes needed, block 6 is not filled by the fixture and -1 is no
    // index. All three end in a null pattern, and the target is still cleared so that no old fog
    // remains in it.
    for (int16_t block : {1, 6, -1}) {
        SCOPED_TRACE(block);
        std::vector<int16_t> params = drifting_down;
        params[13] = block;
        Task* s = spawner_with(params);
        EXPECT_EQ(s->ptrs[SPAWNER_PTR_PATTERN], nullptr);
        gpu_recording_clear();
        room_overlay_spawner_render(s);
        const TargetDraws d = recorded(target_of(s));
        EXPECT_TRUE(d.fog_cleared);
        EXPECT_TRUE(d.fog.empty()) << "no cell is read";
    }
}

TEST_F(OverlayTest, FailingConditionsFadeTheOverlayOutAndHoldingOnesBringItBackInTen)
{
    load({drifting_down});
    Task* s = spawner();
    Task* o = overlay();
    frame_step();
    ASSERT_TRUE(queues(o));
    // The placement asks for flag 300 to be 0, so this breaks its condition.
    game_flags[300] = 1;
    frame_step();  // sees the conditions fail
    EXPECT_EQ(o->floats[OVERLAY_FLOAT_FADE], 1.0f);
    // 1 - 60 x 0.016666 is still above 0: the 61st step hides it.
    frame_step(60);
    EXPECT_GT(o->floats[OVERLAY_FLOAT_FADE], 0.0f);
    EXPECT_FALSE(o->work[OVERLAY_WORK_HIDDEN]);
    frame_step();
    EXPECT_EQ(o->floats[OVERLAY_FLOAT_FADE], 0.0f);
    EXPECT_TRUE(o->work[OVERLAY_WORK_HIDDEN]);
    EXPECT_TRUE(s->work[SPAWNER_WORK_PAUSED]);
    // Position and alpha are noted only now, after hiding, because both keep moving during the
    // fade.
    const float y = s->floats[SPAWNER_FLOAT_Y];
    const int32_t alpha = o->work[OVERLAY_WORK_ALPHA];
    frame_step(5);
    EXPECT_FALSE(queues(o)) << "hidden: not drawn";
    EXPECT_EQ(s->floats[SPAWNER_FLOAT_Y], y) << "the paused spawner does not drift";
    EXPECT_EQ(o->work[OVERLAY_WORK_ALPHA], alpha) << "nor does a hidden overlay cycle";

    game_flags[300] = 0;
    // The spawner resumes and the overlay is drawn again while the fade is still partial, so the
    // pattern already moves as it comes back.
    frame_step(9);
    EXPECT_LT(o->floats[OVERLAY_FLOAT_FADE], 1.0f);
    EXPECT_FALSE(s->work[SPAWNER_WORK_PAUSED]);
    EXPECT_TRUE(queues(o));
    frame_step();
    EXPECT_EQ(o->floats[OVERLAY_FLOAT_FADE], 1.0f) << "fully back after 10 frames";
    EXPECT_EQ(o->work[OVERLAY_WORK_FADE_STATE], 0);
}

// A light: its parent, the parent's serial and view, a 40 x 20 base at scale 2.
Task* light_on(Task* parent, int view)
{
    Task* light = task_create(16, [](Task*) {});
    light->ptrs[LIGHT_PTR_PARENT] = parent;
    // The serial is kept beside the pointer to recognise a parent that has ended, since the
    // pointer alone does not change when that task is killed.
    light->work[LIGHT_WORK_PARENT_SERIAL] = int32_t(parent->serial);
    light->work[LIGHT_WORK_VIEW] = view;
    light->floats[LIGHT_FLOAT_OFFSET_X] = 5.0f;
    light->floats[LIGHT_FLOAT_WIDTH] = 40.0f;
    light->floats[LIGHT_FLOAT_HEIGHT] = 20.0f;
    light->floats[LIGHT_FLOAT_SCALE] = 2.0f;
    // The fraction tells truncation from rounding: the drawn alpha must be 99, not 100.
    light->floats[LIGHT_FLOAT_ALPHA] = 99.7f;
    sprite_init_on_texture(&light->sprite, &fog_pictures[0]);
    return light;
}

TEST_F(OverlayTest, LightsOfLiveParentsArePunchedIntoEveryMarkedFogTarget)
{
    load({drifting_down});
    Task* parent = task_create(16, [](Task*) {});
    parent->x = 300.0f;
    parent->y = 200.0f;
    Task* light = light_on(parent, view_index);
    view_records[view_index].scroll_x = 100.0f;
    // A nonzero marker is what makes a layer of a view receive lights. The loaded spawner marked
    // layer 1 of the current view, so exactly two of the targets qualify.
    view_records[view_index ^ 1].fog_markers[0] = 1;  // the other view's layer 0 too
    gx_in_scene = 1;
    gpu_recording_clear();
    room_overlay_capture_draw(light);
    // Each draw is paired with the target bound at that moment, as the two draws are told apart by
    // where they go.
    std::vector<std::pair<GpuTexture*, GpuVertex>> drawn;
    GpuTexture* target = nullptr;
    for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
        if (c.op == GpuOp::set_render_target)
            target = c.texture;
        if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive)
            drawn.push_back({target, c.vertices[0]});
    }
    ASSERT_EQ(drawn.size(), 2u) << "the current view's layer 1 and the other view's layer 0";
    EXPECT_EQ(drawn[0].first, fog_targets[2 + view_index].d3d_texture);
    EXPECT_EQ(drawn[1].first, fog_targets[view_index ^ 1].d3d_texture);
    // Width 40 at scale 2 is 80, so the left edge is 300 - 100 + 5 - 40 = 165; the height of 40
    // puts the top at 200 - 20 = 180.
    EXPECT_EQ(drawn[0].second.x + 0.5f, 300.0f - 100.0f + 5.0f - 40.0f) << "centred on the parent, 80 wide";
    EXPECT_EQ(drawn[0].second.y + 0.5f, 200.0f - 20.0f);
    EXPECT_EQ(drawn[0].second.colour >> 24, 99u);

    // The light keeps its pointer to the killed parent, so drawing must find out by itself that
    // the parent is gone.
    task_kill(parent);
    gpu_recording_clear();
    room_overlay_capture_draw(light);
    for (const GpuRecordedCommand& c : gpu_recorded_commands())
        EXPECT_TRUE(c.op != GpuOp::draw_primitive && c.op != GpuOp::draw_indexed_primitive)
            << "a gone parent shows no light";

    room_overlay_light_count = 0;
    // Three more than the limit are offered, and the count must stop at the limit. The parent is
    // already gone, so queuing does not depend on it.
    for (int i = 0; i < ROOM_OVERLAY_LIGHT_MAX + 3; i++)
        room_overlay_queue_light(light);
    EXPECT_EQ(room_overlay_light_count, ROOM_OVERLAY_LIGHT_MAX) << "further lights wait for the next frame";
}

// A screen of 640 x 480 is 32 x 24 tiles of 20 pixels, so this room allows scroll_x from 0 to 1280
// - 640 = 640 and scroll_y only 0. The result is what must be added to get back in range: 700
// gives -60, -30 gives 30, and the limit 640 itself gives 0.
TEST_F(RuntimeTest, TheOvershootShiftsAViewOutsideItsRoomBack)
{
    view_records[1].room_width = 64;  // two screens wide, one high
    view_records[1].room_height = 24;
    const struct {
        float scroll_x, scroll_y, x, y;
    } cases[] = {{0, 0, 0, 0}, {640, 0, 0, 0}, {-30, 0, 30, 0}, {700, 20, -60, -20}, {300, -480, 0, 480}};
    for (const auto& c : cases) {
        view_records[1].scroll_x = c.scroll_x;
        view_records[1].scroll_y = c.scroll_y;
        // Both are left unset on purpose of the check: the function must write them even when
        // there is nothing to correct.
        float x, y;
        room_view_overshoot(1, &x, &y);
        EXPECT_EQ(x, c.x) << c.scroll_x;
        EXPECT_EQ(y, c.y) << c.scroll_y;
    }
}

}  // namespace
