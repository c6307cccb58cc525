// The push door (object type 15): a door that opens after the player has
// walked against it for a second and closes once the player is far enough
// away. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    PUSH_DOOR_CLOSED = 0,
    PUSH_DOOR_OPENING = 1,
    PUSH_DOOR_OPEN = 2,
    PUSH_DOOR_CLOSING = 3,
    PUSH_DOOR_P_MIRRORED = 0,
    PUSH_DOOR_P_PICTURE = 2,
    PUSH_DOOR_P_TEXEL_X = 3,
    PUSH_DOOR_P_TEXEL_Y = 4,
    PUSH_DOOR_WORK_COUNTER = 0,
    PUSH_DOOR_FLOAT_SHAKE = 2,
    PUSH_DOOR_LAST_CELL = 4,
};

void gim_proximity_door_create(Task* task);
bool gim_proximity_door_update(Task* task);
// The push test runs here, after every update of the frame, so that it sees
// the contact word the player's movement wrote this frame.
void gim_proximity_door_queue_draw(Task* task);
void gim_proximity_door_post_update(Task* task);
void gim_proximity_door_draw(Task* task);
