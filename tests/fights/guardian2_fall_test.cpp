// Guardian 2 felled in its chase on the demo world, as the screen shows it: from
// the blow that fells the beast to its name banner, the six sparks that leave it
// spiral into the screen's middle and the mark they make there shows, grows and
// rises off the top, so a player sees the win well before the banner comes. The
// case prints the frames each took.
#include <cstdio>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/sparks.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardians.h"
#include "render/anim_file.h"
#include "support/demo/guardian2.h"
#include "support/drawn_frame.h"
#include "support/frame_stepper.h"
#include "support/guardian2_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "world/bossroom_state.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;
// The whole fight with its scripted blows ends well within this.
constexpr int LIMIT = 6000;
// Frames the mark shows before the banner, at the least: it holds whole for 31
// before it rises away.
constexpr int MARK_SHOWN = 30;
// Out of the beast's landing nothing reaches the player.
constexpr int32_t LIFE = 20 * 32;

struct Guardian2FallTest
    : GuardianSetsFightTest<GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set, DrawnFightTest> {
    void SetUp() override
    {
        GuardianSetsFightTest::SetUp();
        ASSERT_TRUE(load_tree_set(FX_EFFECT_SET));
    }
};

const Task* beast()
{
    const Task* a = bossroom_guardian_ref().get();
    if (!a || a->create_fn != guardian2_create)
        return nullptr;
    return TaskRef(a->ptrs[GUARDIAN2_PTR_BODY], a->work[GUARDIAN2_WORK_BODY_SERIAL]).get();
}

// Whether the frame shows one of the effect sheet's cells first..last of set 26:
// `ink` any texel of it at all, else enough of it to be seen.
bool shows(const DrawnFrame& seen, uint16_t first, uint16_t last, bool ink)
{
    const AnimSet* set = anim_set_by_id(FX_EFFECT_SET);
    const int16_t sheet = seen.picture("01effect.png");
    if (!set || sheet < 0 || last >= set->cell_count)
        return false;
    for (const DrawnQuad& q : seen.quads)
        for (uint16_t c = first; c <= last; c++) {
            const AnimCell& cell = set->cells[c];
            const SeenCell texels{int16_t(cell.x), int16_t(cell.y), int16_t(cell.width), int16_t(cell.height)};
            if (q.picture == sheet && q.cell == texels && (ink ? q.look.a > 0 : q.visible()))
                return true;
        }
    return false;
}

TEST_F(Guardian2FallTest, TheSparksAndTheMarkShowTheWinBeforeTheBanner)
{
    ASSERT_TRUE(enter_from_hall(2, LIFE));
    fight_striker_start(guardian2_mouth_blow, BLOW_DAMAGE, BLOW_EVERY);
    int felled = -1, sparks = -1, mark = -1, banner = -1, marked = 0;
    Eyes eyes;
    for (int f = 0; f < LIMIT && banner < 0 && bossroom_slot == 2; f++) {
        guardian2_chase_keys(f);
        frame_step();
        const Task* b = beast();
        if (felled < 0 && b && b->state >= GUARDIAN2_DYING)
            felled = f;
        if (felled < 0)
            continue;
        if (bossroom_banner_serial != banner_before) {
            banner = f;
            break;
        }
        eyes.look();
        const DrawnFrame& seen = eyes.back(0);
        if (sparks < 0 && shows(seen, FX_CONVERGING_CELL, FX_CONVERGING_CELL, true))
            sparks = f;
        if (shows(seen, FX_DEFEAT_MARK_FIRST_CELL, FX_DEFEAT_MARK_LAST_CELL, false)) {
            mark = mark < 0 ? f : mark;
            marked++;
        }
    }
    std::printf("  felled at frame %d; the sparks %d frames on, the mark %d frames on and shown %d frames, the "
                "banner %d frames on\n",
                felled, sparks - felled, mark - felled, marked, banner - felled);
    ASSERT_GE(felled, 0) << "the beast never fell";
    ASSERT_GE(banner, 0) << "no banner";
    EXPECT_GE(sparks, 0) << "the sparks show nothing";
    EXPECT_GT(mark, sparks) << "the mark shows once the sparks have come";
    EXPECT_GE(marked, MARK_SHOWN);
}

}  // namespace
