// Guardian 1's defeat: the dying pose, the limbs let go one after another, the
// defeat mark and its sparks, the collapse, the silhouette and the victory.
#include <initializer_list>

#include "audio/se.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/view.h"

namespace {

enum : int {
    SE_PRIORITY = 15,
    SE_FALLEN = 20,
    DYING_SEQUENCE = 9,
    ARM_FREEZE_AT = 5,
    ARMR_FREEZE_AT = 45,
    LEGS_FALL_AFTER = 75,
    PLAYER_ACTION_VICTORY = 4,
    BANNER_NAME = 1,
    VICTORY_MUSIC_FADE = 0,  // track 9 at once
};

constexpr float MARK_X = 320.0f, MARK_Y = 200.0f;
// The spark points about c = the body's part 0 on the screen.
constexpr float SPARKS[6][2] = {{-15, 408}, {-33, 420}, {7, 405}, {21, 390}, {-21, 398}, {11, 385}};

AnimInstance* body_model(Task* b)
{
    return static_cast<AnimInstance*>(b->ptrs[GUARDIAN1_PTR_MODEL]);
}

uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

GuardianPartPose part(Task* b, int id)
{
    return guardian_part_pose(body_model(b), id);
}

// The serial kept beside the pointer ties the reference to that one task, not to whatever may use
// its record later.
TaskRef mark_ref(const Task* b)
{
    return TaskRef(b->ptrs[GUARDIAN1_PTR_MARK], b->work[GUARDIAN1_WORK_MARK_SERIAL]);
}

// Built in one place so that the start of the victory and the wait for it work from the same
// values.
GuardianVictory victory()
{
    return guardian_victory(PLAYER_ACTION_VICTORY, BANNER_NAME, VICTORY_MUSIC_FADE);
}

// Runs for a single frame, since it moves the state on itself. The tween it starts is stepped to
// its end by dying().
void defeat_start(Task* b)
{
    for (int slot : {GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_PTR_LEG_RIGHT})
        if (Task* l = guardian1_limb(b, slot))
            l->after_hit_fn = nullptr;
    anim_tween_to_key(body_model(b), DYING_SEQUENCE, 0, 30);
    b->work[GUARDIAN1_WORK_FRAMES] = 0;
    b->state = GUARDIAN1_DYING;
}

void dying(Task* b, float sx)
{
    AnimInstance* m = body_model(b);
    // The stance word is free in the defeat: it marks the dying sequence set, so
    // a set without one (which falls back to sequence 0) does not hold the
    // defeat for ever.
    if (b->anim_seq != DYING_SEQUENCE) {
        // The frame count below does not start until this tween has finished, so the limb timings
        // are measured from the dying pose and not from the last hit.
        if (anim_tween_step(m)) {
            anim_set_sequence(DYING_SEQUENCE, m, 1);
            anim_tween_next_key(m, 1.0f);
            b->anim_seq = DYING_SEQUENCE;
        }
        return;
    }
    const int32_t frames = ++b->work[GUARDIAN1_WORK_FRAMES];
    // Goes from key 1 to key 2 once and then holds there, because the test asks for key 1.
    if (key_of(m) == 1 && anim_tween_step(m))
        anim_set_key(2, m);
    // The count rises by one a frame, so each equality holds once and each arm gets its freeze
    // order once. A repeated order would restart its collapse.
    if (frames == ARM_FREEZE_AT)
        guardian1_set_limb_state(b, GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_LIMB_FREEZE);
    if (frames == ARMR_FREEZE_AT)
        guardian1_set_limb_state(b, GUARDIAN1_PTR_ARM_WEAPON, GUARDIAN1_LIMB_FREEZE);
    // Frame 76 is the first to get past this.
    if (frames <= LEGS_FALL_AFTER)
        return;
    b->state = GUARDIAN1_COLLAPSE;
    se_play(SE_FALLEN, SE_PRIORITY);
    guardian1_set_limb_state(b, GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_LEG_COLLAPSE);
    guardian1_set_limb_state(b, GUARDIAN1_PTR_LEG_RIGHT, GUARDIAN1_LEG_COLLAPSE);
    b->work[GUARDIAN1_WORK_FRAMES] = 0;
    Task* mark = fx_spawn_defeat_mark(MARK_X, MARK_Y, foreground_depth);
    guardian1_keep_in_slot6(b, mark);
    // The sparks' x follows the body while their y is fixed on the screen: with c = 300 the first
    // starts at 285, 408.
    const float c = b->x - sx + part(b, GUARDIAN1_PART_TOP).x;
    for (const auto& s : SPARKS)
        fx_spawn_converging_spark(mark, c + s[0], s[1]);
    guardian1_freeze_pose(b, GUARDIAN1_PTR_MODEL);
}

void collapse(Task* b)
{
    // The falling step stands first in the test so that it runs every frame, even while the colour
    // is still above 0. Both must be done before the silhouette, whose brightening counts up from
    // 0.
    if (!guardian1_collapse_step(b, GUARDIAN1_PTR_MODEL) || b->sprite.corner_colours[0][0] != 0)
        return;
    b->state = GUARDIAN1_SILHOUETTE;
    for (int slot = GUARDIAN1_PTR_ARM_LEFT; slot <= GUARDIAN1_PTR_LEG_RIGHT; slot++)
        guardian1_set_limb_state(b, slot, GUARDIAN1_SILHOUETTE);
    b->after_hit_fn = nullptr;
}

void silhouette(Task* b)
{
    uint8_t(&c)[4][4] = b->sprite.corner_colours;
    // Starting at 0, seventeen steps of 15 land exactly on 255, so the byte cannot wrap. The first
    // corner speaks for all four, as they change together.
    if (c[0][0] < 255)
        for (auto& corner : c)
            for (int k = 0; k < 3; k++)
                corner[k] = uint8_t(corner[k] + 15);
    // Passed from the twelfth step on, at 180, so the alpha begins to fall while the colour is
    // still rising.
    if (c[0][0] <= 175)
        return;
    if (c[0][3] != 0) {
        // The clamp keeps an alpha below 15 from wrapping round to a high value.
        for (auto& corner : c)
            corner[3] = uint8_t(corner[3] < 15 ? 0 : corner[3] - 15);
        return;
    }
    if (!guardian_mark_idle(mark_ref(b)))
        return;
    // Slot 6 changes hands here: from now on mark_ref() names the victory's task, which the fade
    // state passes on. The old mark must be idle first, as its reference is overwritten.
    guardian1_keep_in_slot6(b, guardian_victory_start(mark_ref(b), victory()));
    b->work[GUARDIAN1_WORK_FRAMES] = 0;
    b->state = GUARDIAN1_BANNER;
}

}  // namespace

// Pointer and serial are written together, since mark_ref() needs a matching pair. A null task
// stores serial 0.
void guardian1_keep_in_slot6(Task* b, Task* t)
{
    b->ptrs[GUARDIAN1_PTR_MARK] = t;
    b->work[GUARDIAN1_WORK_MARK_SERIAL] = t ? int32_t(t->serial) : 0;
}

// Runs one state per call, so a state set here first acts on the next call. The result is false
// only in the fade, once guardian_victory_end returns true.
bool guardian1_defeat_update(Task* b, float sx)
{
    switch (b->state) {
    case GUARDIAN1_DEFEAT: defeat_start(b); break;
    case GUARDIAN1_DYING: dying(b, sx); break;
    case GUARDIAN1_COLLAPSE: collapse(b); break;
    case GUARDIAN1_SILHOUETTE: silhouette(b); break;
    case GUARDIAN1_BANNER:
        if (guardian_victory_wait(b->work[GUARDIAN1_WORK_FRAMES], victory()))
            b->state = GUARDIAN1_FADE;
        break;
    case GUARDIAN1_FADE: return !guardian_victory_end(mark_ref(b));
    default: break;
    }
    return true;
}
