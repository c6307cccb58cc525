// The tile block (object type 14): its depth selectors, the collision written
// on the first update or after the fade-in, every break mode's length, the
// crumble chunk by chunk, the pulse of colour and alpha, and the motes and
// glints its breaks leave behind.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "events/fieldctl.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "world/tilegfx.h"
#include "world/coll.h"
#include "objects/object_types.h"
#include "world/room.h"
#include "world/tileblock.h"
#include "render/view.h"
#include "world_env.h"

namespace {

// Places tile blocks in a small world built in memory, steps frames and follows a block from its
// creation through standing to its break. A block takes its size, tiles and collision cells from a
// second room. It comes either from a placement that holds while a flag is 0, so that setting the
// flag breaks it, or directly from its creator with parameters pushed by hand. The tests watch the
// block's state, the alpha of its chunks, the dynamic collision grid and the tasks it leaves
// behind.
enum : uint16_t {
    FLAG_STANDS = 300,  // the blocks stand while it is 0
    FLAG_GONE = 301,    // their placement's action sets it
};

// Parameters p0..p13 of a block of room 1 (3 x 2 tiles, 3 planes, solid).
std::vector<int16_t> block_params(int16_t mode, int16_t solid = 1, int16_t fade_in = 0)
{
    // In order: source room, depth selector, solid, fade-in, break mode, then the pulse switch and
    // its values. With the switch at 0 the block does not pulse.
    return {1, 0, solid, fade_in, mode, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Field 0: room 0 of 2 x 2 screens where the blocks stand; room 1 the block's
// source: 3 x 2 tiles in 3 planes, its collision cells solid but for the top
// left one.
struct TileBlockTest : WorldTest {
    // A placement unit is 20 pixels, so the default (5, 10) puts a block at (100, 200), which is
    // column 10, row 20 of the 10-pixel collision cells.
    void load(const std::vector<std::vector<int16_t>>& blocks, uint16_t x_units = 5, uint16_t y_units = 10)
    {
        MapWorldDesc w;
        w.fields.resize(1);
        MapRoomDesc room = map_room(2, 2);
        for (const auto& params : blocks) {
            MapPlacementDesc p;
            p.type = OBJECT_TYPE_TILE_BLOCK;
            p.params = params;
            p.x_units = x_units;
            p.y_units = y_units;
            // The condition wants the flag at 0. Setting it to 1 makes the block break, and the
            // action then sets the other flag as proof that the placement's actions ran.
            p.conds = {{FLAG_STANDS, 0, 0}};
            p.actions = {{FLAG_GONE, 1, 0}};
            room.screens[0].placements.push_back(p);
        }
        MapRoomDesc source;
        source.layers = {map_layer(3, 2, 3)};
        // The planes get tile numbers of their own, 60 to 62, all with blend kind 1.
        for (int plane = 0; plane < 3; plane++)
            map_fill_tiles(source.layers[0], plane, 0, 0, 3, 2, uint16_t((60 + plane) | 1 << 11));
        // Two cells to a tile each way, so 3 x 2 tiles need 6 x 4 = 24 cells. The one left open
        // shows that a block writes its source's pattern and not a filled rectangle.
        source.coll_width = 6;
        source.coll_height = 4;
        source.cells.assign(24, 0x80);
        source.cells[0] = 0;
        w.fields[0].rooms = {room, source};
        load_world(w);
        room_load_field(0, 0, 0, 0.0f, 0.0f);
    }
    static Task* block(size_t i = 0) { return tasks_created_by(room_tileblock_create).at(i); }
    // A block made by hand at (x, y) of view 0, without placement: its conditions always hold.
    static Task* block_at(float x, float y, const std::vector<int16_t>& params)
    {
        // The creator takes its parameters and position from what is set up here, so the pushes,
        // first parameter first, and the spawn position must come before task_create.
        for (int16_t v : params)
            task_push_int(v);
        task_spawn_pos.x = x;
        task_spawn_pos.y = y;
        return task_create(3, room_tileblock_create);
    }
    static uint8_t grid(int column, int row) { return coll_dyngrid_cell(column, row); }
    static SubSlot* chunk(Task* t, int i)
    {
        // Two levels down: slot 0 of the block's pool is its first tile layer, and that slot holds
        // the pool of chunks.
        SubSlot* s = &static_cast<SubSlotPool*>(t->ptrs[TILEBLOCK_PTR_POOL])->slots[0];
        return &static_cast<SubSlotPool*>(s->ptrs[TILELAYER_PTR_CHUNKS])->slots[i];
    }
    // Frames from the conditions failing to the block being gone (the failing
    // frame not counted); -1 when it is still there after `limit`.
    static int frames_to_break(Task* t, int limit = 200)
    {
        game_flags[FLAG_STANDS] = 1;
        // The block notices the failed condition in this frame and starts to break; counting
        // begins with the next one.
        frame_step();
        for (int n = 1; n <= limit; n++) {
            frame_step();
            // The record is looked at after its task has ended, so no new task may have taken it
            // over in the meantime.
            if (!t->active)
                return n;
        }
        return -1;
    }
};

TEST_F(TileBlockTest, TheDepthSelectorPlacesTheBlockAboutTheRoomsObjectDepth)
{
    load({});
    // A base that is not 0 shows that depths are relative to it. Selectors up to 0 give base + 2s
    // - 1, so -3 gives -67; positive ones give base + 2s + 9, so 2 gives -47.
    object_depth_base = -60;
    const struct {
        int16_t selector;
        int32_t depth;
    } cases[] = {{2, -47}, {-1, -63}, {0, -61}, {1, -49}, {-3, -67}};
    for (const auto& c : cases) {
        std::vector<int16_t> p = block_params(1);
        p[1] = c.selector;
        Task* t = block_at(2000, 0, p);
        EXPECT_EQ(t->depth, c.depth) << "selector " << c.selector;
        EXPECT_EQ(t->z, float(c.depth));
    }
}

TEST_F(TileBlockTest, ABlockTakesItsSourceRoomsSizeAndWritesItsCellsOnItsFirstUpdate)
{
    load({block_params(1)}, 37, 30);  // (740, 600): screen 3, at (100, 120) within it
    Task* t = block();
    // Three by two tiles of 20 pixels.
    EXPECT_EQ(t->floats[TILEBLOCK_FLOAT_WIDTH], 60.0f);
    EXPECT_EQ(t->floats[TILEBLOCK_FLOAT_HEIGHT], 40.0f);
    // The position within its screen: 740 - 640 and 600 - 480.
    EXPECT_EQ(t->work[TILEBLOCK_WORK_SCREEN_X], 100);
    EXPECT_EQ(t->work[TILEBLOCK_WORK_SCREEN_Y], 120);
    EXPECT_EQ(t->state, TILEBLOCK_STANDING) << "created off screen";
    EXPECT_EQ(t->pause_mask, 2u);
    EXPECT_EQ(grid(11, 12), 0) << "nothing before the first update";
    frame_step();
    // The grid is addressed within the screen, so (100, 120) starts at column 10, row 12. The
    // block covers columns 10 to 15 and rows 12 to 15, and the checks take its open corner, its
    // last cell and the first column beyond it.
    EXPECT_EQ(grid(10, 12), 0) << "the source's open cell";
    EXPECT_EQ(grid(11, 12), 0x80);
    EXPECT_EQ(grid(15, 15), 0x80);
    EXPECT_EQ(grid(16, 12), 0) << "six cells wide";
}

TEST_F(TileBlockTest, OnScreenABlockFadesInAndOnlyThenBecomesSolid)
{
    load({});
    // With the view at the room's origin the block at (100, 200) is on screen, which makes it
    // start in the appearing state.
    view_records[0].scroll_x = view_records[0].scroll_y = 0.0f;
    const struct {
        int16_t fade_in;
        // Fading in goes from 0 to 255 by 5, which takes 51 frames, and the cells are written in
        // the one after. Without the fade the alpha starts at 255 and the first frame writes them.
        int first_solid_frame;
    } cases[] = {{1, 52}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade_in);
        // Cells written for the previous case would make this block look solid too early.
        std::memset(dyn_collision_grid, 0, sizeof dyn_collision_grid);
        Task* t = block_at(100, 200, block_params(1, 1, c.fade_in));
        EXPECT_EQ(t->state, TILEBLOCK_APPEARING);
        EXPECT_EQ(t->sprite.corner_colours[0][3], c.fade_in ? 0 : 255);
        frame_step(c.first_solid_frame - 1);
        EXPECT_EQ(t->sprite.corner_colours[3][3], 255) << "51 steps of 5";
        EXPECT_EQ(grid(11, 20), 0);
        frame_step();
        EXPECT_EQ(grid(11, 20), 0x80);
        EXPECT_EQ(t->state, TILEBLOCK_STANDING);
        task_kill(t);
    }
}

// A block made in a record whose last task left its flags set neither writes
// cells it does not own nor draws in its chunks' own colours.
TEST_F(TileBlockTest, ABlockInAReusedRecordWritesAndDrawsOnlyWhatItsParametersSay)
{
    load({});
    // Leaves old values in the record the next task gets. The creator must therefore set its flags
    // even when they are to be 0, which a zeroed record would hide.
    task_stale_next_record(1);
    Task* t = block_at(2000, 0, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // not solid, off screen
    ASSERT_EQ(t->state, TILEBLOCK_STANDING);
    EXPECT_EQ(t->work[TILEBLOCK_WORK_CHUNK_COLOURS], 0);
    frame_step();
    // Goes over the whole 64 x 48 grid, since stray cells could land anywhere.
    for (int c = 0; c < 64; c++)
        for (int r = 0; r < 48; r++)
            ASSERT_EQ(grid(c, r), 0) << c << ", " << r;
}

TEST_F(TileBlockTest, EachBreakModeTakesItsOwnNumberOfFrames)
{
    const struct {
        int16_t mode;
        int frames;
    } cases[] = {{1, 51}, {2, 1}, {3, 21}, {4, 51}, {5, 29}, {6, 29}, {7, 55}, {8, 63}, {9, 1}, {0, 1}, {10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every mode needs a fresh world. With the flag still at 1 from the previous break the
        // placement's condition would fail from the start. The root task must exist again before
        // the world is loaded.
        task_clear_all();
        world_reset();
        msd_reset();
        game_root_task = task_create(0, world_root_task_create);
        game_flags[FLAG_STANDS] = game_flags[FLAG_GONE] = 0;
        load({block_params(c.mode)});
        Task* t = block();
        // One frame of standing writes the cells, so that finding them at 0 after the break proves
        // they were cleared.
        frame_step();
        ASSERT_EQ(grid(11, 20), 0x80);
        EXPECT_EQ(frames_to_break(t), c.frames);
        EXPECT_EQ(game_flags[FLAG_GONE], 1) << "its placement's actions ran";
        EXPECT_EQ(grid(11, 20), 0) << "its cells were cleared";
    }
}

TEST_F(TileBlockTest, CrumblingTakesSeventeenFramesPerPlaneFromTheFront)
{
    load({block_params(4, 0)});
    Task* t = block();
    frame_step();
    game_flags[FLAG_STANDS] = 1;
    frame_step();
    ASSERT_EQ(t->state, TILEBLOCK_BREAKING);
    EXPECT_EQ(t->work[TILEBLOCK_WORK_CHUNK_COLOURS], 1);
    // Chunk 2 is the first layer's plane 0, the front one.
    const struct {
        // Frame counts add to those before, so the rows stand at frames 1, 16, 17, 18, 34 and 50.
        // A chunk loses 15 a frame and 255 / 15 = 17, so chunk 2 is gone at 17, chunk 1 at 34, and
        // chunk 0 has 15 left at 50.
        int frames;
        int32_t a0, a1, a2;
    } steps[] = {{1, 255, 255, 240}, {15, 255, 255, 15}, {1, 255, 255, 0},
                 {1, 255, 240, 0},   {16, 255, 0, 0},    {16, 15, 0, 0}};
    for (const auto& s : steps) {
        frame_step(s.frames);
        ASSERT_TRUE(t->active);
        EXPECT_EQ(chunk(t, 0)->ints[CHUNK_INT_ALPHA], s.a0);
        EXPECT_EQ(chunk(t, 1)->ints[CHUNK_INT_ALPHA], s.a1);
        EXPECT_EQ(chunk(t, 2)->ints[CHUNK_INT_ALPHA], s.a2);
    }
    frame_step();
    EXPECT_FALSE(t->active) << "the 51st frame clears the last chunk and ends the block";
}

TEST_F(TileBlockTest, ModeThreeShowsItsFrontPlaneOnlyOnceItBreaks)
{
    load({block_params(3, 0)});
    Task* t = block();
    // Checked before any frame has run: the creator itself hides the front plane and leaves the
    // one behind it in view.
    EXPECT_EQ(chunk(t, 2)->ints[CHUNK_INT_ALPHA], 0);
    EXPECT_EQ(chunk(t, 1)->ints[CHUNK_INT_ALPHA], 255);
    game_flags[FLAG_STANDS] = 1;
    // The frame in which the condition fails is enough to bring the front plane up at full alpha.
    frame_step();
    EXPECT_EQ(chunk(t, 2)->ints[CHUNK_INT_ALPHA], 255);
}

TEST_F(TileBlockTest, APulseRunsBetweenItsValuesOnThePlayFrameCounter)
{
    load({});
    // The draw function is called directly below, outside the frame that would normally open the
    // scene.
    gx_in_scene = 1;
    // Alpha step 5 from 55; blue step 10 up to 200; green fixed at 77; red step 3 up to 30.
    Task* t = block_at(2000, 0, {1, 0, 0, 0, 1, 1, 5, 55, 10, 200, 0, 77, 3, 30});
    ASSERT_EQ(t->draw_fn, room_tileblock_draw_pulse);
    // The rise from 55 to 255 in steps of 5 takes 40 frames, and the fall takes as many.
    EXPECT_EQ(t->work[TILEBLOCK_WORK_PULSE_FIRST], 40);
    // The values rise and fall on periods of their own: 80 frames for alpha, 40 for blue, 20 for
    // red. At 30 alpha is 55 + 150 = 205, blue is on its way down at 100 and red is at its top of
    // 30. 0xFFFF is 15 frames into the alpha period, giving 55 + 75 = 130, and 0x10028 keeps only
    // 0x28, which is 40.
    const struct {
        uint32_t f;
        uint8_t alpha, blue, red;
    } cases[] = {{0, 55, 0, 0},        {1, 60, 10, 3},     {20, 155, 200, 0}, {30, 205, 100, 30},
                 {40, 255, 0, 0},      {41, 250, 10, 3},   {79, 60, 10, 3},    {80, 55, 0, 0},
                 {0x10028, 255, 0, 0}, {0xFFFF, 130, 150, 15}};  // the counter taken as 16 bits
    for (const auto& c : cases) {
        play_frame_counter = c.f;
        room_tileblock_draw_pulse(t);
        for (const auto& corner : t->sprite.corner_colours) {
            EXPECT_EQ(corner[3], c.alpha) << "frame " << c.f;
            EXPECT_EQ(corner[2], c.blue) << "frame " << c.f;
            EXPECT_EQ(corner[1], 77) << "frame " << c.f;
            EXPECT_EQ(corner[0], c.red) << "frame " << c.f;
        }
    }
}

TEST_F(TileBlockTest, GlowingAwayLeavesMotesThatRiseFadeAndEnd)
{
    load({block_params(5, 0)});
    Task* t = block();
    game_flags[FLAG_STANDS] = 1;
    // The alpha falls by 15 a step, so the 15th step reaches 210, and the 14 steps left to 0 make
    // up the 29 frames this mode takes.
    frame_step(15);  // the entry and 14 steps: alpha 225
    EXPECT_TRUE(tasks_created_by(room_tileblock_motes_create).empty());
    frame_step();
    const std::vector<Task*> motes = tasks_created_by(room_tileblock_motes_create);
    ASSERT_EQ(motes.size(), 1u) << "spawned as the alpha reaches 210";
    Task* m = motes[0];
    EXPECT_EQ(m->list, 15);
    EXPECT_EQ(m->depth, foreground_depth);
    EXPECT_EQ(m->x, t->x + 30.0f) << "the block's foot, at its middle";
    EXPECT_EQ(m->y, t->y + 40.0f);
    EXPECT_EQ(m->draw_fn, room_tileblock_motes_draw_additive);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(m->ptrs[0]);
    ASSERT_NE(pool, nullptr);
    // Whole-number division: 6 / 4 gives 1.
    EXPECT_EQ(pool->count, 1) << "(2 x 3) / 4 motes";
    const SubSlot& mote = pool->slots[0];
    // Motes start at the block's middle, give or take half its width of 60, and the extra pixel
    // allows for the frame already run.
    EXPECT_GE(mote.x, m->x - 31.0f) << "within the block's width, and a frame's move";
    EXPECT_LE(mote.x, m->x + 31.0f);
    EXPECT_LE(mote.y, m->y);
    EXPECT_GE(mote.y, m->y - 41.0f);
    // Long enough for both the block and its motes to finish, whatever lifetime the mote drew.
    frame_step(300);
    EXPECT_FALSE(m->active) << "its motes faded and it ended";
    EXPECT_FALSE(t->active);
}

TEST_F(TileBlockTest, MeltingIntoLightLeavesGlintsOverTheFirstChunkUntilTheBlockFades)
{
    load({block_params(8, 0)});
    Task* t = block();
    game_flags[FLAG_STANDS] = 1;
    frame_step(10);
    EXPECT_TRUE(tasks_created_by(room_tileblock_glints_create).empty());
    frame_step();
    const std::vector<Task*> glints = tasks_created_by(room_tileblock_glints_create);
    ASSERT_EQ(glints.size(), 1u) << "spawned as the level reaches 150";
    Task* g = glints[0];
    EXPECT_EQ(g->depth, t->depth + 1);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(g->ptrs[1]);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 18) << "three per tile of the 3 x 2 chunk";
    // Glints start after delays that differ between them, so they are counted only once the
    // longest has run out.
    frame_step(3);
    int shown = 0;
    for (int i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        // A glint with 0 here is not showing yet, so its position is not checked.
        if (s.ints[4] == 0)
            continue;
        shown++;
        EXPECT_GE(s.x, t->x);
        EXPECT_LT(s.x, t->x + 60.0f);
    }
    EXPECT_EQ(shown, 18) << "all three delays have passed";
    // More than the 63 frames this mode's break lasts, with time over for the glints to fade after
    // the block has gone.
    frame_step(200);
    EXPECT_FALSE(t->active);
    EXPECT_FALSE(g->active) << "released with the block, it ends once its glints have faded";
}

}  // namespace
