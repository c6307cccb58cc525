// Guardian 5's rider struck where a player strikes it: from the air left of its
// head, at the head's height. The player boards the glider and fights by keys
// alone, steered by what the screen showed a reaction ago (the hall fighter's
// eyes and its sight of guardian 5), from the gate of hall room 5 until the
// machine has taken its first blow from there, and on for a second: in that
// second nothing of the machine (its burn, its armour, the rider), its shots or
// its drones may cost the player life. Short of that the case says where the
// player was when it was hit.
#include <cstdio>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "player/player.h"
#include "support/demo/guardian5.h"
#include "support/frame_stepper.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

// A second of play; the frames the ride before the fight takes at most from
// the gate's strike, and those the fight may take to give the second.
constexpr int SECOND = 60, RIDE_FRAMES = 900, FIGHT_FRAMES = 1800;
constexpr int32_t LIFE = 352;
// The rider's head: its part, and the box its blows land in about it.
constexpr int HEAD_PART = 2;
constexpr float HEAD_BOX_OFF = -15.0f, HEAD_BOX = 29.0f;
// The blade's tip from the player's top-left, facing right (the way a flying
// player faces).
constexpr float TIP_FROM = 40.0f, TIP_WIDTH = 40.0f, TIP_TOP = 22.0f, TIP_HEIGHT = 12.0f;

const Task* running_body()
{
    const Task* a = bossroom_guardian_ref().get();
    const Task* b = a && a->create_fn == guardian5_create ? static_cast<const Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_BODY])
                                                          : nullptr;
    return b && b->active && b->create_fn == guardian5_body_create ? b : nullptr;
}

// Whether the flying player stands where its swing reaches the rider's head:
// left of it, its tip at the head's height and within its reach.
bool at_the_head(const Task* b, const Task* p)
{
    float sx = 0.0f, sy = 0.0f;
    room_get_scroll(b->view, &sx, &sy);
    const GuardianPartPose head = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_RIDER), HEAD_PART);
    const float hx = b->x - sx + head.x + HEAD_BOX_OFF, hy = b->y - sy + head.y + HEAD_BOX_OFF;
    const float tip_x = p->x + TIP_FROM, tip_y = p->y + TIP_TOP;
    return p->state == PLAYER_FLYING && p->x + float(PLAYER_WIDTH) <= hx && tip_x < hx + HEAD_BOX &&
           tip_x + TIP_WIDTH > hx && tip_y < hy + HEAD_BOX && tip_y + TIP_HEIGHT > hy;
}

using Guardian5HeadStandTest =
    GuardianSetsFightTest<GUARDIAN5_SET_FIRST, GUARDIAN5_SET_BITS, demo_guardian5_set, DrawnFightTest>;

TEST_F(Guardian5HeadStandTest, TheHeadIsStruckFromItsLeftForASecondUnharmed)
{
    ASSERT_TRUE(enter_from_hall(5, LIFE));
    equipment_table[EQUIP_SLOT_USE_ITEM] = 26;  // the ride's item, as hall room 10 gives it
    HallFighter h;
    ASSERT_TRUE(h.take_over(5));

    // The second from the first blow on: the frames of it the player spent at
    // the head, the blows it landed, the life it lost.
    int frames = 0, fought = 0, first_blow = -1, at_head = 0, blows = 0;
    int32_t life_then = 0, body_life = 0;
    bool was_there = false;
    for (; frames < RIDE_FRAMES + FIGHT_FRAMES && h.fighting(); frames++) {
        h.keys();
        frame_step();
        const Task* b = running_body();
        const Task* p = player_task;
        // The fight's states; the opening's are numbered from 100.
        if (!b || !p || b->state > GUARDIAN5_RETURN_FROM_BOMBS)
            continue;
        fought++;
        if (body_life == 0)
            body_life = b->life;
        const bool blow = b->life < body_life;
        body_life = b->life;
        if (first_blow < 0 && blow) {
            first_blow = fought;
            life_then = p->life;
        }
        if (first_blow < 0)
            continue;
        blows += blow;
        if (p->life < life_then) {
            std::printf("guardian 5: hit %d frames after the first blow, life %d to %d, the player at (%.0f, %.0f) %s "
                        "the head, the machine at (%.0f, %.0f) in state %d\n",
                        fought - first_blow, life_then, p->life, double(p->x), double(p->y),
                        was_there ? "at" : "away from", double(b->x), double(b->y), b->state);
            break;
        }
        was_there = at_the_head(b, p);
        at_head += was_there;
        if (fought - first_blow >= SECOND)
            break;
    }
    std::printf("guardian 5 by keys: first blow on the head %d frames into the fight; in the second from it %d "
                "frames at the head, %d blows, life %d to %d\n",
                first_blow, at_head, blows, life_then, player_task ? player_task->life : 0);
    ASSERT_GE(first_blow, 0) << "no blow reached the head in " << fought << " frames of the fight";
    ASSERT_EQ(player_task ? player_task->life : 0, life_then) << "the second after the first blow cost life";
    EXPECT_GE(fought - first_blow, SECOND) << "the fight ended within it";
    EXPECT_GE(at_head, SECOND * 3 / 4) << "the player kept away from the head";
    EXPECT_GE(blows, 2) << "the head took no more blows";
}

}  // namespace
