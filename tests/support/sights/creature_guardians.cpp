#include "support/fighter_sights.h"

#include <string>

#include "support/demo/rosters.h"

void sight_creature_guardian(const DrawnFrame& seen, FightSight& sight)
{
    // The great blob of slot 9 is one oval cell, 200 x 80 before its scale,
    // of the hall's creature sheet; the flyer of slots 12 to 14 hangs, flies
    // or tumbles in the 40-wide column of the system creature sheet at x 240
    // or 280. Either is the body the fighter strikes and keeps clear of.
    constexpr int16_t BLOB_W = 200, BLOB_H = 80, FLYER_X = 240, FLYER_TUMBLE_X = 280, FLYER_W = 40;
    static const std::string hall_sheet = demo_area_picture_file(DEMO_HALL_GRAPHICS, DemoSheet::creatures);
    sight.clear();
    const int16_t hall = seen.picture(hall_sheet.c_str()), system = seen.picture("02comenemy.png");
    SeenBox body{};
    for (const DrawnQuad& q : seen.quads) {
        const bool blob = q.picture == hall && q.cell.w == BLOB_W && q.cell.h == BLOB_H;
        const bool flyer =
            q.picture == system && q.cell.w == FLYER_W && (q.cell.x == FLYER_X || q.cell.x == FLYER_TUMBLE_X);
        if ((blob || flyer) && q.visible())
            body = body.joined(q.box);
    }
    if (body.empty())
        return;
    sight.targets.push_back(body);
    sight.bodies.push_back(body);
}
