#include "support/fighter_sights.h"

#include "support/demo/guardian6.h"

namespace {

// What the sight keeps in mind: whether it has seen the weak point shut once,
// which it is through the first form's greeting; until then the red it shows
// as the form fades in only glances blows off.
enum { GREETED };
// The second form takes blows only while it shows nearly opaque.
constexpr uint8_t OPAQUE = 200;

}  // namespace

void sight_guardian6(const DrawnFrame& seen, FightSight& sight)
{
    // The red weak point of whichever form shows it, the nearer first.
    sight.clear();
    const int16_t picture = seen.picture(DEMO_GUARDIAN6_PICTURE);
    if (picture < 0)
        return;
    const SeenCell open{DEMO_GUARDIAN6_WEAK_X, DEMO_GUARDIAN6_WEAK_Y, DEMO_GUARDIAN6_WEAK_W, DEMO_GUARDIAN6_WEAK_H};
    const SeenCell shut{DEMO_GUARDIAN6_SHUT_X, DEMO_GUARDIAN6_WEAK_Y, DEMO_GUARDIAN6_WEAK_W, DEMO_GUARDIAN6_WEAK_H};
    for (const DrawnQuad& q : seen.quads) {
        if (q.picture != picture || !q.visible())
            continue;
        if (q.cell == shut)
            sight.memory[GREETED] = 1.0f;
        else if (q.cell == open && q.alpha() > OPAQUE)
            sight.targets.push_back(q.box);
    }
    if (sight.memory[GREETED] == 0.0f)
        sight.targets.clear();
    nearest_first(sight.targets);
}
