#include "support/fighter_sights.h"

#include "support/demo/guardian2.h"

namespace {

SeenCell figure_cell(int n)
{
    return {int16_t(n * DEMO_GUARDIAN2_CELL_STEP), int16_t(DEMO_GUARDIAN2_FIGURE_Y), int16_t(DEMO_GUARDIAN2_CELL),
            int16_t(DEMO_GUARDIAN2_CELL)};
}

// The box about every visible quad of the cell.
SeenBox about(const DrawnFrame& seen, int cell)
{
    SeenBox all;
    for (const SeenBox& b : seen.showing(DEMO_GUARDIAN2_PICTURE, figure_cell(cell)))
        all = all.joined(b);
    return all;
}

}  // namespace

void sight_guardian2(const DrawnFrame& seen, FightSight& sight)
{
    sight.clear();
    // Without its legs the beast races in and leaps as one figure, and crashes
    // down on the left of the screen: a player who has seen it once keeps right.
    const SeenBox legs = about(seen, DEMO_GUARDIAN2_LEG_CELL);
    if (legs.empty()) {
        const SeenBox figure = about(seen, DEMO_GUARDIAN2_BODY_CELL);
        if (!figure.empty())
            sight.bodies.push_back(figure);
        sight.wait_x = 500.0f;
        return;
    }
    // On its legs it hurts to touch; its mouth, while it gapes (the glowing
    // inside ringed in red shows), is where it is struck: the painted part of
    // the mouth's cell.
    sight.bodies.push_back(legs);
    const SeenCell open{int16_t(DEMO_GUARDIAN2_OPEN_CELL * DEMO_GUARDIAN2_CELL_STEP), int16_t(DEMO_GUARDIAN2_MOUTH_Y),
                        int16_t(DEMO_GUARDIAN2_MOUTH_W), int16_t(DEMO_GUARDIAN2_MOUTH_H)};
    for (const SeenBox& b : seen.showing(DEMO_GUARDIAN2_PICTURE, open))
        sight.targets.push_back({b.x + float(DEMO_GUARDIAN2_MOUTH_PAINT_X), b.y + float(DEMO_GUARDIAN2_MOUTH_PAINT_Y),
                                 float(DEMO_GUARDIAN2_MOUTH_PAINT_W), float(DEMO_GUARDIAN2_MOUTH_PAINT_H)});
}
