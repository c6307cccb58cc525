/*
 * Runs a two-form guardian from its summoning intro to its release. The update dispatches on the
 * task's state: figures are spawned, a circle task opens, the guardian fades in, then the first
 * form, the transformation and the second form take over. Damage comes by way of a proxy task: the
 * hitbox pass gives the weak point's box to the proxy, and the hit pass takes the proxy's damage
 * off the guardian's life. The form, counters and serials that these passes share lie in the
 * task's work slots. Both hooks stay unset until the fade-in ends, so the guardian registers no
 * hitboxes during the intro.
 */
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "creatures/caster.h"
#include "effects/fx.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"

using namespace guardian6;

namespace {

enum : int {
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_SUMMON = 123,
    SE_CIRCLE = 111,
    SE_ORB = 111,
    SPOTS = 4,
    // The intro waits for a count above 4, which is this number written out, so the two must
    // change together.
    FIGURES = 5,
    FIGURE_INTS = 21,
    CASTER_INTS = 20,
    FIGURE_MODE = 1,
    FLASH = 255,
    FLASH_DECAY = 15,
    INTRO_FADE_IN = 15,
    INTRO_WHITE_OUT = 5,
    ARMOUR_VALUE = 1,
    // The intro's steps in work 1.
    INTRO_FIGURES = 0,
    INTRO_SHOTS = 2,
    INTRO_CIRCLE = 3,
};

constexpr float EASE_MIN = 0.04f;
constexpr float ANCHOR_X = 120.0f, ANCHOR_Y = 60.0f;
constexpr float CIRCLE_X = 320.0f, CIRCLE_Y = 220.0f;

struct Figure {
    float angle;
    int32_t variant, mirror, heading;
};
// The angles are 72 degrees apart, starting at 18, which puts the figures on the corners of a
// pentagon. The heading is the angle plus 198 degrees, within one turn: 18 gives 216, and 162
// gives 360, stored as 0.
constexpr Figure figures[FIGURES] = {
    {0.3141593f, 1, 0, 216}, {1.5707964f, 4, 0, 288}, {2.8274333f, 3, 1, 0},
    {4.0840702f, 2, 1, 72},  {5.3407078f, 0, 0, 144},
};

// A summoned caster's int: a constant plus, when `param` is not -1, the
// guardian's int of that number.
struct CasterInt {
    int8_t param;
    int16_t add;
};
struct Spot {
    float x, y;
    CasterInt ints[CASTER_INTS];
};
// The order of the ints is the order in which they are pushed, so an entry can't be moved or
// dropped without shifting the ones after it. In the second spot {20, 4} passes the guardian's int
// 20 plus 4, while {-1, 120} passes plain 120.
constexpr Spot spots[SPOTS] = {
    {580, 80, {{-1, 0}, {-1, 0}, {-1, 0}, {17, 0}, {16, 0}, {18, 0}, {-1, 0}, {-1, 60}, {-1, 2}, {-1, 20},
               {19, 0}, {19, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {-1, 2}, {-1, 2}, {-1, 2}, {-1, 2}}},
    {580, 400, {{-1, 0}, {-1, 1}, {-1, 0}, {17, 0}, {16, 0}, {18, 1}, {-1, 0}, {-1, 120}, {-1, 1}, {-1, 10},
                {19, 0}, {19, 0}, {19, 0}, {20, 4}, {21, 4}, {22, 2}, {-1, 2}, {-1, 120}, {-1, 2}, {-1, 2}}},
    {20, 80, {{-1, 1}, {-1, 2}, {-1, 0}, {17, 0}, {16, 0}, {18, 0}, {-1, 0}, {-1, 120}, {-1, 1}, {-1, 20},
              {19, 0}, {19, 0}, {19, 0}, {20, 2}, {21, 2}, {22, 2}, {-1, 2}, {-1, 150}, {-1, 2}, {-1, 2}}},
    {20, 400, {{-1, 1}, {-1, 3}, {-1, 0}, {17, 0}, {16, 0}, {18, 0}, {-1, 0}, {-1, 120}, {-1, 1}, {-1, 10},
               {19, 0}, {19, 0}, {19, 0}, {20, 4}, {21, 4}, {22, 4}, {-1, 60}, {-1, 60}, {-1, 60}, {-1, 2}}},
};

// The serial tells the circle from a later task in the same memory, so callers must go through
// this and test the result for null instead of using the raw pointer.
TaskRef circle_ref(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN6_PTR_CIRCLE], t->work[GUARDIAN6_WORK_CIRCLE_SERIAL]);
}

TaskRef proxy_ref(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN6_PTR_PROXY], t->work[GUARDIAN6_WORK_PROXY_SERIAL]);
}

// Touches the red channel alone, so green, blue and the alpha used for fading keep their values.
void set_red(Task* t, uint8_t red)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = red;
}

void spawn_figures(Task* t)
{
    for (const Figure& f : figures)
        guardian6_spawn_figure(t, f.angle, f.variant, f.mirror, f.heading);
    play(SE_SUMMON, -25.0f);
    t->state = GUARDIAN6_PENTAGRAM;
}

// Waits on two counts in turn and then on the circle. The counts are not raised here, so this
// function just watches for the fifth arrival of each.
void pentagram(Task* t)
{
    // The form slot doubles as the intro's step until the fade-in ends. It starts at 0 from the
    // clearing in guardian6_create, which is the first step here.
    int32_t& step = t->work[GUARDIAN6_WORK_FORM];
    int32_t& count = t->work[GUARDIAN6_WORK_COUNT];
    Task* circle = circle_ref(t).get();
    switch (step) {
    case INTRO_FIGURES:
        if (count > 4) {
            step = INTRO_SHOTS;
            // The same counter serves the next step, which would pass at once if the first five
            // were left in it.
            count = 0;
        }
        break;
    case INTRO_SHOTS:
        if (count > 4) {
            if (circle)
                circle->state = GUARDIAN6_CIRCLE_OPENING;
            step = INTRO_CIRCLE;
            play(SE_CIRCLE, 125.0f);
        }
        break;
    default:
        // A circle that has gone counts as opened and shrunk.
        if (!circle || circle->state == GUARDIAN6_CIRCLE_SHRINKING) {
            t->state = GUARDIAN6_FADE_IN;
            play(SE_SUMMON, -475.0f);
        }
        break;
    }
}

void fade_in(Task* t)
{
    // The model is advanced before the early returns below, so it keeps moving through both halves
    // of the fade.
    advance(model(t, GUARDIAN6_PTR_FIRST), t->floats[GUARDIAN6_FLOAT_TEMPO]);
    // Alpha rises first, 15 at a time from 0, so it takes 17 updates. The white level is not
    // touched until alpha is full.
    if (alpha_of(t) < 255) {
        fade_alpha(t, INTRO_FADE_IN);
        return;
    }
    uint8_t white = t->sprite.corner_colours[0][0];
    // White falls from 255 by 5 per update, so it takes 51 updates. The test before the
    // subtraction keeps the unsigned byte from wrapping below 0.
    if (white != 0)
        set_rgb(t, white = uint8_t(white > INTRO_WHITE_OUT ? white - INTRO_WHITE_OUT : 0));
    if (white != 0)
        return;
    t->state = GUARDIAN6_GREETING;
    // Ends the slot's use as the intro's step. This has to happen before the hooks below run,
    // since both choose their branch by form.
    t->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_FIRST;
    t->after_hit_fn = guardian6_hit;
    t->post_update_fn = guardian6_register_hitboxes;
}

// Lowers the voice's volume by one per update once the fade flag is 1. From 127 it takes 127
// updates to reach 0, and the next one stops the voice. Setting the handle to -1 keeps
// guardian6_release from stopping it a second time.
void fade_voice(Task* t)
{
    int32_t& voice = t->work[GUARDIAN6_WORK_VOICE];
    if (t->work[GUARDIAN6_WORK_VOICE_FADES] != 1 || voice == -1)
        return;
    int32_t& volume = t->work[GUARDIAN6_WORK_VOICE_VOLUME];
    if (volume < 1) {
        se_voice_stop(voice);
        voice = -1;
        return;
    }
    se_voice_set_volume(voice, --volume);
}

// Keeps a separate timer for each of the four spots. An occupied spot is skipped before its timer
// is touched, so the wait starts over only once the spot is free.
void summon(Task* t)
{
    const Base b = screen_base(t);
    for (int i = 0; i < SPOTS; i++) {
        if (t->work[GUARDIAN6_WORK_OCCUPIED + i] != 0)
            continue;
        int32_t& counter = t->work[GUARDIAN6_WORK_SUMMON + i];
        // The summon comes on the update that takes the counter past int 12: with a value of 100,
        // the 101st. guardian6_create starts the counters at the limit, so the first summons come
        // at once.
        if (++counter <= t->ints[12])
            continue;
        counter = 0;
        t->work[GUARDIAN6_WORK_OCCUPIED + i] = 1;
        for (const CasterInt& c : spots[i].ints)
            task_push_int((c.param >= 0 ? t->ints[c.param] : 0) + c.add);
        // The guardian's pointer goes after the 20 ints, directly before the spawn that consumes
        // them. guardian6_spawn_figure does the same with 21 ints.
        task_push_ptr(t);
        spawn_child(t, int16_t(t->list + 1), b.x + spots[i].x, b.y + spots[i].y, mage_create);
        se_play_ex(SE_SUMMON, 0x40, SE_PRIORITY, 127, -100);
    }
}

struct BoxRect {
    float x, y, w, h;
};

// The weak point in the second form; the armour and contact boxes of the parts.
void register_form_boxes(Task* t, float x0, float y0)
{
    const AnimInstance* a1 = model(t, GUARDIAN6_PTR_FIRST);
    const AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    Task* proxy = proxy_ref(t).get();
    const int32_t contact = t->ints[2];
    enum Kind { ARMOUR, WEAK, CONTACT_ONLY, ARMOUR_NO_VALUE };
    // Places a rectangle relative to a part's pose and registers it by kind. A weak box belongs to
    // the proxy, an armoured one to the guardian, and contact-only adds no target. Whatever the
    // kind, the same rectangle also becomes an attack box, so touching the part hurts even when
    // the proxy is gone.
    const auto box = [&](const AnimInstance* m, int id, BoxRect r, Kind kind, int32_t attribute = 0) {
        const GuardianPartPose p = guardian_part_pose(m, id);
        const float x = x0 + p.x + r.x, y = y0 + p.y + r.y;
        if (kind == WEAK) {
            if (proxy)
                hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, r.w, r.h, proxy, 0, 0, 0);
        } else if (kind != CONTACT_ONLY) {
            hitbox_register(HITBOX_WEAPON_TARGET, kind == ARMOUR ? ARMOUR_VALUE : 0, x, y, r.w, r.h, t, 0, 0, 0);
        }
        hitbox_register(HITBOX_CREATURE_ATTACK, contact, x, y, r.w, r.h, t, 0, attribute, 0);
    };
    constexpr BoxRect weak1 = {-20, -30, 39, 59}, trunk1 = {-20, -48, 39, 96}, head1 = {-34, -34, 67, 78};
    switch (t->work[GUARDIAN6_WORK_FORM]) {
    case GUARDIAN6_FORM_FIRST:
        // The weak point counts as armour up to the end of the greeting. The comparison relies on
        // the intro states coming before GUARDIAN6_GREETING in the enum.
        box(a1, GUARDIAN6_PART_WEAK, weak1, t->state <= GUARDIAN6_GREETING ? ARMOUR : WEAK);
        box(a1, GUARDIAN6_PART_TRUNK, trunk1, ARMOUR);
        box(a1, GUARDIAN6_PART_HEAD, head1, ARMOUR);
        if (a1 && a1->sequence == 2 && a1->key == 1)
            for (int id : {16, 17})
                box(a1, id, {-70, -49, 139, 108}, ARMOUR);
        return;
    // The first form is over, so its weak point is registered as armour and no damage can reach
    // the proxy through it. Nothing is registered while the model is partly transparent.
    case GUARDIAN6_FORM_ENDED: {
        if (alpha_of(t) != 255)
            return;
        box(a1, GUARDIAN6_PART_WEAK, weak1, ARMOUR);
        box(a1, GUARDIAN6_PART_TRUNK, trunk1, ARMOUR);
        box(a1, GUARDIAN6_PART_HEAD, head1, ARMOUR);
        const uint16_t seq = a1 ? a1->sequence : 0, key = a1 ? a1->key : 0;
        // The extra parts below get boxes just in sequence 5 from key 2 on and in sequences 6 and
        // 7. Without a model both values are 0, which ends here.
        if (!((seq == 5 && key >= 2) || seq == 6 || seq == 7))
            return;
        if (seq == 7 && key > 5)
            box(a1, 18, {-80, -80, 159, 160}, ARMOUR);
        for (int id : {20, 21})
            box(a1, id, {-25, -25, 49, 50}, ARMOUR);
        for (int id : {22, 23})
            box(a1, id, {-12, -12, 23, 24}, ARMOUR);
        for (int id : {24, 25})
            box(a1, id, {-15, -15, 29, 30}, ARMOUR);
        return;
    }
    default:
        break;
    }
    // The second form's boxes wait for an alpha above 200, so a faint body neither hurts nor
    // blocks.
    if (alpha_of(t) <= 200)
        return;
    const bool fallen = t->work[GUARDIAN6_WORK_FORM] == GUARDIAN6_FORM_FALLEN;
    if (!fallen && t->work[GUARDIAN6_WORK_FORM] != GUARDIAN6_FORM_SECOND)
        return;
    const bool beaten = t->life <= 0;
    const Kind armour = fallen ? CONTACT_ONLY : ARMOUR;
    const int32_t attribute = fallen ? 2 : 0;
    // The weak point is open unless the guardian is in the hold state. The fallen form overrides
    // that with contact alone, and a beaten guardian keeps a target of value 0, so no more damage
    // goes to the proxy.
    Kind weak = t->state == GUARDIAN6_HOLD ? ARMOUR : WEAK;
    if (fallen)
        weak = CONTACT_ONLY;
    else if (beaten)
        weak = ARMOUR_NO_VALUE;
    const AnimPartState* trunk = body ? body->parts_by_id[GUARDIAN6_PART_TRUNK] : nullptr;
    // The trunk's box follows the height of the cell now shown and is centred on the part: a cell
    // 100 high spans -50 to 50. With no trunk, pose or cell the height is 0.
    const float h = trunk && trunk->pose && trunk->pose->cell ? trunk->pose->cell->height : 0.0f;
    box(body, GUARDIAN6_PART_WEAK, {-10, 0, 19, 37}, weak, attribute);
    box(body, GUARDIAN6_PART_TRUNK, {-20, -h / 2.0f, 39, h}, armour, attribute);
    for (int id : {8, 9})
        box(body, id, {-15, -20, 39, 40}, armour, attribute);
    for (int id : {10, 11})
        box(body, id, {-12, -25, 23, 50}, armour, attribute);
}

}  // namespace

// ================================================================ body

void guardian6_create(Task* t)
{
    guardian_start_free();
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    const Base b = screen_base(t);
    // White with no alpha is the starting point fade_in needs: it raises alpha first and then
    // takes the white away.
    sprite_set_colours(&t->sprite, 255, 255, 255, 0);
    t->depth = object_depth_base + 3;
    t->z = float(int16_t(t->depth));
    t->layer = 20;
    t->x = b.x + ANCHOR_X;
    t->y = b.y + ANCHOR_Y;
    t->update_fn = guardian6_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian6_draw;
    t->destroy_fn = guardian6_release;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->life = t->ints[1];
    t->anim_seq = 0;
    t->orient = 0;
    t->state = GUARDIAN6_FIGURES;
    const float tempo = base_tempo(t);
    t->floats[GUARDIAN6_FLOAT_TEMPO] = tempo;

    for (int i = 0; i < 3; i++) {
        AnimInstance* m = anim_create(uint16_t(GUARDIAN6_SET_FIRST + i));
        t->ptrs[GUARDIAN6_PTR_FIRST + i] = m;
        start_sequence(m, 0, tempo);
    }
    // Clearing comes before the serials, counters and voice handle are stored below, since it
    // would wipe them.
    for (int32_t& w : t->work)
        w = 0;
    for (int i = 2; i < 8; i++)
        t->floats[i] = 0.0f;

    // The circle and the proxy are read every frame: they come first.
    task_push_ptr(t);
    Task* circle = spawn_child(t, t->list, b.x + CIRCLE_X, b.y + CIRCLE_Y, guardian6_circle_create);
    t->ptrs[GUARDIAN6_PTR_CIRCLE] = circle;
    t->work[GUARDIAN6_WORK_CIRCLE_SERIAL] = int32_t(circle->serial);
    Task* proxy = obj_attach_follower(t);
    // A failed attach still needs a task whose serial can be read two lines on.
    if (!proxy)
        proxy = task_inert();
    t->ptrs[GUARDIAN6_PTR_PROXY] = proxy;
    t->work[GUARDIAN6_WORK_PROXY_SERIAL] = int32_t(proxy->serial);
    t->ptrs[GUARDIAN6_PTR_MARK] = nullptr;

    t->work[GUARDIAN6_WORK_BROKEN] = -1;
    t->work[GUARDIAN6_WORK_ORB_GAP] = 15;
    // A reference, so the lowered threshold is written back to int 13, where guardian6_hit reads
    // it. A life of 100 with a threshold of 150 gives 50, which leaves the first form some life to
    // lose.
    int32_t& threshold = t->ints[13];
    if (t->life < threshold)
        threshold = t->life / 2;
    // The game keeps the difference and the cut product in 16 bits.
    const int16_t difference = int16_t(t->life - threshold);
    // Sixty percent of the first form's life must go before the tempo changes. With life 1000 and
    // threshold 400 the difference is 600 and the share 360, so the mark is 640.
    const int16_t share = int16_t(int32_t(0.6f * float(difference)));
    t->work[GUARDIAN6_WORK_SPEED_LIFE] = t->life - share;
    for (int i = 0; i < SPOTS; i++)
        t->work[GUARDIAN6_WORK_SUMMON + i] = t->ints[12];
    // Int 0 scales the easing: 0 gives 0.04 and 2 gives 0.12. The floor catches negative values,
    // which would give zero or less.
    float ease = float(t->ints[0] + 1) * 0.04f;
    t->floats[GUARDIAN6_FLOAT_EASE] = ease < EASE_MIN ? EASE_MIN : ease;
    t->work[GUARDIAN6_WORK_VOICE] = -1;
    t->work[GUARDIAN6_WORK_VOICE_VOLUME] = 127;
    t->floats[GUARDIAN6_FLOAT_SCALE] = 1.0f;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

// Runs one state's step, then the voice fade and the summons. Its result is true unless the
// transformation or the second form says the guardian is done, or the check below fails.
bool guardian6_update(Task* t)
{
    // Without its circle or its proxy the fight cannot run: the guardian leaves
    // unbeaten.
    if (t->work[GUARDIAN6_WORK_CIRCLE_SERIAL] == 0 || t->work[GUARDIAN6_WORK_PROXY_SERIAL] == 0) {
        if (t->life < 1)
            t->life = 1;
        return false;
    }
    bool keep = true;
    switch (t->state) {
    case GUARDIAN6_FIGURES:
        spawn_figures(t);
        break;
    case GUARDIAN6_PENTAGRAM:
        pentagram(t);
        break;
    case GUARDIAN6_FADE_IN:
        fade_in(t);
        break;
    case GUARDIAN6_GREETING:
    case GUARDIAN6_IDLE:
    case GUARDIAN6_PILLARS:
    case GUARDIAN6_BOLT_RAIN:
    case GUARDIAN6_SPARKS:
    case GUARDIAN6_COLLAPSE:
    case GUARDIAN6_COLLAPSED:
        guardian6_first_form(t);
        break;
    case GUARDIAN6_TRANSFORM:
        keep = guardian6_transform(t);
        break;
    // States not named above all go to the second form, so a new state needs its own case unless
    // it belongs there.
    default:
        keep = guardian6_second_form(t);
        break;
    }
    fade_voice(t);
    // Tested after the step, so a state change or death in this update already counts. The range
    // relies on the second form's fighting states lying between these two in the enum.
    if (t->state > GUARDIAN6_TRANSFORM && t->state < GUARDIAN6_HOLD && t->life > 0)
        summon(t);
    return keep;
}

// Applies the damage the proxy took and fades the red flash. It wounds the guardian in the first
// and second forms; in the others the damage is ignored.
bool guardian6_hit(Task* t)
{
    // The flash drops by 15 per call, so a full one lasts 17 calls. The transform state is left
    // out, so the colour is not changed here meanwhile.
    if (t->sprite.corner_colours[0][0] != 0 && t->state != GUARDIAN6_TRANSFORM)
        set_red(t, uint8_t(t->sprite.corner_colours[0][0] > FLASH_DECAY ? t->sprite.corner_colours[0][0] - FLASH_DECAY
                                                                          : 0));
    Task* proxy = proxy_ref(t).get();
    const int32_t d = proxy ? proxy->damage : 0;
    if (d < 1) {
        if (t->attack_hit == 1)
            se_play(SE_ARMOUR, SE_PRIORITY);
        return true;
    }
    switch (t->work[GUARDIAN6_WORK_FORM]) {
    case GUARDIAN6_FORM_FIRST: {
        set_red(t, FLASH);
        const GuardianPartPose p = guardian_part_pose(model(t, GUARDIAN6_PTR_FIRST), GUARDIAN6_PART_WEAK);
        // The spark's rectangle matches the weak box in register_form_boxes, -20, -30, 39 by 59,
        // so the two should be changed together.
        fx_spawn_hit_spark(proxy, t->x + p.x - 20.0f, t->y + p.y - 30.0f, 39.0f, 59.0f, 1);
        se_play(SE_WOUNDED, SE_PRIORITY);
        t->life -= d;
        const int32_t threshold = t->ints[13];
        // Life stops at the threshold, however large the blow, and the rest belongs to the second
        // form. With a threshold of 400, a blow of 50 at life 420 leaves 400 and ends the form.
        if (t->life < threshold) {
            t->life = threshold;
            t->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_ENDED;
            t->work[GUARDIAN6_WORK_SPEED_STEP] = 0;
        } else if (t->work[GUARDIAN6_WORK_SPEED_STEP] == 0 && t->life < t->work[GUARDIAN6_WORK_SPEED_LIFE]) {
            // The step flag lets the tempo change happen once. With the mark at 640, a hit from
            // 650 to 630 multiplies the tempo by 0.9, and later hits leave it alone.
            t->work[GUARDIAN6_WORK_SPEED_STEP] = 1;
            t->floats[GUARDIAN6_FLOAT_TEMPO] *= 0.9f;
        }
        break;
    }
    case GUARDIAN6_FORM_SECOND: {
        set_red(t, FLASH);
        const GuardianPartPose p = guardian_part_pose(model(t, GUARDIAN6_PTR_BODY), GUARDIAN6_PART_WEAK);
        fx_spawn_hit_spark(proxy, t->x + p.x - 10.0f, t->y + p.y + t->floats[GUARDIAN6_FLOAT_FALL_Y], 19.0f, 37.0f,
                           1);
        t->life -= d;
        if (t->life < 1) {
            // Life is set to exactly 0 before the defeat starts, and register_form_boxes then sees
            // the guardian as beaten.
            t->life = 0;
            guardian6_defeat_begin(t);
        } else {
            se_play(SE_WOUNDED, SE_PRIORITY);
            // The blow's bits lie with the proxy that took it.
            if (proxy->hit_flags != 0)
                t->work[GUARDIAN6_WORK_BROKEN] = 1;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void guardian6_register_hitboxes(Task* t)
{
    const Base b = screen_base(t);
    // Boxes are given relative to the view, so its origin is taken off the world position. The
    // fall offset is added here because it is kept apart from the task's own y.
    register_form_boxes(t, t->x - b.x, t->y - b.y + t->floats[GUARDIAN6_FLOAT_FALL_Y]);
}

// Frees the models and stops a voice still playing before the shared release. The slots are reset
// to null and -1 so that nothing freed stays within reach.
void guardian6_release(Task* t)
{
    for (int i = GUARDIAN6_PTR_FIRST; i <= GUARDIAN6_PTR_WING; i++) {
        anim_free(model(t, i));
        t->ptrs[i] = nullptr;
    }
    if (t->work[GUARDIAN6_WORK_VOICE] != -1)
        se_voice_stop(t->work[GUARDIAN6_WORK_VOICE]);
    t->work[GUARDIAN6_WORK_VOICE] = -1;
    guardian_release(t, 0);
}

// Puts the current cast pose on the cast part and returns its index in the key's pose list, or -1
// without a model or pose. When no pose is found the part is set to null, so an old pose does not
// linger.
int guardian6_select_cast_pose(AnimInstance* m, Task* t)
{
    if (!m)
        return -1;
    const uint16_t seq = uint16_t(t->work[GUARDIAN6_WORK_CAST_SEQ]), key = uint16_t(t->work[GUARDIAN6_WORK_CAST_STEP]);
    const AnimPose* pose = anim_find_pose(seq, m, GUARDIAN6_PART_CAST, key);
    if (AnimPartState* part = m->parts_by_id[GUARDIAN6_PART_CAST])
        part->pose = pose;
    if (!pose)
        return -1;
    const AnimKey& k = m->set->sequences[seq].keys[key];
    // The subtraction is valid because the pose was looked up with this same sequence and key, so
    // it lies in this key's array.
    return int(pose - k.poses);
}

// ================================================================ spawns

void guardian6_spawn_pillar(Task* t, int32_t kind, float x)
{
    const Base b = screen_base(t);
    for (int32_t v : {kind, t->ints[5], t->ints[6]})
        task_push_int(v);
    spawn_child(t, int16_t(t->list - 1), b.x + x, b.y + 440.0f, guardian6_pillar_create);
}

// Takes the start and the target relative to the view and adds the view's origin to both. The ints
// go in the order that guardian6_bolt_create's code reads them: kind, class, damage.
void guardian6_spawn_bolt(Task* t, int32_t kind, float ax, float ay, float tx, float ty)
{
    const Base b = screen_base(t);
    for (int32_t v : {kind, t->ints[3], t->ints[4]})
        task_push_int(v);
    task_push_float(b.x + tx);
    task_push_float(b.y + ty);
    spawn_child(t, t->list, b.x + ax, b.y + ay, guardian6_bolt_create);
}

void guardian6_spawn_spark(Task* t, float dx, float dy, int32_t heading)
{
    for (int32_t v : {t->ints[7], t->ints[8], heading})
        task_push_int(v);
    spawn_child(t, t->list, t->x + dx, t->y + dy, guardian6_spark_create);
}

void guardian6_spawn_orb(Task* t)
{
    const AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    const GuardianPartPose trunk = guardian_part_pose(body, GUARDIAN6_PART_TRUNK);
    const GuardianPartPose hand = guardian_part_pose(body, GUARDIAN6_PART_HAND);
    // The orb leaves along the line from trunk to hand. atan2 gives -180 to 180 degrees, so
    // negatives gain a turn: a hand straight above the trunk gives -90, which becomes 270.
    int32_t heading = int32_t(std::atan2(hand.y - trunk.y, hand.x - trunk.x) / DEG);
    if (heading < 0)
        heading += 360;
    for (int32_t v : {t->ints[9], t->ints[10], heading})
        task_push_int(v);
    spawn_child(t, t->list, t->x + hand.x, t->y + hand.y, guardian6_orb_create);
    play(SE_ORB, 225.0f);
}

void guardian6_spawn_figure(Task* t, float angle, int32_t variant, int32_t mirror, int32_t heading)
{
    const Base b = screen_base(t);
    // Entries not set below stay 0, and all 21 are pushed so that the positions match.
    int32_t ints[FIGURE_INTS] = {};
    ints[0] = mirror;
    ints[1] = variant;
    ints[4] = 1;
    ints[19] = FIGURE_MODE;
    ints[20] = heading;
    for (int32_t v : ints)
        task_push_int(v);
    task_push_ptr(t);
    // Places the figure on a circle of radius 190 around (300, 200) in the view. An angle of a
    // quarter turn gives (300, 390).
    spawn_child(t, t->list, b.x + 300.0f + 190.0f * std::cos(angle), b.y + 200.0f + 190.0f * std::sin(angle),
                mage_create);
}
