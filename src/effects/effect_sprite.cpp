#include "effects/effect_sprite.h"

#include "core/objects.h"
#include "core/task.h"

static bool fx_effect_sprite_end(Task*)
{
    return false;
}

// PENDING: draw the kind's cell at the given size, fading in to the peak alpha
// and out to the end alpha, at the class's depth, and end after both fades.
// Until then the effect ends in its first update without showing.
void fx_effect_sprite_create(Task* task)
{
    task->update_fn = fx_effect_sprite_end;
    task->destroy_fn = obj_destroy_release_slot;
}

// PENDING: rise, fade after 20 frames and end, drawn in the variant's turn.
// Until then the effect ends in its first update without showing.
void fx_rising_sprite_create(Task* task)
{
    task->update_fn = fx_effect_sprite_end;
    task->destroy_fn = obj_destroy_release_slot;
}
