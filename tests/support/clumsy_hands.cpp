#include "support/clumsy_hands.h"

#include <algorithm>

#include "input/bindings.h"

ClumsyHands::ClumsyHands(uint32_t seed)
    : rng(seed), presses{{int(ACTION_JUMP)}, {int(ACTION_MAIN_WEAPON)}}
{
    new_aim();
}

int ClumsyHands::draw(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

void ClumsyHands::new_aim()
{
    std::uniform_real_distribution<float> off(-aim, aim);
    off_x = off(rng);
    off_y = off(rng);
}

SeenBox ClumsyHands::aimed(const SeenBox& t) const
{
    return {t.x + off_x, t.y + off_y, t.w, t.h};
}

void ClumsyHands::hold(std::vector<int>& keys)
{
    for (Press& p : presses) {
        const auto at = std::find(keys.begin(), keys.end(), p.action);
        const bool wanted = at != keys.end();
        if (wanted)
            keys.erase(at);
        // A fresh press called for while none is due sets when it goes out;
        // those called for while one waits are lost in it.
        if (wanted && !p.was && p.wait < 0 && !p.down) {
            const bool swing = p.action == int(ACTION_MAIN_WEAPON);
            p.wait = swing && draw(1, stray) == 1 ? draw(stray_from, stray_to) : draw(0, late);
        }
        p.was = wanted;
        if (p.wait == 0) {
            // It goes out now, called for or not, and is held from here as
            // long as the fighter holds it.
            p.wait = -1;
            p.down = true;
            if (p.action == int(ACTION_MAIN_WEAPON))
                new_aim();
        } else if (p.wait > 0) {
            p.wait--;
            p.down = false;
            continue;
        } else {
            p.down = p.down && wanted;
        }
        if (p.down)
            keys.push_back(p.action);
    }
}
