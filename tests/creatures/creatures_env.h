// The object bench set up for creatures: the effect sheets that hit sparks and
// defeat effects cut their cells from, the leucrocota's cells, a room depth of its
// own so depths show where they come from, a floor along the bottom of the first
// screen, the player stand-in out of the way, and helpers that strike, count and
// dirty the task records a creator is handed.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/leucrocota.h"
#include "effects/dust.h"
#include "effects/sparks.h"
#include "support/object_bench.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "player/progress.h"
#include "render/view.h"

constexpr int32_t TEST_DEPTH_BASE = 20;
constexpr int32_t TEST_FRONT_DEPTH = 57;
constexpr float FLOOR_Y = 440.0f;  // the floor's top in the first screen's rows

struct CreatureTest : ::testing::Test {
    ObjectBench bench;
    // Only cases that look at the draws need the recording device: it composes
    // every frame, which is most of a frame's cost.
    bool with_device = false;
    int room_rows = 96;  // collision rows of the room (10 px each)
    int32_t next_attack = 100;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.device = with_device, .room_rows = room_rows}));
        bench.effect_sheets();
        // Ten cells of 60 x 20 in a row, from texel (0, 40) of the creature sheet.
        bench.anim_grid(LEUCROCOTA_SET, 10, 60, 20, 10, 0, 40);
        object_depth_base = TEST_DEPTH_BASE;
        foreground_depth = TEST_FRONT_DEPTH;
        floor_only();
        ASSERT_NE(bench.player(40, 0), nullptr);
    }

    void TearDown() override { bench.stop(); }

    // The room emptied, with a floor of 4 cell rows under the first screen.
    void floor_only()
    {
        std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
        std::string rows(64, '#');
        bench.show_room(("\n" + rows + "\n" + rows + "\n" + rows + "\n" + rows + "\n").c_str(), {}, 0, 44);
    }

    // Cells [c0, c1) x [r0, r1) of the room set to the code (0x80 solid, 0 open).
    void fill(int c0, int r0, int c1, int r1, uint8_t code = 0x80)
    {
        for (int r = r0; r < r1; r++)
            for (int c = c0; c < c1; c++)
                bench.room->cells[size_t(r) * size_t(bench.room->columns) + size_t(c)] = code;
    }

    // Garbage in every free record's work and float slots and past the arguments
    // a creation copies: records are reused uncleared.
    static void dirty_free_records()
    {
        for (int i = 0; i < task_capacity; i++) {
            Task& t = task_pool[i];
            if (t.active)
                continue;
            std::memset(t.work, 0x5A, sizeof t.work);
            std::memset(t.floats, 0x5A, sizeof t.floats);
            std::memset(t.ints, 0x5A, sizeof t.ints);
            t.anim_seq = 0x5A5A;
            t.orient = 0x5A5A;
            t.layer = 0x5A5A;
        }
    }

    // A blow of the player's weapon over the room rectangle, in the next frame
    // (one strike: the box keeps its attack id until cleared).
    void weapon(float x, float y, float w, float h, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        const Task* p = bench.player_stand_in();
        bench.player_boxes.push_back(
            {HITBOX_PLAYER_ATTACK, x - p->base_x, y - p->base_y, w, h, damage, next_attack++, attribute});
    }
    void weapons_away() { bench.player_boxes.clear(); }

    // No player at all, as before the first one is made (player_ref null and not
    // valid), or the stand-in back as the player.
    void player_exists(bool yes)
    {
        player_ref = yes ? bench.player_stand_in() : nullptr;
        player_ref_valid = yes ? 1 : 0;
    }

    // The boxes of the category the owner registered, and its nth one (null: none).
    static int boxes_of(int category, const Task* owner)
    {
        int n = 0;
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += hitbox_arrays[category][i].owner == owner;
        return n;
    }
    static const HitBox* box_of(int category, const Task* owner, int nth = 0)
    {
        for (int i = 0; i < hitbox_counts[category]; i++)
            if (hitbox_arrays[category][i].owner == owner && nth-- == 0)
                return &hitbox_arrays[category][i];
        return nullptr;
    }
    // Every list emptied, then the task's post-update alone (when it has one).
    static void post(Task* t)
    {
        for (int32_t& n : hitbox_counts)
            n = 0;
        if (t->post_update_fn)
            t->post_update_fn(t);
    }
    static Task* only(TaskFn creator) { return ObjectBench::only(creator); }
    // The boxes of one category the owner's post-update registers now.
    static std::vector<HitBox> boxes(Task* owner, int category)
    {
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        owner->post_update_fn(owner);
        std::vector<HitBox> out(hitbox_arrays[category], hitbox_arrays[category] + hitbox_counts[category]);
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        return out;
    }
    static size_t count(TaskFn creator) { return size_t(ObjectBench::count_made_by(creator)); }
    static uint8_t flag(uint16_t n) { return flag_op(0, FLAG_OP_READ, n); }
    // How many sounds of the id played at the pitch.
    int sounds_at(int id, float pitch) const
    {
        int n = 0;
        for (const BenchSound& s : bench.sounds)
            n += s.id == id && s.pitch == pitch;
        return n;
    }
    static void time_stop(bool on)
    {
        if (on)
            flag_words[0] |= FW0_TIME_STOPPED;
        else
            flag_words[0] &= ~FW0_TIME_STOPPED;
        task_pause_bits = on ? uint32_t(TASK_PAUSE_TIME_STOP) : 0u;
    }
    // The red, green, blue and alpha of the first corner.
    static const uint8_t* colour(const Task* t) { return t->sprite.corner_colours[0]; }

    int frames_until_end(Task* t, int limit = 400) { return bench.frames_until_end(t, limit); }
    // Steps until the state is reached; the updates it took (-1 after the limit).
    int until_state(Task* t, int32_t state, int limit = 600)
    {
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (t->state == state)
                return n;
        }
        return -1;
    }
    // The kinds of the dust bursts alive, oldest first; they are then removed.
    static std::vector<int> take_dust()
    {
        std::vector<int> kinds;
        for (Task* d : ObjectBench::made_by(fx_dust_burst_create)) {
            kinds.push_back(d->ints[0]);
            task_kill(d);
        }
        return kinds;
    }

    // The boxes of the category the creature's post-update registers now, of that
    // owner (any owner when null); the box lists are left empty.
    static size_t boxes(int category, Task* t, const Task* owner = nullptr)
    {
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        if (t->post_update_fn)
            t->post_update_fn(t);
        size_t n = 0;
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += !owner || hitbox_arrays[category][i].owner == owner;
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        return n;
    }

    // Updates spent in the current cell (at most `limit`).
    int frames_in_cell(Task* t, int limit = 200)
    {
        const uint16_t cell = t->anim_seq;
        int n = 0;
        while (t->anim_seq == cell && n < limit) {
            bench.step();
            n++;
        }
        return n;
    }

    // The last frame's draws from the creature sheet, in order (the recording device only).
    std::vector<const BenchDraw*> sheet_draws() const
    {
        std::vector<const BenchDraw*> found;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                found.push_back(&d);
        return found;
    }

    // The boxes of the category that the task's post-update registers now (the
    // lists are emptied before and after, as each frame's hit pass leaves them).
    static std::vector<HitBox> post_boxes(Task* t, int category)
    {
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        if (t->post_update_fn)
            t->post_update_fn(t);
        std::vector<HitBox> found;
        for (int i = 0; i < hitbox_counts[category]; i++)
            if (hitbox_arrays[category][i].owner == t)
                found.push_back(hitbox_arrays[category][i]);
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        return found;
    }

    // How often the sound was asked for, and the pitch of its first request (-1: none).
    int sound_count(int id) const
    {
        const auto ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), id));
    }
    float sound_pitch(int id) const
    {
        for (const BenchSound& s : bench.sounds)
            if (s.id == id)
                return s.pitch;
        return -1.0f;
    }

    // A case of a walker meeting an obstacle: a solid block of cells [c0, c1) x
    // [r0, r1) laid on the floor-only room, and where the walker starts.
    struct Obstacle {
        const char* name;
        int c0, r0, c1, r1;
        float x, y;
        int32_t facing;
    };
    void lay(const Obstacle& o)
    {
        floor_only();
        fill(o.c0, o.r0, o.c1, o.r1);
    }
};
