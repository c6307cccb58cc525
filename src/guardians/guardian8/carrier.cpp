// The final guardian's player carrier: while the arena has no floor it holds the
// player in the air and pulls the player's height toward its own like a float
// on a spring; released, it lets go within a few frames.
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

enum : int32_t {
    WORK_RISEN = 0,  // the released speed has been positive
    FLOAT_HEIGHT = 0,
    FLOAT_SPEED = 1,
    FLOAT_SCROLL_Y = 2,
    FLOAT_SCROLL_X = 3,
    HOLDING = 0,
    PLAYER_STANDING = 1,
};

constexpr float PULL = 0.025f, MAX_SPEED = 2.0f, LET_GO = 0.25f;
constexpr float TOP = 10.0f, BOTTOM = 392.0f;

// One frame of the released speed's way to 0; false once the carrier lets go.
// A speed at a multiple of the step reaches exactly 0 and would bob between 0
// and the step for ever: 0 ends it as a negative speed does.
bool letting_go(Task* t, float& speed)
{
    if (speed > 0.0f)
        speed -= LET_GO;
    else
        speed += LET_GO;
    if (speed > 0.0f) {
        t->work[WORK_RISEN] = 1;
        return true;
    }
    return t->work[WORK_RISEN] == 0;
}

}  // namespace

void guardian8_player_carrier_create(Task* t)
{
    t->work[WORK_RISEN] = 0;
    guardian8_child_start(t);
    t->update_fn = guardian8_player_carrier_update;
    const Task* p = player_task;
    t->floats[FLOAT_HEIGHT] = p ? p->y : t->y;
    float speed = p && p->state != PLAYER_STANDING ? p->floats[1] : 0.0f;
    t->floats[FLOAT_SPEED] = speed > MAX_SPEED ? MAX_SPEED : speed;
    room_get_scroll(t->view, &t->floats[FLOAT_SCROLL_X], &t->floats[FLOAT_SCROLL_Y]);
}

bool guardian8_player_carrier_update(Task* t)
{
    if (!guardian8_owner(t))
        return false;
    Task* p = player_task;
    if (p) {
        p->floats[0] = p->floats[1] = 0.0f;
        player_state.walk_vel = 0.0f;
    }
    float& speed = t->floats[FLOAT_SPEED];
    if (t->state == HOLDING) {
        if (t->y < t->floats[FLOAT_HEIGHT])
            speed = speed - PULL < -MAX_SPEED ? -MAX_SPEED : speed - PULL;
        else
            speed = speed + PULL > MAX_SPEED ? MAX_SPEED : speed + PULL;
    } else if (!letting_go(t, speed)) {
        return false;
    }
    float& height = t->floats[FLOAT_HEIGHT];
    height += speed;
    if (height < TOP)
        height = TOP;
    else if (height > BOTTOM)
        height = BOTTOM;
    if (p) {
        p->y = height;
        p->base_y = t->floats[FLOAT_SCROLL_Y] + height;
    }
    return true;
}
