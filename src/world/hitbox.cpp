#include "world/hitbox.h"

#include <cmath>

#include "core/heap.h"
#include "world/solid.h"

const int32_t hitbox_capacity[HITBOX_CATEGORY_COUNT] = {4, 5, 1, 300, 300, 300, 40, 40, 300, 300, 300, 0, 40};
HitBox* hitbox_arrays[HITBOX_CATEGORY_COUNT] = {};
int32_t hitbox_counts[HITBOX_CATEGORY_COUNT] = {};
int32_t hitbox_id_counter = 1;

namespace {

// The order in which hitbox_publish_lists lays the categories out.
constexpr int hitbox_publish_order[12] = {3, 5, 6, 12, 0, 1, 2, 9, 4, 8, 10, 7};

}  // namespace

void hitbox_alloc_arrays()
{
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++) {
        hitbox_arrays[c] = hitbox_capacity[c] > 0
                               ? static_cast<HitBox*>(heap_alloc(main_heap, sizeof(HitBox) * hitbox_capacity[c]))
                               : nullptr;
        hitbox_counts[c] = 0;
    }
}

void hitbox_new_game()
{
    for (int32_t& count : hitbox_counts)
        count = 0;
    hitbox_id_counter = 1;
}

void hitbox_reset()
{
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++) {
        hitbox_arrays[c] = nullptr;
        hitbox_counts[c] = 0;
    }
    hitbox_id_counter = 1;
}

int32_t hitbox_register(int32_t category, int32_t value, float x, float y, float width, float height, Task* owner,
                        int32_t attack_id, int32_t attribute, uint8_t direction)
{
    if (category < 0 || category >= HITBOX_CATEGORY_COUNT)
        return 0;
    int32_t& count = hitbox_counts[category];
    if (!hitbox_arrays[category] || count >= hitbox_capacity[category])
        return count;
    hitbox_arrays[category][count++] = {x, y, width, height, value, category, owner, attack_id, attribute, direction};
    return count;
}

int32_t hitbox_next_id()
{
    hitbox_id_counter = (hitbox_id_counter + 1) & 0x7FFFFFFF;
    if (hitbox_id_counter == 0)
        hitbox_id_counter = 1;
    return hitbox_id_counter;
}

void hitbox_publish_lists()
{
    CollQueryResult* r = coll_result();
    for (int k = 0; k < 12; k++) {
        r->word[k] = hitbox_counts[hitbox_publish_order[k]];
        r->ref[k] = hitbox_arrays[hitbox_publish_order[k]];
    }
}

bool hitbox_body_on_line(float x, float y, float width)
{
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    const HitBox* bodies = static_cast<const HitBox*>(r->ref[0]);
    for (int i = 0; bodies && i < r->word[0]; i++) {
        const HitBox& b = bodies[i];
        float centre = b.x + b.width / 2.0f;
        if (std::fabs(b.y + b.height - y) < 1.0f && centre > x && centre < x + width)
            return true;
    }
    return false;
}

// PENDING: resolve the hit boxes registered in this frame pair by pair of
// categories and write the owners' per-frame contact fields. Until then it only
// empties every category, so that boxes still live for one frame.
void hitbox_resolve_frame()
{
    for (int32_t& count : hitbox_counts)
        count = 0;
}
