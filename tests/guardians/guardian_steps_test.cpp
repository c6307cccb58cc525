// The steps every guardian shares, driven by a small guardian made for the test:
// it fights until its life runs out, then locks the player, slows the game,
// raises a defeat mark with its sparks, tells its two children to end and waits
// for them and the mark, plays its victory and fades out through the common
// destroy. Each case gives it another victory and another fate for its children.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/banner.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "guardians/bossroom.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian_steps.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "render/anim.h"
#include "support/object_bench.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

// ---- the test's guardian ----

enum : int {
    // Each task the guardian keeps takes two slots, its pointer in ptrs and its serial in work,
    // which ref() joins again. The second child uses the next slot of each, so PTR_MARK and
    // WORK_MARK_SERIAL must stay clear of those. The guardian's states run from 0 to 4 and never
    // go back; CHILD_END belongs to a child's own state.
    CHILDREN = 2,
    SPARKS = 6,
    PTR_MODEL = 0,
    PTR_CHILD = 2,   // and 3
    PTR_MARK = 4,
    PTR_ACTION = 5,
    WORK_FRAMES = 0,
    WORK_SIGNALS = 5,
    WORK_CHILD_SERIAL = 7,  // and 8
    WORK_MARK_SERIAL = 9,
    WORK_ACTION_SERIAL = 10,
    FIGHTING = 0,
    FALLEN = 1,
    WAITING = 2,
    VICTORY = 3,
    FADE = 4,
    CHILD_END = 1,
};

// Global because the update callback takes nothing but the task. It must be set before the
// guardian leaves WAITING and stay the same until the wait in VICTORY is over.
GuardianVictory test_victory;

// A child ends when told to, and reports it to its parent as it goes.
bool child_update(Task* c)
{
    if (c->state != CHILD_END)
        return true;
    // The parent is looked up by pointer and serial, so a child that outlives it writes nothing
    // into whatever task has its slot by then.
    if (Task* parent = TaskRef(c->ptrs[0], c->work[0]).get())
        parent->work[WORK_SIGNALS]++;
    return false;
}

// The parent arrives in ptrs[0], pushed by the guardian before the spawn. A child made without one
// stores serial 0.
void child_create(Task* c)
{
    const Task* parent = static_cast<const Task*>(c->ptrs[0]);
    c->work[0] = parent ? int32_t(parent->serial) : 0;
    c->state = 0;
    c->update_fn = child_update;
    c->destroy_fn = obj_destroy_release_slot;
}

// The result must be asked with get() at each use: it gives null once the task has ended or when
// it was never made.
TaskRef ref(const Task* g, int ptr, int work)
{
    return TaskRef(g->ptrs[ptr], g->work[work]);
}

bool test_guardian_update(Task* g);

// What the model slot held once the common destroy had run.
void* model_after_release = nullptr;

// The slot is copied within the destroy callback, while the task still belongs to this guardian.
// The mask has one bit per pointer slot to free, here bit 0 for the model.
void test_guardian_release(Task* g)
{
    guardian_release(g, 1u << PTR_MODEL);
    model_after_release = g->ptrs[PTR_MODEL];
}

void test_guardian_create(Task* g)
{
    guardian_start_free();
    g->life = 1;
    g->state = FIGHTING;
    // The signal and frame counters live in these words and must start at 0, or the waits would
    // end early.
    for (int32_t& w : g->work)
        w = 0;
    g->ptrs[PTR_MODEL] = anim_create(FX_EFFECT_SET);
    for (int i = 0; i < CHILDREN; i++) {
        // Hands the guardian to the next spawn, which finds it in its ptrs[0]; hence one push
        // before each child.
        task_push_ptr(g);
        // When the pool is full the spawn still returns a task whose serial can be read, the inert
        // one, and ref() later finds nothing alive there.
        Task* c = slot_spawn(16, child_create);
        g->ptrs[PTR_CHILD + i] = c;
        g->work[WORK_CHILD_SERIAL + i] = int32_t(c->serial);
    }
    g->update_fn = test_guardian_update;
    g->destroy_fn = test_guardian_release;
}

bool test_guardian_update(Task* g)
{
    switch (g->state) {
    case FIGHTING:
        // The lock comes in the frame that sees the life run out and the slowing in the next, so
        // the test can check the two apart.
        if (g->life < 1) {
            guardian_defeat_lock();
            g->state = FALLEN;
        }
        break;
    case FALLEN: {
        guardian_defeat_slow();
        Task* mark = fx_spawn_defeat_mark(320.0f, 200.0f, 50);
        g->ptrs[PTR_MARK] = mark;
        g->work[WORK_MARK_SERIAL] = int32_t(mark->serial);
        // Six sparks start at x 100, 160 and so on up to 400, all aimed at the one mark.
        for (int i = 0; i < SPARKS; i++)
            fx_spawn_converging_spark(ref(g, PTR_MARK, WORK_MARK_SERIAL).get(), 100.0f + 60.0f * float(i), 300.0f);
        // Only children still alive are told to end. One that has gone already sends no signal,
        // and the wait has to cope with that.
        for (int i = 0; i < CHILDREN; i++)
            if (Task* c = ref(g, PTR_CHILD + i, WORK_CHILD_SERIAL + i).get())
                c->state = CHILD_END;
        g->state = WAITING;
        break;
    }
    case WAITING: {
        const TaskRef children[CHILDREN] = {ref(g, PTR_CHILD, WORK_CHILD_SERIAL),
                                            ref(g, PTR_CHILD + 1, WORK_CHILD_SERIAL + 1)};
        // Both must hold in the same frame; otherwise the guardian stays in WAITING and asks again
        // in the next, with the signals so far kept in its work word.
        if (!guardian_children_done(g->work[WORK_SIGNALS], CHILDREN, children, CHILDREN) ||
            !guardian_mark_idle(ref(g, PTR_MARK, WORK_MARK_SERIAL)))
            break;
        // Runs once, as the state moves on in the same frame. The action may be the inert task
        // when the pool is full, so its serial is kept for the check at the end.
        Task* action = guardian_victory_start(ref(g, PTR_MARK, WORK_MARK_SERIAL), test_victory);
        g->ptrs[PTR_ACTION] = action;
        g->work[WORK_ACTION_SERIAL] = int32_t(action->serial);
        g->state = VICTORY;
        break;
    }
    case VICTORY:
        // The wait counts in the guardian's own work word, which nothing else touches after create
        // zeroed it.
        if (guardian_victory_wait(g->work[WORK_FRAMES], test_victory))
            g->state = FADE;
        break;
    case FADE:
        // Asked every frame until the fade is over. Returning false then ends the guardian, and
        // its destroy callback does the release.
        if (guardian_victory_end(ref(g, PTR_ACTION, WORK_ACTION_SERIAL)))
            return false;
        break;
    default:
        break;
    }
    return true;
}

// ---- the cases ----

enum Children { made, never_made, gone, sparks_unmade };

// One run of the whole defeat: the victory to play, and what becomes of the tasks the guardian
// waits for. In sparks_unmade the children are made as usual.
struct StepsCase {
    const char* name;
    GuardianVictory victory;
    Children children;
};

struct GuardianStepsTest : ::testing::Test {
    ObjectBench bench;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.device = false}));
        // Must exist before a guardian is made, as its create asks for a model from this set.
        bench.anim_grid(FX_EFFECT_SET, 112, 32, 32, 32);
        ASSERT_NE(bench.player(300, 400), nullptr);
        bench.player_stand_in()->life = 5;
        std::fill(std::begin(bossroom_exit_table), std::end(bossroom_exit_table), -1);
    }
    void TearDown() override { bench.stop(); }

    // The kind is checked along with the id because music requests are recorded in the same list.
    static bool heard(const std::vector<BenchSound>& sounds, int id)
    {
        return std::any_of(sounds.begin(), sounds.end(),
                           [&](const BenchSound& s) { return s.kind == BenchSound::effect && s.id == id; });
    }
};

TEST_F(GuardianStepsTest, DefeatWaitVictoryAndReleaseRunAsEachGuardianAsksAndNeverHang)
{
    const StepsCase cases[] = {
        {"common", guardian_victory(4, 0, 1), made},
        {"slower, another action and music mode", {6, 2, 9, 4, 1, 480}, made},
        {"timed run without a banner", {4, -1, 9, 1, 0, 450}, made},
        {"children and mark the pool could not make", guardian_victory(4, 1, 0), never_made},
        {"children gone without a word", guardian_victory(7, 3, 0), gone},
        {"a mark whose sparks the pool could not make", guardian_victory(4, 0, 1), sparks_unmade},
    };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the bench is stopped before it is started
        // again. Each case thus gets empty pools, even after one that filled them.
        bench.stop();
        SetUp();
        test_victory = c.victory;
        // Filled before the guardian is created, so its children, its mark and the victory's
        // action all go without a slot.
        if (c.children == never_made)
            ObjectBench::fill_screen_slots();
        // What the gate's strike leaves set.
        flag_words[2] |= ACTION_FW2_SCENE;
        flag_words[1] |= ACTION_FW1_NO_MENU;
        // A mask of 0 locks all input and -1 frees it. Starting locked proves that the guardian's
        // create lets go.
        input_lock_mask = 0;
        Task* g = bench.create(15, test_guardian_create);
        ASSERT_NE(g->ptrs[PTR_MODEL], nullptr);
        // Set to the live model first, so that the null found at the end comes from this case's
        // release and not from the one before.
        model_after_release = g->ptrs[PTR_MODEL];
        bossroom_guardian = g;
        bossroom_guardian_serial = g->serial;
        EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
        EXPECT_EQ(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
        EXPECT_EQ(input_lock_mask, -1);
        EXPECT_EQ(ObjectBench::count_made_by(child_create), c.children == never_made ? 0 : CHILDREN);
        // Ended from outside, the children never reach the line that signals. The count stays 0
        // and the wait can only end because they are gone.
        if (c.children == gone)
            for (int i = 0; i < CHILDREN; i++)
                task_kill_with_destroy(static_cast<Task*>(g->ptrs[PTR_CHILD + i]));
        bench.step();
        // Done after the children have their slots and before the defeat asks for its mark.
        if (c.children == sparks_unmade)
            ObjectBench::fill_screen_slots(1);  // the mark takes the last slot

        g->life = 0;
        bench.step();
        EXPECT_EQ(g->state, FALLEN);
        EXPECT_EQ(game_slow_motion_count, 50);
        EXPECT_EQ(input_lock_mask, 0);
        EXPECT_NE(flag_words[2] & ACTION_FW2_SCENE, 0u);
        EXPECT_NE(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
        EXPECT_NE(flag_words[3] & ACTION_FW3_NO_BODY_BOX, 0u);
        // The second step runs FALLEN, where the slowing, the mark and the sparks are made.
        bench.step();
        EXPECT_EQ(game_slow_motion_count, 1);
        if (c.children == sparks_unmade) {
            EXPECT_NE(ref(g, PTR_MARK, WORK_MARK_SERIAL).get(), nullptr);
            EXPECT_EQ(ObjectBench::count_made_by(fx_converging_spark_create), 0);
        }

        // The children's signals and the mark, which ends the slow motion when
        // its sparks have arrived (or were never made) and rises away.
        for (int f = 0; f < 1000 && g->state == WAITING; f++)
            bench.step();
        // The loop above gives up after 1000 frames, so a wait that hangs fails here instead of
        // blocking the test run.
        ASSERT_EQ(g->state, VICTORY);
        EXPECT_EQ(game_slow_motion_count, 0);
        Task* action = ref(g, PTR_ACTION, WORK_ACTION_SERIAL).get();
        // With no slot for the action the victory still begins; it only has no hold on the player.
        EXPECT_EQ(action != nullptr, c.children != never_made);
        if (action)
            EXPECT_EQ(action->ints[0], c.victory.action_mode);
        // The loop stopped in the very frame the victory began, so its music is the last sound
        // recorded.
        const BenchSound& music = bench.sounds.back();
        ASSERT_EQ(music.kind, BenchSound::music);
        EXPECT_EQ(music.id, 9);
        EXPECT_EQ(music.mode, c.victory.music_mode);
        EXPECT_EQ(music.fade, c.victory.music_fade);
        EXPECT_EQ(ObjectBench::count_made_by(fx_guardian_banner_create), c.victory.banner >= 0 ? 1 : 0);
        if (c.victory.banner >= 0)
            EXPECT_EQ(bossroom_banner->ints[1], c.victory.banner);

        int wait = 0;
        while (g->state == VICTORY && wait < 1000) {
            bench.step();
            wait++;
        }
        // With a wait of 450 frames the state changes on step 451, as the count has to go past the
        // wait and not just reach it.
        EXPECT_EQ(wait, c.victory.wait_frames + 1) << "the fade starts past the wait";
        EXPECT_EQ(ObjectBench::count_made_by(fx_guardian_banner_create), 0);
        // Emptied here so that the healing sound looked for below can only come from the fade and
        // the release.
        bench.sounds.clear();
        // The action may end during the fade and its slot be taken again. The saved serial tells
        // whether the pointer still means the same task.
        const uint32_t action_serial = action ? action->serial : 0;
        EXPECT_GT(bench.frames_until_end(g, 200), 40) << "the fade reaches full strength first";
        if (action && action->serial == action_serial)
            EXPECT_EQ(action->state, 3) << "the player is let go";
        // The common destroy: the model freed, the won exit, play free again.
        EXPECT_EQ(model_after_release, nullptr);
        EXPECT_TRUE(heard(bench.sounds, 82)) << "the won exit heals";
        EXPECT_EQ(bossroom_guardian, nullptr);
        EXPECT_EQ(input_lock_mask, -1);
        EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
        EXPECT_EQ(flag_words[3] & FW3_NO_DUST, 0u);
        // The defeat's lock on the menu and the player's body outlives the fight
        // only while the victory's action still holds the player.
        if (!action || action->serial != action_serial || !action->active) {
            EXPECT_EQ(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
            EXPECT_EQ(flag_words[3] & ACTION_FW3_NO_BODY_BOX, 0u);
        }
    }
}

// A child that was never made does not hold up the wait: with one made, its single signal is
// enough although two are needed. With both alive, one signal of two keeps waiting.
TEST_F(GuardianStepsTest, ChildrenAreDoneWhenTheyHaveSignalledOrCannotSignalAnyMore)
{
    Task* a = bench.create(16, child_create);
    Task* b = bench.create(16, child_create);
    // Taken while both live, so these references go dead with the kills further down and need no
    // change.
    const TaskRef both[2] = {TaskRef(a), TaskRef(b)};
    const TaskRef one_made[2] = {TaskRef(a), TaskRef(task_inert())};
    // The inert task stands for a spawn the pool refused.
    const TaskRef none_made[2] = {TaskRef(task_inert()), TaskRef(task_inert())};
    const struct {
        const char* name;
        const TaskRef* children;
        int32_t signals, needed;
        bool done;
    } cases[] = {
        {"both live, one signal", both, 1, 2, false},
        {"both signalled", both, 2, 2, true},
        {"one signal of one needed", both, 1, 1, true},
        {"one made and signalled", one_made, 1, 2, true},
        {"one made, silent", one_made, 0, 2, false},
        {"none made", none_made, 0, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guardian_children_done(c.signals, c.needed, c.children, 2), c.done) << c.name;

    // Gone without a signal: the wait holds while the other lives.
    task_kill(a);
    EXPECT_FALSE(guardian_children_done(0, 2, both, 2));
    task_kill(b);
    EXPECT_TRUE(guardian_children_done(0, 2, both, 2));
}

TEST_F(GuardianStepsTest, TheReleasesOtherGuardiansInstallFreeOnlyTheirOwnModelThenLetPlayGo)
{
    const struct {
        const char* name;
        void (*release)(Task*);
        bool frees_model;
    } cases[] = {
        {"guardian 3's room release", guardian_room_release, false},
        {"guardian 7's release", guardian7_release, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* g = bench.create(15, [](Task* t) { t->update_fn = [](Task*) { return true; }; });
        AnimInstance* model = anim_create(FX_EFFECT_SET);
        ASSERT_NE(model, nullptr);
        g->ptrs[0] = model;
        // A life of 0 makes this a won fight, which the healing sound below depends on.
        g->life = 0;
        bossroom_guardian = g;
        bossroom_guardian_serial = g->serial;
        // The flags and the lock are set as a fight would leave them, so the release has something
        // to undo.
        flag_words[2] |= ACTION_FW2_SCENE;
        flag_words[3] |= FW3_NO_DUST;
        input_lock_mask = 0;
        g->destroy_fn = c.release;
        bench.sounds.clear();
        task_kill_with_destroy(g);
        EXPECT_EQ(g->ptrs[0], c.frees_model ? nullptr : model);
        // The room release leaves the model to its owner, so the test frees it here. After
        // guardian 7's release a second free would hit memory already given back.
        if (!c.frees_model)
            anim_free(model);
        EXPECT_TRUE(heard(bench.sounds, 82)) << "a beaten guardian's exit heals";
        EXPECT_EQ(bossroom_guardian, nullptr);
        EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
        EXPECT_EQ(flag_words[3] & FW3_NO_DUST, 0u);
        EXPECT_EQ(input_lock_mask, -1);
    }
}

}  // namespace
