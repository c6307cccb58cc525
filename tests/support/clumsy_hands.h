// Hands that are not quite where the eyes want them: between the key-driven
// fighter (support/fighter.h) and the keys the game reads. Each press of jump
// or of the swing comes up to `late` frames after the fighter called for it,
// one swing in `stray` goes out long after its moment, at nothing, and every
// aim is off by up to `aim` pixels each way, drawn anew as each swing goes
// out. The walk keys pass as they are. Seeded, so that a run repeats.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "support/drawn_frame.h"

struct ClumsyHands {
    explicit ClumsyHands(uint32_t seed);

    int late = 8;        // the most frames a press comes late
    float aim = 12.0f;   // the most pixels an aim is off, across and up or down
    int stray = 8;       // one swing in this many goes out at nothing
    // How late a stray swing goes out: long after its moment has passed.
    int stray_from = 16, stray_to = 32;

    // The fighter's keys for the next frame in, the keys the hands hold out.
    void hold(std::vector<int>& keys);
    // Where the hands aim at `target`.
    SeenBox aimed(const SeenBox& target) const;

private:
    struct Press {
        int action;
        int wait = -1;       // frames until a called-for press goes out; -1 none due
        bool was = false;    // the fighter held it the frame before
        bool down = false;   // the hands hold it down
    };
    std::mt19937 rng;
    Press presses[2];
    float off_x = 0.0f, off_y = 0.0f;
    int draw(int lo, int hi);
    void new_aim();
};
