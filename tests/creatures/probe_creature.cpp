/*
 * Drives a configurable creature through the shared creature pattern, with the global `probe`
 * deciding its look, boxes, hit rule and way of dying. A case resets `probe`, changes what it
 * needs and then creates the task, because the callbacks read the global again on each call rather
 * than a copy kept in the task. A blow passes through the after-hit, which records its result in
 * `probe_last_hit`. Once the task is in its dying state, the update hands over to the chosen
 * ending and passes back whether the creature goes on.
 */
#include "probe_creature.h"

#include "world/objects.h"

ProbeSetup probe;
CreatureHit probe_last_hit = CreatureHit::none;

void probe_reset()
{
    probe = ProbeSetup{};
    probe.look = CreatureLook{
        .work_slots = 5,
        .float_slots = 1,
        .update = probe_update,
        .after_hit = probe_hit,
        .post_update = probe_post_update,
    };
    probe.boxes = CreatureBoxes{.body = PROBE_BODY, .contact = PROBE_BODY};
    probe.end = ProbeEnd::fade;
    probe.rising = CREATURE_GREEN | CREATURE_BLUE;
    probe.late = CREATURE_RED;
    probe_last_hit = CreatureHit::none;
}

HitRule probe_standard_rule(Task* t)
{
    return HitRule{.spark = PROBE_BODY,
                   .dying_state = PROBE_DYING,
                   .point_x = 20.0f,
                   .point_y = 20.0f,
                   .drop_kind = uint8_t(t->ints[1]),
                   .drop_flag = t->ints[5]};
}

void probe_create(Task* t)
{
    creature_init(t, probe.look);
    if (probe.proxy) {
        t->ptrs[PROBE_PTR_PROXY] = nullptr;
        creature_proxy(t, PROBE_PTR_PROXY);
    }
}

bool probe_update(Task* t)
{
    obj_refresh_scroll(t);
    if (probe.proxy)
        creature_proxy(t, PROBE_PTR_PROXY);
    if (t->state != PROBE_DYING)
        return true;
    switch (probe.end) {
    case ProbeEnd::glow: {
        // Read before the slot is set, so this is true on the first dying update alone.
        const bool first = t->work[PROBE_WORK_FIRST_DONE] == 0;
        t->work[PROBE_WORK_FIRST_DONE] = 1;
        return creature_glow_fade_step(t, first, t->work[PROBE_WORK_COPY_ALPHA], t->floats[PROBE_FLOAT_COPY_SCALE]);
    }
    case ProbeEnd::long_fade: {
        // As large creatures do: the fade starts once the hit flash has died away,
        // and no after-hit runs during it.
        if (t->after_hit_fn) {
            if (t->sprite.corner_colours[0][0] != 0)
                return true;
            t->after_hit_fn = nullptr;
        }
        const CreatureFade f = creature_long_fade_step(t, probe.rising, probe.late, probe.others, probe.other_count);
        if (f == CreatureFade::payout) {
            t->work[PROBE_WORK_PAYOUTS]++;
            creature_item63_release(t);
        }
        return f != CreatureFade::over;
    }
    default:
        return creature_dying_step(t, creature_alpha(t) == 255);
    }
}

void probe_post_update(Task* t)
{
    // A defeated probe registers no boxes while its ending plays.
    if (t->life <= 0)
        return;
    CreatureBoxes boxes = probe.boxes;
    boxes.contact_value = t->ints[4];
    if (probe.proxy) {
        boxes.body_owner = static_cast<Task*>(t->ptrs[PROBE_PTR_PROXY]);
        boxes.body_by_proxy = true;
    }
    creature_register_pair(t, boxes);
}

bool probe_hit(Task* t)
{
    HitRule rule = probe_standard_rule(t);
    if (probe.proxy)
        rule.damage_from = static_cast<Task*>(t->ptrs[PROBE_PTR_PROXY]);
    // Runs last, so a case can override the proxy as the source of damage too.
    if (probe.adjust)
        probe.adjust(rule);
    probe_last_hit = creature_after_hit(t, rule);
    if (probe_last_hit == CreatureHit::defeated) {
        // The glow copy starts opaque and at full size; these are set whichever ending is chosen.
        t->work[PROBE_WORK_COPY_ALPHA] = 255;
        t->floats[PROBE_FLOAT_COPY_SCALE] = 1.0f;
    }
    return probe_last_hit != CreatureHit::gone;
}
