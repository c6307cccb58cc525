#include "support/demo/arrivals.h"

#include "data/mapfile.h"
#include "gimmicks/passages.h"
#include "support/world_placements.h"

// Rooms entered through the opening in their left wall whose middle is no
// place to stand: the player just in through the opening, on the floor.
const DemoArrival demo_named_arrivals[] = {
    {7, 1, 0, 40.0f, 392.0f},   // the andras gap: its rider and the minianubis come after a while
    {7, 4, 0, 40.0f, 392.0f},   // the mage hall
    {8, 4, 0, 40.0f, 392.0f},   // the bonnacon pit: left of the fire jets
    {9, 6, 0, 40.0f, 392.0f},   // the shooting gallery
    {13, 2, 0, 40.0f, 392.0f},  // satan's perch
};
const int demo_named_arrival_count = int(sizeof demo_named_arrivals / sizeof demo_named_arrivals[0]);

namespace {

enum : int { TO_FIELD, TO_ROOM, TO_SCREEN, TO_X, TO_Y };

}  // namespace

bool demo_arrival_point(uint8_t field, uint8_t room, uint8_t screen, float& x, float& y)
{
    for (const PlacedObject& at : placements_anywhere()) {
        const Placement& p = *at.p;
        if (placement_made_by(p, gim_entrance_create) && p.params[TO_FIELD] == field && p.params[TO_ROOM] == room &&
            p.params[TO_SCREEN] == screen) {
            x = float(p.params[TO_X]);
            y = float(p.params[TO_Y]);
            return true;
        }
    }
    for (int i = 0; i < demo_named_arrival_count; i++) {
        const DemoArrival& a = demo_named_arrivals[i];
        if (a.field == field && a.room == room && a.screen == screen) {
            x = a.x;
            y = a.y;
            return true;
        }
    }
    return false;
}
