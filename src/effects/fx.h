// The effect objects that other code spawns: dust, splashes, bubbles, bursts and
// the effect bound to a parent object.
#pragma once
#include <cstdint>

struct Task;

// A dust burst of the kind (0..4) at (x, y - 3) in the object's own coordinates,
// drawn at its depth + 1; the particles spread over the width.
Task* fx_spawn_dust_burst(Task* object, uint8_t kind, float x, float y, float width);
// count splash pieces of kind 0 (shallow) or 1 (deep) around the view's scroll
// plus (x, y) (no scroll for a view above 1), thrown along (dx, dy).
void fx_spawn_debris_burst(float count, float depth, float view, float kind, float x, float y, float dx, float dy);
// A fading sprite of the frame at the view's scroll plus (x, y).
void fx_spawn_fading_sprite(uint16_t frame, int32_t depth, int32_t view, float x, float y);
// One air bubble at the player.
void fx_spawn_player_bubble();
// The double jump's three particles at the player's feet.
void fx_spawn_player_burst3();
// Creation callback of an effect bound to a parent task (pointer argument 0).
void fx_child_overlay_create(Task* task);
// A hit spark of the kind on the side of the struck box (room pixels) that faces
// the striker.
void fx_spawn_hit_spark(Task* struck, float x, float y, float width, float height, int32_t kind);
// The hurt effect bound to the player at the screen point.
void fx_start_player_hurt_effect(float x, float y, Task* parent);
