// The test-only creature: it stands where it is made and shows one part of the
// creature pattern at a time. Its look, its boxes, the hit rule its after-hit
// builds and the way it leaves when defeated come from `probe`, which a case
// sets before it makes one (probe_reset gives the common creature).
#pragma once

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"

constexpr CreatureRect PROBE_BODY = {0, 0, 40, 40};

enum : int {
    PROBE_DYING = 1,              // its dying state
    PROBE_WORK_FIRST_DONE = 2,    // the glow fade's first update was taken
    PROBE_WORK_COPY_ALPHA = 3,    // the glow copy
    PROBE_WORK_PAYOUTS = 4,       // the long fade's payouts
    PROBE_FLOAT_COPY_SCALE = 0,
    PROBE_PTR_PROXY = 0,          // with `proxy`: the hit proxy, asked for on every update
};

enum class ProbeEnd { fade, glow, long_fade };

struct ProbeSetup {
    CreatureLook look;
    CreatureBoxes boxes;           // the contact value is p4
    void (*adjust)(HitRule&);      // changes the standard rule on every after-hit (none: as it is)
    ProbeEnd end;
    uint8_t rising, late;          // the long fade's channels
    const TaskRef* others;         // coloured with the long fade
    int other_count;
    bool proxy;                    // a hit proxy takes the blows on the body box
};
extern ProbeSetup probe;
// What the last after-hit of a probe found.
extern CreatureHit probe_last_hit;

void probe_reset();
// Spark on the body, dying state 1, the defeat effect at (x + 20, y + 20) with
// drop kind p1 and drop flag p5.
HitRule probe_standard_rule(Task* t);

void probe_create(Task* t);
bool probe_update(Task* t);
void probe_post_update(Task* t);
bool probe_hit(Task* t);
