// Each roster room of the demo world (and each look's room) played a while
// under blows, every texel rectangle its draws read from the roster fields' area
// pictures gathered from the recorded frames: each must lie in the claims of
// the room's own writer (or of the demo tiles and the field pieces every field
// shares), so that no creature shows
// texels another room paints. The start screen's draws from field 1's creature
// picture likewise lie in the claims of its own objects. The writers' claims
// never overlap: make-demo-data refuses that (tests/world/demo_claims_test.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "data/datafile.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "player/game_start.h"
#include "render/texture.h"
#include "roster_data.h"
#include "support/demo/rosters.h"
#include "support/demo/shared_sets.h"
#include "support/demo/world.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scroll.h"
#include "world/world.h"

namespace {

constexpr int STAND_FRAMES = 60, STRIKE_FRAMES = 180, STRIKE_EVERY = 6;
constexpr int32_t RUN_LIFE = 20 * 32;
constexpr float START_X = 320.0f, START_Y = 380.0f;
constexpr const char* DEMO_TILES = "the demo tiles";

struct PictureRun {
    const char* name;
    uint8_t field, room;
    // Another writer whose creature the room holds too, its pictures claimed
    // where that creature's own room is written.
    const char* also = nullptr;
};

std::vector<PictureRun> picture_runs()
{
    std::vector<PictureRun> runs;
    for (int i = 0; i < demo_roster_count; i++) {
        const DemoRosterEntry& e = demo_roster_list[i];
        // The chi-you of the tower is the arena's, in the arena writer's cells.
        const bool tower = std::string(e.name) == "demo_room_chi_you_row";
        runs.push_back({e.name, e.field, e.room, tower ? "demo_room_chi_you" : nullptr});
    }
    // The looks' rooms hold creatures of several writers: any one of them.
    runs.push_back({"second_look", DEMO_SECOND_LOOK_FIELD, 0});
    runs.push_back({"other_look", DEMO_OTHER_LOOK_FIELD, 0});
    return runs;
}

// Whole-screen blows every few frames, so creatures are hurt and fall.
bool striking = false;
void striker_post_update(Task* t)
{
    if (striking && player_task && ++t->work[0] % STRIKE_EVERY == 0)
        hitbox_register(HITBOX_PLAYER_ATTACK, 4, 0.0f, 0.0f, 640.0f, 480.0f, t, hitbox_next_id(), 1, 0);
}
void striker_create(Task* t)
{
    t->work[0] = 0;
    t->update_fn = [](Task*) { return true; };
    t->post_update_fn = striker_post_update;
}

// A rectangle of a picture read by a draw.
using Read = std::tuple<std::string, int, int, int, int>;  // picture, x, y, w, h

// A game on the demo world whose draws from the area pictures are gathered.
struct PictureReads : ::testing::Test {
    static void SetUpTestSuite() { roster_data(); }
    TempDataDir data;
    std::set<Read> reads;

    void SetUp() override
    {
        const RosterData& d = roster_data();
        for (const auto* pictures : {&d.pictures, &d.animations, &d.crossroads})
            for (const auto& [name, bytes] : *pictures)
                data.write(name, bytes.data(), bytes.size());
        ASSERT_TRUE(demo_game_load(data));
        ASSERT_TRUE(gl_device_make_ready(640, 480, false));
        input_script_start();
        clock_use_fake(true);
        striking = false;
    }
    void TearDown() override
    {
        striking = false;
        clock_use_fake(false);
        datafile_reset();
        runtime_teardown();
    }
    // The area picture a texture is, by the field buffer holding it.
    static const TextureRecord* area_picture(const GpuTexture* bound, std::string& name)
    {
        const WorldMap* world = world_active();
        for (const FieldBuffer& b : field_buffers) {
            if (!bound || !world || b.field >= world->field_count)
                continue;
            char first[ROOM_AREA_PICTURE_NAME_MAX], second[ROOM_AREA_PICTURE_NAME_MAX];
            room_area_picture_names(room_picture_index(world->fields[b.field].graphics), first, second);
            if (bound == b.first_picture.d3d_texture) {
                name = first;
                return &b.first_picture;
            }
            if (bound == b.second_picture.d3d_texture) {
                name = second;
                return &b.second_picture;
            }
        }
        return nullptr;
    }
    // The texels each triangle drawn from an area picture reads, to the nearest
    // texel edge (a quad's corners lie on them, less the 0.4 a cell is inset).
    void gather()
    {
        const std::vector<GpuRecordedCommand> commands = gpu_recorded_commands();
        gpu_recording_clear();
        GpuTexture* bound = nullptr;
        for (const GpuRecordedCommand& c : commands) {
            if (c.op == GpuOp::set_texture && c.a == 0)
                bound = c.texture;
            if (c.op != GpuOp::draw_primitive && c.op != GpuOp::draw_indexed_primitive)
                continue;
            std::string name;
            const TextureRecord* picture = area_picture(bound, name);
            if (!picture)
                continue;
            std::vector<uint32_t> index = c.indices;
            if (index.empty())
                for (uint32_t i = 0; i < c.vertices.size(); i++)
                    index.push_back(i);
            std::vector<std::array<uint32_t, 3>> triangles;
            if (c.op == GpuOp::draw_indexed_primitive || c.a == GPU_PT_TRIANGLELIST)
                for (size_t i = 0; i + 2 < index.size(); i += 3)
                    triangles.push_back({index[i], index[i + 1], index[i + 2]});
            else if (c.a == GPU_PT_TRIANGLESTRIP)
                for (size_t i = 0; i + 2 < index.size(); i++)
                    triangles.push_back({index[i], index[i + 1], index[i + 2]});
            else if (c.a == GPU_PT_TRIANGLEFAN)
                for (size_t i = 1; i + 1 < index.size(); i++)
                    triangles.push_back({index[0], index[i], index[i + 1]});
            for (const auto& t : triangles) {
                float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
                for (uint32_t k : t) {
                    if (k >= c.vertices.size())
                        continue;
                    u0 = std::min(u0, c.vertices[k].u), u1 = std::max(u1, c.vertices[k].u);
                    v0 = std::min(v0, c.vertices[k].v), v1 = std::max(v1, c.vertices[k].v);
                }
                const float w = float(picture->tex_width), h = float(picture->tex_height);
                const int x0 = int(std::lround(u0 * w)), y0 = int(std::lround(v0 * h));
                const int x1 = int(std::lround(u1 * w)), y1 = int(std::lround(v1 * h));
                if (x1 > x0 && y1 > y0)
                    reads.insert({name, x0, y0, x1 - x0, y1 - y0});
            }
        }
    }
    void step(int n)
    {
        for (int i = 0; i < n; i++) {
            if (striking)
                player_state.invuln = 2;  // the run looks at the creatures, not the player
            clock_fake_advance(16);
            frame_step();
            if (player_task && player_task->life > 0)
                player_task->life = RUN_LIFE;
            gather();
        }
    }
    // Each rectangle read from the pictures lies whole in one claim, of an owner
    // the place allows.
    template <typename Allowed>
    void expect_reads_owned(const std::set<std::string>& pictures, Allowed allowed) const
    {
        const DemoClaims& claims = roster_data().claims;
        int checked = 0;
        for (const auto& [picture, x, y, w, h] : reads) {
            if (!pictures.empty() && !pictures.count(picture))
                continue;
            checked++;
            size_t hint = 0;
            std::string first;
            bool one = true;
            for (int j = y; j < y + h && one; j++)
                for (int i = x; i < x + w && one; i++) {
                    const std::string* o = claims.owner_at(picture, i, j, &hint);
                    const std::string owner = o ? *o : "nobody";
                    if (first.empty())
                        first = owner;
                    one = owner == first;
                }
            EXPECT_TRUE(one && allowed(first)) << picture << " (" << x << ", " << y << ") " << w << " x " << h
                                               << " is " << (one ? first : "more than one writer's");
        }
        EXPECT_GT(checked, 0) << "no draw read the pictures";
    }
};

struct PictureClaimsTest : PictureReads, ::testing::WithParamInterface<PictureRun> {
    bool allowed(const std::string& owner) const
    {
        const PictureRun& run = GetParam();
        if (owner == DEMO_TILES || owner == DEMO_FIELD_PIECES_OWNER || owner == run.name || (run.also && owner == run.also))
            return true;
        if (run.field != DEMO_SECOND_LOOK_FIELD && run.field != DEMO_OTHER_LOOK_FIELD)
            return false;
        for (int i = 0; i < demo_roster_count; i++)
            if (owner == demo_roster_list[i].name)
                return true;
        return false;
    }
};

TEST_P(PictureClaimsTest, EveryTexelADrawReadsIsTheRoomsOwn)
{
    const PictureRun& run = GetParam();
    world_start_at(0, RUN_LIFE, run.field, run.room, 0, START_X, START_Y, 20);
    ASSERT_TRUE(play_controls_create());
    ASSERT_NE(task_create(20, striker_create), nullptr);
    rng_state = 1;
    const RoomMap* room = room_map(run.field, run.room);
    ASSERT_NE(room, nullptr);
    for (uint8_t s = 0; s < room->screen_count; s++) {
        if (s > 0)
            warp_to(run.field, run.room, s, START_X, START_Y);
        striking = false;
        step(STAND_FRAMES);
        striking = true;
        step(STRIKE_FRAMES);
    }
    ASSERT_FALSE(reads.empty());
    // The roster fields' own pictures: the crossroads' are field 1's.
    std::set<std::string> pictures;
    for (const auto& [name, bytes] : roster_data().pictures)
        pictures.insert(name);
    expect_reads_owned(pictures, [&](const std::string& owner) { return allowed(owner); });
}

INSTANTIATE_TEST_SUITE_P(Rooms, PictureClaimsTest, ::testing::ValuesIn(picture_runs()),
                         [](const ::testing::TestParamInfo<PictureRun>& info) { return std::string(info.param.name); });

// The start screen, where a new game begins, while its panel rises: what its
// objects draw from field 1's creature picture is theirs (the panel's
// picture, the two walkers' cells on the ledge), never another's cells.
TEST_F(PictureReads, TheStartScreenDrawsOnlyItsOwnObjectsCells)
{
    world_start_at(0, RUN_LIFE, 1, 2, 1, START_X, START_Y, 20);
    ASSERT_TRUE(play_controls_create());
    step(STAND_FRAMES + STRIKE_FRAMES);
    expect_reads_owned({"eveg01.png"}, [](const std::string& owner) {
        return owner == DEMO_START_PANEL_OWNER || owner == DEMO_SHEET_WALKER_OWNER || owner == DEMO_LEUCROCOTA_OWNER;
    });
}

}  // namespace
