// The main weapon's attack objects: their rectangles per frame and facing, their
// damage with the equipment bonuses, their lengths, the second object of item 62,
// a whole swing striking a registry-built creature once per contact, and what
// strikes a creature's body (a swing, the probe, the raised probe's own box, a
// scripted blow) costing the player nothing.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/se.h"
#include "core/task.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/player.h"
#include "player/player_attack.h"
#include "player/player_item.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "support/scripted_weapon.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "render/texture.h"
#include "render/view.h"

namespace {

PlayerState& ps = player_state;

struct PlayerAttackTest : PlayerRoomTest {
    Task* player = nullptr;

    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        player = spawn(100, 200);
    }
    static Task* make(void (*creator)(Task*), int32_t kind, bool fast, int32_t id = 7)
    {
        task_push_int(fast ? 1 : 0);
        task_push_int(kind);
        task_push_int(id);
        Task* t = task_create(PLAYER_LIST, creator);
        EXPECT_NE(t, nullptr);
        return t;
    }
    void equip(std::initializer_list<int> items)
    {
        for (int item : items) {
            own(item);
            ASSERT_TRUE(inv_equip(item));
        }
    }
    // A fresh room with a floor from row 40 and the player standing on it,
    // facing right.
    void stand_on_floor()
    {
        TearDown();
        PlayerRoomTest::SetUp();
        room.draw(std::string(64, '#').c_str(), {}, 0, 40);
        player = spawn(100, 352);
        frame_step(2);
        ASSERT_EQ(player->state, PLAYER_GROUND);
        ps.facing = PLAYER_RIGHT;
    }
    // The boxes the object registers at a frame, relative to the player.
    std::vector<AttackRect> boxes_at(Task* t, int32_t frame, uint8_t facing)
    {
        hitbox_counts[HITBOX_PLAYER_ATTACK] = 0;
        ps.facing = facing;
        t->work[0] = frame;
        t->post_update_fn(t);
        std::vector<AttackRect> out;
        for (int i = 0; i < hitbox_counts[HITBOX_PLAYER_ATTACK]; i++) {
            const HitBox& b = hitbox_arrays[HITBOX_PLAYER_ATTACK][i];
            EXPECT_EQ(b.owner, t);
            EXPECT_EQ(b.attack_id, 7);
            out.push_back({b.x - player->x, b.y - player->y, b.width, b.height});
        }
        return out;
    }
};

void expect_rect(const AttackRect& got, const AttackRect& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

TEST_F(PlayerAttackTest, RectanglesFollowTheFrameAndTheFacing)
{
    struct Case {
        int32_t kind;
        bool fast;
        int32_t frames[2];  // first and last frame of the case
        uint8_t facing;
        AttackRect rect;
    };
    const Case cases[] = {
        {1, false, {0, 7}, 1, {-6, -12, 36, 16}},
        {1, false, {0, 7}, 0, {10, -12, 36, 16}},
        {1, false, {8, 14}, 1, {40, 22, 40, 12}},
        {1, false, {8, 14}, 0, {-40, 22, 40, 12}},
        {3, true, {4, 7}, 0, {-40, 22, 40, 12}},
        {4, true, {0, 0}, 1, {26, 30, 14, 22}},
        {4, false, {2, 4}, 0, {-16, 26, 20, 22}},
        {5, false, {0, 1}, 0, {-12, 32, 28, 14}},
        {8, true, {1, 7}, 1, {40, 24, 40, 10}},
        {6, false, {16, 17}, 1, {52, 22, 24, 20}},
        {6, true, {9, 18}, 0, {-36, 30, 24, 20}},
        {7, true, {0, 0}, 0, {6, 36, 24, 18}},  // placed by hand, not mirrored
        {7, true, {0, 0}, 1, {30, 36, 24, 18}},
        {7, false, {2, 3}, 0, {0, 38, 18, 22}},
        {7, false, {6, 34}, 1, {40, 24, 28, 14}},
    };
    for (const Case& k : cases) {
        Task* t = make(player_attack_create, k.kind, k.fast);
        ps.attack_kind = uint8_t(k.kind);
        for (int32_t f = k.frames[0]; f <= k.frames[1]; f++) {
            SCOPED_TRACE(::testing::Message() << "kind " << k.kind << (k.fast ? " fast" : "") << " frame " << f
                                              << " facing " << int(k.facing));
            const std::vector<AttackRect> got = boxes_at(t, f, k.facing);
            ASSERT_EQ(got.size(), 1u);
            expect_rect(got[0], k.rect);
            EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].attribute, 1 << (k.kind - 1));
        }
        task_kill(t);
    }
}

TEST_F(PlayerAttackTest, DamageTakesTheEquipmentBonus)
{
    struct Case {
        int32_t kind;
        std::initializer_list<int> items;
        int32_t damage, second;
    };
    const Case cases[] = {
        {1, {}, 2, 1},         {3, {}, 8, 4},          {3, {104, 99}, 10, 5}, {3, {97, 100}, 8, 4},
        {6, {97, 100}, 7, 3},  {4, {104, 99}, 3, 1},   {8, {97, 100}, 10, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << k.kind);
        if (&k != cases) {
            TearDown();
            SetUp();
        }
        equip(k.items);
        ps.attack_kind = uint8_t(k.kind);
        Task* a = make(player_attack_create, k.kind, false);
        Task* b = make(player_attack2_create, k.kind, false);
        b->work[0] = 20;  // a frame that registers a box for every kind
        a->post_update_fn(a);
        b->post_update_fn(b);
        ASSERT_GE(hitbox_counts[HITBOX_PLAYER_ATTACK], 2);
        EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].value, k.damage);
        EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][1].value, k.second);
    }
}

// The swing sounds play at the volume and pitch their kind gives, the pitch in
// cents as it stands: a kind-4 swing is at 1.625 times the sound's own rate.
TEST_F(PlayerAttackTest, SwingSoundsPlayAtTheirKindsVolumeAndPitch)
{
    start_sounds({1, 2, 59, 66, 67, 101});
    struct Case {
        int32_t kind;
        bool second;  // the sound of the swing's seventh frame
        int id;
        int volume;   // 0..127
        float ratio;
    };
    const Case cases[] = {
        {1, false, 1, 100, 1.0f},     {1, true, 2, 100, 1.0f},
        {2, false, 66, 100, 1.0f},    {2, true, 67, 127, 1.0f},
        {3, false, 66, 127, 1075.0f / 1200.0f}, {3, true, 67, 127, 1075.0f / 1200.0f},
        {4, false, 59, 127, 1.625f},  {5, false, 101, 100, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (c.second ? ", second sound" : ""));
        se_stop_all();
        Task* t = make(player_attack_create, c.kind, false);
        if (c.second) {
            se_stop_all();
            t->work[0] = 7;
            t->update_fn(t);
        }
        const int voice = sound_voice(c.id);
        ASSERT_GE(voice, 0);
        EXPECT_EQ(se_voice_get_volume(voice), c.volume);
        EXPECT_FLOAT_EQ(sound_ratio(c.id), c.ratio);
        task_kill(t);
        frame_step(1);
    }
}

TEST_F(PlayerAttackTest, AFullWeaponListTakesNoMoreBoxes)
{
    Task* other = task_create(20, [](Task*) {});
    for (int i = 0; i < 5; i++)
        hitbox_add(1, other, 0, 0, 1, 1, 1, HITBOX_PLAYER_ATTACK);
    ps.attack_kind = 1;
    Task* t = make(player_attack_create, 1, false);
    t->post_update_fn(t);
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][i].owner, other);
}

// The second object is drawn in front of the player from its first frame, even
// when a transition holds its update then.
TEST_F(PlayerAttackTest, TheSecondObjectInAReusedRecordTakesItsDepthAtOnce)
{
    task_stale_next_record(5000);
    task_pause_bits = TASK_PAUSE_TRANSITION;
    Task* t = make(player_attack2_create, 1, false);
    EXPECT_EQ(t->depth, object_depth_base + 6);
    task_pause_bits = 0;
}

TEST_F(PlayerAttackTest, TheAttackObjectLastsToItsClampAndEndsWithTheSwing)
{
    struct Case {
        int32_t kind;
        bool fast;
        int32_t clamp;
    };
    const Case cases[] = {{6, true, 18}, {6, false, 36}, {4, true, 2}, {7, false, 34}, {1, true, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << k.kind << (k.fast ? " fast" : ""));
        ps.attack_kind = uint8_t(k.kind);
        Task* t = make(player_attack_create, k.kind, k.fast);
        for (int f = 0; f <= k.clamp; f++) {
            ASSERT_TRUE(t->update_fn(t)) << f;
            ASSERT_TRUE(t->after_hit_fn(t));
        }
        EXPECT_EQ(t->work[0], k.clamp + 1);
        player->ints[22] = 1;
        EXPECT_TRUE(t->update_fn(t)) << "a held swing keeps its last frame";
        EXPECT_EQ(t->work[0], k.clamp);
        player->ints[22] = 0;
        t->work[0] = k.clamp + 1;
        EXPECT_FALSE(t->update_fn(t));
        task_kill(t);
    }
    ps.attack_kind = 1;
    Task* t = make(player_attack_create, 1, false);
    ps.attack_kind = 0;
    EXPECT_FALSE(t->after_hit_fn(t)) << "a cut swing ends its object";
}

TEST_F(PlayerAttackTest, TheSecondObjectPlacesItsHandRectanglesAndOutlivesTheSwing)
{
    ps.attack_kind = 2;
    Task* t = make(player_attack2_create, 2, false);
    EXPECT_EQ(t->ints[3], 7);
    // Normal frames 8 and 9 of the blades: three boxes each way.
    std::vector<AttackRect> got = boxes_at(t, 8, PLAYER_RIGHT);
    ASSERT_EQ(got.size(), 3u);
    expect_rect(got[0], {-6, -12, 36, 16});
    expect_rect(got[2], {38, 5, 38, 12});
    got = boxes_at(t, 9, PLAYER_LEFT);
    ASSERT_EQ(got.size(), 3u);
    expect_rect(got[0], {8, -12, 36, 16});
    expect_rect(got[2], {-36, 5, 38, 12});
    EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].attribute, 2);
    EXPECT_TRUE(boxes_at(t, 1, PLAYER_LEFT).empty());
    got = boxes_at(t, 30, PLAYER_RIGHT);
    ASSERT_EQ(got.size(), 1u);
    expect_rect(got[0], {58, 18, 20, 16});

    // Released when the swing ends: the facing it kept stays.
    t->work[0] = 0;
    ps.facing = PLAYER_RIGHT;
    t->post_update_fn(t);
    ps.attack_kind = 0;
    EXPECT_TRUE(t->after_hit_fn(t));
    EXPECT_EQ(t->work[1], 1);
    ps.facing = PLAYER_LEFT;
    hitbox_counts[HITBOX_PLAYER_ATTACK] = 0;
    t->work[0] = 14;
    t->post_update_fn(t);
    ASSERT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].x - player->x, 58.0f);

    for (t->work[0] = 0; t->work[0] <= 18; t->work[0]++)
        ASSERT_TRUE(t->update_fn(t)) << t->work[0];
    EXPECT_FALSE(t->update_fn(t)) << "normal blades end after frame 18";
}

// A creature made of the registry's own calls: a body box before the player each
// frame, and the damage it took counted in its after-hit.
struct Creature {
    static inline int hits = 0;
    static inline int32_t last_damage = 0;
    static void create(Task* t)
    {
        t->update_fn = [](Task*) { return true; };
        t->post_update_fn = [](Task* self) {
            hitbox_add(0, self, self->x, self->y, 20, 20, 0, HITBOX_CREATURE_BODY);
        };
        t->after_hit_fn = [](Task* self) {
            if (self->damage) {
                hits++;
                last_damage = self->damage;
            }
            return true;
        };
    }
};

TEST_F(PlayerAttackTest, ASwingStrikesACreatureOncePerContact)
{
    ASSERT_NO_FATAL_FAILURE(stand_on_floor());
    Creature::hits = 0;
    Task* c = task_create(20, Creature::create);
    // In reach of the second half of a blade's swing only: (40, 22, 40, 12) ahead.
    c->x = player->x + 50;
    c->y = player->y + 18;

    input_script_hold({ACTION_MAIN_WEAPON});
    ASSERT_EQ(ps.attack_kind, 1);
    for (int f = 0; f < 15 && ps.attack_kind; f++)
        input_script_hold({});
    EXPECT_EQ(Creature::hits, 1) << "one hit for the whole contact";
    EXPECT_EQ(Creature::last_damage, 2);
    input_script_hold({}, 4);
    EXPECT_EQ(tasks_made_by(player_attack_create), 0) << "the object ends with the swing";

    input_script_hold({ACTION_MAIN_WEAPON});
    input_script_hold({}, 20);
    EXPECT_EQ(Creature::hits, 2) << "a new swing is a new contact";
}

// A scripted blow of 2 over the creature, from the post-update of its first frame.
struct Blower {
    static inline const Task* target = nullptr;
    static void create(Task* t)
    {
        t->work[0] = 0;
        t->update_fn = obj_callback_true;
        t->post_update_fn = [](Task* self) {
            if (self->work[0]++ == 0)
                scripted_blow(2, target->x, target->y, 20, 20);
        };
    }
};

// Whatever strikes a creature's body tells its own box's owner so, through the
// owner's damage: a box held by the player would read as a hit and knock the
// player back. Item 19 raises the probe's thin box and the player's own 40 x 48
// box, which carries attack id 0 and so strikes no body.
TEST_F(PlayerAttackTest, AStrikeOnACreaturesBodyCostsThePlayerNothing)
{
    enum class Strike { Swing, Probe, Blow };
    const struct {
        const char* what;
        Strike strike;
        float dx, dy;  // the creature's body from the player
        int hits;
    } cases[] = {
        {"a swing of the blade", Strike::Swing, 50, 18, 1},
        {"the probe", Strike::Probe, 10, 10, 1},
        {"the raised probe's own box beside the probe's", Strike::Probe, 25, 10, 0},
        {"a scripted blow", Strike::Blow, 10, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(stand_on_floor());
        system_textures[0] = TextureRecord{nullptr, 1024, 512};
        const int32_t life = player->life;
        Creature::hits = 0;
        Task* creature = task_create(20, Creature::create);
        creature->x = player->x + c.dx;
        creature->y = player->y + c.dy;
        const float x = player->x, y = player->y;
        switch (c.strike) {
        case Strike::Swing: input_script_hold({ACTION_MAIN_WEAPON}); break;
        case Strike::Probe:
            own(19);
            equipment[EQUIP_SLOT_SUB_WEAPON] = 19;
            input_script_hold({ACTION_SUB_WEAPON});
            break;
        case Strike::Blow:
            Blower::target = creature;
            task_create(20, Blower::create);
            break;
        }
        for (int f = 0; f < 30; f++) {
            input_script_hold({});
            ASSERT_EQ(player->life, life) << "frame " << f;
            ASSERT_NE(player->state, PLAYER_KNOCKBACK) << "frame " << f;
        }
        EXPECT_EQ(Creature::hits, c.hits);
        EXPECT_EQ(player->x, x);
        EXPECT_EQ(player->y, y);
        if (c.strike == Strike::Probe)
            EXPECT_EQ(tasks_made_by(player_probe_create), 0) << "the probe came and went";
        system_textures[0] = TextureRecord{};
    }
}

// The stand-in weapon of the scripted blows: one task holds every blow of a
// frame and ends in the first frame that brings none; a full pool makes none, so
// nothing is registered, and the next blow asks again.
TEST_F(PlayerAttackTest, ScriptedBlowsShareOneWeaponThatEndsInTheFirstFrameWithoutABlow)
{
    const int32_t before = hitbox_counts[HITBOX_PLAYER_ATTACK];
    ASSERT_TRUE(scripted_blow(3, 10, 20, 30, 40));
    ASSERT_TRUE(scripted_blow(3, 50, 20, 30, 40));
    Task* weapon = scripted_weapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->list, player->list);
    ASSERT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], before + 2);
    const HitBox& a = hitbox_arrays[HITBOX_PLAYER_ATTACK][before];
    const HitBox& b = hitbox_arrays[HITBOX_PLAYER_ATTACK][before + 1];
    EXPECT_EQ(a.owner, weapon);
    EXPECT_EQ(b.owner, weapon);
    EXPECT_NE(a.attack_id, b.attack_id);
    EXPECT_EQ(a.attribute, SCRIPTED_MAIN_WEAPON);
    EXPECT_EQ(a.value, 3);
    frame_step();
    EXPECT_TRUE(weapon->active) << "held through the frame of its blows";
    frame_step();
    EXPECT_FALSE(weapon->active) << "gone in the first frame without one";

    std::vector<Task*> filler;
    for (Task* t; (t = task_create(40, [](Task* f) { f->update_fn = obj_callback_true; })) && !task_is_inert(t);)
        filler.push_back(t);
    EXPECT_EQ(scripted_weapon(), nullptr);
    EXPECT_FALSE(scripted_blow(3, 10, 20, 30, 40));
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 0) << "nothing held by the inert record";
    task_kill(filler.back());
    EXPECT_TRUE(scripted_blow(3, 10, 20, 30, 40));
    EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].owner, scripted_weapon());
    for (Task* t : filler)
        task_kill(t);
}

}  // namespace
