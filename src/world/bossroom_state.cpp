/*
 * Keeps the storage behind a guardian room's fight and returns it to start-up values. The clearing
 * is split in two: one reset covers the fight itself, the other the guardians' shared words and
 * the corridor's vanishing point, so a full restart needs both. The slot number also chooses the
 * picture that goes into the field texture, so it has to be set before the picture is loaded.
 */
#include "world/bossroom_state.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "render/texture.h"

FieldMap* boss_map = nullptr;
uint8_t bossroom_curtain_active = 0;
uint8_t bossroom_curtain_first = 0;
uint8_t bossroom_curtain_last = 0;
ArenaDrift arena_drift = {};
CorridorPoint corridor_vanishing_point = {};
Task* bossroom_curtain_parent = nullptr;
int32_t bossroom_slot = -1;
Task* bossroom_guardian = nullptr;
uint32_t bossroom_guardian_serial = 0;
int32_t bossroom_exit_table[8] = {};
PlacementFlagOp* bossroom_gate_actions = nullptr;
int32_t bossroom_gate_action_count = 0;
float bossroom_entry_x = 0.0f, bossroom_entry_y = 0.0f;
Task* bossroom_banner = nullptr;
uint32_t bossroom_banner_serial = 0;

int32_t guardian_state_words[3] = {};
uint8_t guardian_active = 0;
int32_t guardian_counter = 0;

void bossroom_reset()
{
    boss_map = nullptr;
    bossroom_curtain_active = bossroom_curtain_first = bossroom_curtain_last = 0;
    arena_drift = {};
    bossroom_curtain_parent = nullptr;
    bossroom_slot = -1;
    bossroom_guardian = nullptr;
    bossroom_guardian_serial = 0;
    std::fill(std::begin(bossroom_exit_table), std::end(bossroom_exit_table), 0);
    // Only the pointer is dropped; the actions themselves are not freed here.
    bossroom_gate_actions = nullptr;
    bossroom_gate_action_count = 0;
    bossroom_entry_x = bossroom_entry_y = 0.0f;
    bossroom_banner = nullptr;
    bossroom_banner_serial = 0;
}

TaskRef bossroom_guardian_ref()
{
    TaskRef r;
    r.task = bossroom_guardian;
    r.serial = bossroom_guardian_serial;
    return r;
}

void bossroom_load_picture()
{
    if (bossroom_slot < 0)
        return;
    char name[16];
    // The remainder keeps the number to two digits, so slot 7 gives "b07.png" and the name fits
    // the buffer.
    std::snprintf(name, sizeof name, "b%02d.png", int(bossroom_slot % 100));
    tex_load_data_file(&field_texture, name);
}

void guardians_reset()
{
    for (int32_t& w : guardian_state_words)
        w = 0;
    guardian_active = 0;
    guardian_counter = 0;
    corridor_vanishing_point = {};
}
