// The object bench: a room in memory on which game objects live, are struck,
// draw and play their sounds through the real frame passes, with readers for
// what they did. Every object type (effects, gimmicks, creatures, guardians)
// is tested on it.
//
//     struct SparkTest : ObjectBenchTest {};
//     TEST_F(SparkTest, ...) {
//         bench.anim_grid(26, 112, 32, 32, 32);        // set 26: 112 cells of 32 x 32
//         bench.show_room(R"(
//         ................
//         ################
//         )", {}, 0, 44);                               // cells from column 0, row 44
//         bench.player(100, 352);                       // the player stand-in, base_x/base_y
//         Task* t = bench.spawn(16, my_create, {.ints = {1, 2}, .x = 200, .y = 300});
//         Task* c = bench.place({.type = 60, .params = {0, 1}, .actions = {{110, FLAG_OP_SET, 1}},
//                                .x = 400, .y = 340});   // spends itself when it ends with life 0
//         bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, 40, 10, 30, 20, 2, 77, BENCH_ATTR_MAIN_WEAPON});
//         bench.step(3);
//         EXPECT_EQ(bench.draws()[0].texture, "01effect.png");
//         EXPECT_EQ(bench.sound_ids(), std::vector<int>{8});
//     }
//
// What the bench sets up (start):
//  - a clean runtime (frame_stepper's runtime_fresh) with the world's slot arrays,
//    the root task, hit-box and solid-box lists, the inventory buffers and a
//    seeded random generator (seed 1 unless given);
//  - a device with the game's render targets on the recording executor, or on the
//    real OpenGL executor (headless) with BenchOptions::gl;
//  - small PNG pictures as system textures 0..4 ("00prof.png", "01effect.png",
//    "02comenemy.png", "00item.png", "01menu.png") and as both area textures of
//    the current field buffer ("map00_1.png", "eveg00.png"), each of its own
//    colour, and no field texture until set_field_texture; the draw readers name
//    the file a draw had bound;
//  - an empty table of animation sets, filled by anim_set / anim_grid by set id;
//  - a room of 128 x 96 collision cells (2 x 2 screens; BenchOptions sizes it),
//    all open, shown as field 0, room 0, screen 0 of view 0 scrolled to (0, 0),
//    with no player until player() makes the stand-in;
//  - taps on se_play_entry and bgm_request that log every request (no audio
//    engine runs: nothing is heard);
//  - slow_motion_frames pointing at game_slow_motion_count, as the game thread does.
//
// Each step(n) runs n frames: the room object pool is swept first, as the
// field-mode controller does once a frame, then the frame passes of frame_step
// (update, queue-for-draw, draw, hit-box resolution, after-hit).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "platform/gpu.h"
#include "player/inventory.h"
#include "support/cell_picture.h"
#include "support/mdd_writer.h"

struct AnimSet;
struct HeapArena;

struct BenchOptions {
    bool gl = false;          // the OpenGL executor (SDL offscreen) instead of the recording one
    // false: no device at all. Draw callbacks still run and emit their vertices,
    // but nothing reaches an executor (draws() stays empty): the game's own work,
    // for counting what a frame allocates.
    bool device = true;
    uint32_t seed = 1;        // the random generator's start
    uint32_t heap_size = 32u << 20;
    int room_columns = 128;   // collision cells of the room: 2 x 2 screens
    int room_rows = 96;
};

// Arguments pushed before a creation, and the spawn position (x, y; room pixels
// for room objects).
struct BenchArgs {
    std::vector<int32_t> ints = {};
    std::vector<float> floats = {};
    std::vector<void*> ptrs = {};
    float x = 0.0f, y = 0.0f;
};

// A placement held in memory and spawned through the room's placement path, so
// that releasing the object's slot with life below 1 spends it and runs its actions.
struct BenchPlacement {
    uint16_t type = 0;
    std::vector<int32_t> params = {};  // p0..p31
    std::vector<PlacementFlagOp> conds = {}, actions = {};
    float x = 0.0f, y = 0.0f;     // room pixels
    TaskFn creator = nullptr;     // the object type table's creator of the type when null
    int16_t list = -1;            // the type's priority list when negative
};

// A box the player stand-in registers every frame in its post-update. x, y are
// relative to the player's base_x, base_y (its 40 x 48 box's top left in the room).
struct BenchPlayerBox {
    int32_t category;  // 0 body, 1 weapon, 2 shield
    float x, y, width, height;
    int32_t value = 0;
    int32_t attack_id = 0;
    int32_t attribute = 0;  // BENCH_ATTR_*
    uint8_t direction = 0;
};

// Attribute words of the player's attacking boxes.
enum : int32_t {
    BENCH_ATTR_MAIN_WEAPON = 0x1,
    BENCH_ATTR_BLOCK = 0x200000,  // a pushed or falling block
};
// A sub-weapon of kind 8..15.
constexpr int32_t bench_attr_subweapon(int kind)
{
    return 0x100 << (kind - 8);
}

// What the hit pass wrote into the player stand-in in one frame (logged when any
// of damage, attack_hit or hit_flags was set).
struct BenchStrike {
    int frame;  // the bench frame it happened in (1 = the first step)
    int32_t damage, attack_hit;
    uint32_t hit_flags, hit_kind;
    int32_t hit_dir;
    float hit_angle;
};

// One sound or music request seen by the taps.
struct BenchSound {
    enum Kind { effect, music } kind;
    int id;  // the sound id (the key) or the music track
    int priority = 0;
    float volume = 0.0f, pitch = 0.0f, pan = 0.0f;  // effect
    int mode = 0, fade = 0;                          // music
};

// One draw on the game target, with the device state it ran under.
struct BenchDraw {
    std::string texture;  // the bound file on stage 0 ("" for none)
    int blend;            // the lowest blend preset with the draw's factors (2 normal, 4 additive; 0 none known)
    int stage;            // texture-stage preset: 2 texture plus colour, 3 colour alone, 4 texture minus colour
    uint32_t type;        // GPU_PT_*
    uint32_t primitives;
    std::vector<GpuVertex> vertices;  // as emitted: the -0.5 pixel shift taken off again

    size_t quad_count() const { return vertices.size() / 4; }
    // Quad i's corners: top left, top right, bottom right, bottom left.
    const GpuVertex* quad(size_t i) const { return &vertices[i * 4]; }
};

struct ObjectBench {
    std::unique_ptr<PictureRoom> room;  // made by start
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t equipment[EQUIPMENT_TABLE_SIZE] = {};
    std::vector<BenchSound> sounds;
    std::vector<BenchStrike> strikes;
    std::vector<BenchPlayerBox> player_boxes;
    int frame = 0;  // frames stepped since start

    ObjectBench();
    ~ObjectBench();
    ObjectBench(const ObjectBench&) = delete;
    ObjectBench& operator=(const ObjectBench&) = delete;

    bool start(const BenchOptions& options = {});
    void stop();

    // ---- the room ----
    // Draws the picture into the room's cells (cell_picture_draw) and shows the
    // room with the view scrolled to (scroll_x, scroll_y) room pixels.
    void show_room(const char* picture, const CellLegend& legend = {}, int x0 = 0, int y0 = 0, float scroll_x = 0.0f,
                   float scroll_y = 0.0f);
    void scroll_to(float x, float y);

    // ---- pictures and animation sets ----
    static const char* const system_texture_names[6];
    // Replaces system texture n (0..5; start makes 0..4) with a picture of w x h RGBA pixels.
    void set_system_texture(int n, int w, int h, const std::vector<uint8_t>& rgba);
    // Loads a picture as the field texture, as a guardian room does with its
    // guardian picture; draws on it name "b00.png". None is loaded at start.
    void set_field_texture(int w, int h, const std::vector<uint8_t>& rgba);
    // Names the texture in the draw readers (for pictures the bench did not load).
    void name_texture(const GpuTexture* texture, const std::string& name) { texture_files[texture] = name; }
    // Parses the description into set id.
    AnimSet* anim_set(uint16_t id, const MddFileDesc& desc);
    // Set id made of count cells of w x h texels, laid out in rows of `columns`
    // from texel (x0, y0); one sequence of one key showing cell 0.
    AnimSet* anim_grid(uint16_t id, int count, int w, int h, int columns, int x0 = 0, int y0 = 0);
    // The two shared effect sheets as grids: 112 cells of 32 x 32, and six of
    // 64 x 64 from texel y 512.
    void effect_sheets();

    // ---- objects ----
    // task_create on the list after pushing the arguments.
    Task* create(int16_t list, TaskFn creator, const BenchArgs& args = {});
    // The same through the room object pool (slot_spawn): the object gets a slot
    // without a placement, the current view and field buffer.
    Task* spawn(int16_t list, TaskFn creator, const BenchArgs& args = {});
    // A placement of the current screen through the room's spawn gate; the object,
    // or null while the placement's conditions do not hold (the gate waits and
    // spawns it in a later frame: placed(i) finds it then).
    Task* place(const BenchPlacement& placement);
    // The i-th placement made by place(), and the object it spawned (null while none).
    Placement* placement(size_t i);
    Task* placed(size_t i);

    // ---- the player stand-in ----
    // A task on list 5 registered as player_task and player_ref (valid) at the room
    // position (base_x, base_y); it keeps its screen position in x, y, registers
    // player_boxes every frame and logs into strikes what struck it.
    Task* player(float base_x, float base_y);
    Task* player_stand_in() const { return stand_in; }
    void player_move(float base_x, float base_y);
    void player_face(bool right);
    // player_ref no longer valid (player_task stays).
    void player_forget();
    // An item count (the inventory buffer is the bench's).
    void own(int item, int16_t count = 1) { counts[item] = count; }

    // ---- frames ----
    void step(int n = 1);
    // Draws of the last frame stepped on the game target, in order.
    const std::vector<BenchDraw>& draws() const { return frame_draws; }
    // Where the ink (alpha above 0) of texel column `column` of the cell whose top
    // left is (cx, cy), ch texels high, of a `size`-texel square picture (RGBA rows)
    // begins, down the first quad the last frame drew of that cell from
    // `texture`: a screen y, or -1 when none was drawn or the column is clear.
    float ink_top(const std::string& texture, const std::vector<uint8_t>& picture, int size, int cx, int cy, int ch,
                  int column) const;
    // Reads the last presented frame (640 x 480) into a PNG file; GL executor only.
    bool save_frame_png(const std::string& path) const;
    // The last presented frame as RGBA rows; GL executor only.
    bool read_frame(std::vector<uint8_t>& rgba) const;

    // ---- sounds ----
    // Ids of the effect requests, in order, and the music tracks requested.
    std::vector<int> sound_ids() const;
    std::vector<int> music_tracks() const;

    // ---- random numbers ----
    void seed(uint32_t state);
    // Generator steps from state `before` to state `after` (each draw is one
    // step); -1 when after cannot be reached within a full period.
    static int rng_draws_between(uint32_t before, uint32_t after);
    // A start state whose first rng_below(n) gives `value`; -1 when none does.
    static int32_t rng_seed_giving(int n, int value);

    // ---- census ----
    static int live_tasks();
    static std::vector<Task*> made_by(TaskFn creator);
    // How many live tasks the creator made, without allocating (for benchmarks).
    static int count_made_by(TaskFn creator);
    // The one live task the creator made (a failure when there is not exactly one).
    static Task* only(TaskFn creator);
    // Steps until the task ends: the number of frames it lived on, the last one
    // ending it; -1 when it still lives after `limit`. each(n), when given, looks
    // at the task after every frame n that kept it.
    int frames_until_end(Task* t, int limit = 400);
    template <typename EachFn>
    int frames_until_end(Task* t, int limit, EachFn each)
    {
        const TaskRef held(t);
        for (int n = 1; n <= limit; n++) {
            step();
            if (!held.alive())
                return n;
            each(n);
        }
        return -1;
    }
    static int screen_slots_in_use();
    // Takes the screen list's free slots with objects that live on, all but
    // left_free of them: the next spawns get the inert record of a full pool.
    static void fill_screen_slots(int left_free = 0);
    static uint32_t heap_free_bytes(HeapArena* arena);

    // ---- internals, used by the stand-in's and the taps' callbacks ----
    static ObjectBench* current;
    void consume_commands();

private:
    struct Stored {
        Placement placement{};
        std::vector<PlacementFlagOp> conds, actions;
    };
    struct DeviceState {
        GpuTexture* texture = nullptr;
        GpuTexture* target = nullptr;
        uint32_t src_blend = GPU_BLEND_ONE, dst_blend = GPU_BLEND_ZERO;
        uint32_t colour_op = GPU_TOP_MODULATE;
    };

    bool running = false;
    bool on_gl = false;
    Task* stand_in = nullptr;
    std::deque<Stored> stored;
    AnimSet* sets = nullptr;
    std::map<const GpuTexture*, std::string> texture_files;
    DeviceState device;
    std::vector<BenchDraw> frame_draws;
};

struct ObjectBenchTest : ::testing::Test {
    ObjectBench bench;
    void SetUp() override { ASSERT_TRUE(bench.start()); }
    void TearDown() override { bench.stop(); }
};
