// The effect objects that other code spawns: hit sparks, glows and particle
// fans, defeat effects, dust, splashes, bubbles, bursts, debris thrown out of a
// rectangle, single effect sprites and the effect bound to a parent object.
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
// A hit spark of the kind (0..4) on the edge of the struck object's box (room
// pixels, like the object's x, y): on the player's side for a blow from the
// player's side (hit_kind bits 0x80FF, while a player exists), else on the side
// away from the object's hit_angle. List 16.
void fx_spawn_hit_spark(Task* struck, float x, float y, float width, float height, uint8_t kind);
// A hit spark of kind 4 at the point (room pixels). List 16.
void fx_spawn_spark_k4(float x, float y);
// A glowing particle at (x, y) moving at speed pixels a frame along angle
// (radians, 0 right, growing toward down). List 16.
void fx_spawn_glow_particle(float x, float y, float speed, float angle);
// A particle fan at (x, y): a turning glow and five particles thrown about the
// direction opposite the given one (whole degrees); colour scheme 0 orange,
// 1 blue, other white. List 15.
void fx_spawn_particle_fan(float x, float y, int16_t direction, uint8_t scheme);
// The defeat effect of a beaten object, centred on (x, y), at the object's depth:
// kind 0 (60 x 60, sound 8, rolls the drop), 1 (sound 86, no drop), 2 (30 x 30,
// sound 84, rolls the drop), other (sound 84, no drop). The drop kind, variant and
// flag go to drop_spawn. List 16.
void fx_spawn_defeat_effect(int32_t kind, Task* object, uint8_t drop_kind, uint8_t drop_variant, float x, float y,
                            int32_t drop_flag);
// The guardians' defeat mark at the screen point (x, y) and depth, on list 15. It
// waits for six converging sparks, then ends the slow motion, shows itself, rises
// away and waits in state 5 until its owner sets state 6.
Task* fx_spawn_defeat_mark(float x, float y, int32_t depth);
// A converging spark at the screen point (x, y) that circles into the mark
// (parent) and is counted by it. List 15.
void fx_spawn_converging_spark(Task* parent, float x, float y);
// The hurt effect bound to the player at the screen point.
void fx_start_player_hurt_effect(float x, float y, Task* parent);

// width x height / 1800 burst particles (at least 1) at random points of the
// rectangle (room pixels), moving out from its centre, as screen objects on the
// task list with the camera layer; depth is handed to every particle.
void fx_spawn_burst_particles(int16_t list, uint8_t layer, int32_t depth, float x, float y, float width,
                              float height);
// One shatter piece per 20 x 20 cell of the rectangle, thrown out from its centre.
void fx_spawn_shatter_pieces(int16_t list, uint8_t layer, int32_t depth, float x, float y, float width,
                             float height);
// The same grid of pieces as sprite pieces on task list 16, drawn at depth with
// the layer plus a random 0..255.
void fx_spawn_shatter_sprites(int16_t depth, int16_t layer, float x, float y, float width, float height);
// Creation callback of the general effect sprite (object type 34), made through
// slot_spawn at the pushed spawn position. Ints: kind (0: cell 34 of animation
// set 26), draw class (10000 and above: the room's top-layer depth), width and
// height, fade-in and fade-out frames, start, peak and end alpha.
void fx_effect_sprite_create(Task* task);
// Creation callback of the rising sprite (cell 71 of animation set 26), made
// through slot_spawn; int 0 the variant 0..3 (mirror and half turn).
void fx_rising_sprite_create(Task* task);
