// Reading a guardian's parts off the objects that draw them: the way the
// fighter's sights saw a fight before they read the drawn frame. What is left
// of it serves the sights not yet moved to the drawn frame.
#pragma once

#include <vector>

#include "support/fighter_sights.h"

struct AnimInstance;
struct AnimPartState;
struct Task;

const Task* running_guardian(bool (*update)(Task*));
// Where a task's room place shows on the screen of its view.
struct ScreenAt {
    float x, y;
};
ScreenAt on_screen(const Task* t);
// The cell a posed part shows, centred on the part, drawn from (x, y).
SeenBox part_box(const AnimPartState& part, float x, float y);
SeenBox seen_figure_part(const AnimInstance* figure, int part_id, float x, float y);
// The cell a figure's part shows, centred on the part, from the owner's draw
// origin moved by (dx, dy); empty (no width) when the part shows nothing.
SeenBox seen_part(const Task* owner, const AnimInstance* figure, int part_id, float dx = 0.0f, float dy = 0.0f);
// Every drawn part of a figure drawn from (x, y): the box about them all.
SeenBox seen_figure(const AnimInstance* figure, float x, float y);
void point_target(FightSight& sight, bool (*at)(float&, float&));
