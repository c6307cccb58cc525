// Where the next task is made, for objects that live in room coordinates.
#pragma once

// The spawn point of the next task or sub-slot at room point (x, y): the
// within-screen part of task_spawn_pos takes the room position as it stands, as
// room objects keep it. task_set_spawn_pos splits a position into a screen
// origin and a part within the screen, which moves a room object one screen
// back on every screen but the first.
void task_spawn_at_room(float x, float y);
