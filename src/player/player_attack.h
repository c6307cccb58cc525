// The main weapon's attack objects, which place the swing's hit rectangles.
//
// Attack object slots: ints[0] fast-swing count, ints[1] kind, ints[2] attack id;
// work[0] frame counter, work[1] damage, work[2] second counter.
// Second object slots: the same ints and ints[3] the attack id again; work[0]
// frame counter, work[1] released, work[2] damage, work[3] facing and work[4]
// pose key copied from the player, x, y and z its position and depth.
#pragma once
#include <cstdint>

struct Task;

// A hit rectangle relative to the player's top-left corner.
struct AttackRect {
    float x, y, width, height;
};

enum : int {
    ATTACK_KIND_COUNT = 8,
    ATTACK_SECOND_MAX_RECTS = 3,
};

// Creation callbacks (ints: fast-swing count, attack kind 1..8, attack id).
void player_attack_create(Task* task);
void player_attack2_create(Task* task);

bool player_attack_update(Task* task);
void player_attack_post_update(Task* task);
bool player_attack_after_hit(Task* task);

bool player_attack2_update(Task* task);
void player_attack2_post_update(Task* task);
bool player_attack2_after_hit(Task* task);
void player_attack2_draw(Task* task);

// The attack object's rectangle of a kind, facing (0 left, 1 right) and frame row;
// rows past the table's last give the last. False for a kind outside 1..8.
bool player_attack_rect(int32_t kind, int32_t facing, int32_t row, AttackRect* rect);
// The second object's rectangles of a kind, speed, facing and frame; returns how
// many (0..3) were written.
int32_t player_attack2_rects(int32_t kind, bool fast, int32_t facing, int32_t frame,
                             AttackRect rects[ATTACK_SECOND_MAX_RECTS]);
