// The effect objects that other code spawns: hit sparks, glows and particle
// fans, defeat effects, dust, splashes, bubbles, bursts, debris thrown out of a
// rectangle, single effect sprites, blasts, the effects bound to a parent object
// and the player's own effects.
#pragma once
#include <cstdint>

struct Task;

// Start-up state of the effects' shared words, for tests.
void fx_reset();

// The draw depth of a depth class: 0 just behind the room's objects, a negative
// class k further behind (base + 2k - 1), a positive one in front (base + 2k + 9).
// Effects and placed pictures share the rule.
int32_t fx_class_depth(int32_t cls);

// ---- dust ----
// A dust burst of the kind (0..4) at (x, y - 3) in the object's own coordinates,
// drawn at its depth + 1 on layer -10, following it while it releases its
// particles over the width: kind 0 makes 6 particles, 1 16, 2 20, others 8. List 15.
Task* fx_spawn_dust_burst(Task* object, uint8_t kind, float x, float y, float width);
// The same with the caller's count of particles.
Task* fx_spawn_dust_burst_n(Task* object, int16_t count, uint8_t kind, float x, float y, float width);
// The same with the caller's depth, layer and count; the object may be null (the
// burst then does not follow anything).
Task* fx_spawn_dust_burst_ex(uint8_t kind, float x, float y, float width, int32_t depth, int32_t layer, int16_t count,
                             Task* object);
// width x height / 160 puffs (at least 1) of the colour over the rectangle,
// 13 to a dust cloud object, at the depth class, on the task list and view.
void fx_spawn_dust_cloud(int16_t list, uint8_t view, int32_t cls, float x, float y, float width, float height,
                         uint8_t red, uint8_t green, uint8_t blue);
// Grey dust clouds on the object's list and view at the room's creature depth.
void fx_spawn_dust_cloud_at(Task* object, float x, float y, float width, float height);

// ---- splashes and small sprites ----
// The splash where something strikes a surface size pixels wide at the view's
// scroll plus (x, y) (no scroll for a view above 1), at depth + 1: a column for
// any vertical strength v but 0; with v below 0 (upward) on a surface wider than
// 20, four droplets thrown along the spread, and a fifth when the spread is not 0.
// Kind 0 is the first water, other kinds the second. List 16.
void fx_spawn_debris_burst(int size, int depth, uint8_t view, uint8_t kind, float x, float y, float spread, float v);
// A fading sprite of the kind (0..3, mirrored and flipped by kind) at the view's
// scroll plus (x, y), depth + 1; a kind-0 sprite over terrain cell 32 plays the
// step sound unless the last kind-3 sprite turned it off. List 16.
Task* fx_spawn_fading_sprite(uint16_t kind, int32_t depth, uint8_t view, float x, float y);
// A rising sprite of the variant (0..3; others 0) at (x, y) in the current view.
Task* fx_spawn_rising_sprite(uint8_t variant, int16_t list, float x, float y);
// Five rays of the animation set's cells (first cell, + 1, + 3) flying out of
// (x, y) and fading, mirrored on request; texture mode 0 "02comenemy.png", other
// the field's tile picture. List 16.
Task* fx_spawn_ray_flash(int32_t texture_mode, float x, float y, int32_t set_id, int32_t cell, int16_t mirror);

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
// Sparks that will never come (their spawner has gone, or the pool refused
// them): the mark waits for that many fewer. Nothing for a mark that is not
// there.
void fx_defeat_mark_excuse(Task* mark, int32_t sparks);

// ---- effects bound to a parent object ----
// After-hit of shots and child objects: keeps the object while attack_hit is 0;
// 1 ends it with sound 6, any other value ends it silently.
bool fx_update_until_end_request(Task* task);
// The light that follows a parent (pointer argument 0) and is punched into the
// room overlay's fog. Ints: lifetime (0 as long as the parent), scale ramp
// frames, alpha ramp frames, scale and alpha ramp modes (0 hold, 1 restart, 2
// there and back), picture (0 the standard spot of the fog picture); floats:
// offset x and y from the parent, scale from and to, alpha from and to, and for
// a picture other than 0 its width and height.
void fx_child_overlay_create(Task* task);
// The hurt effect on the player: a blinking outline that sheds shards, from the
// screen point (x, y) on; list 15.
void fx_start_player_hurt_effect(float x, float y, Task* parent);
// One air bubble at the player (+27 or +13 by its orientation, +20), drawn
// just in front of it. List 10.
void fx_spawn_player_bubble();
// One air bubble at (x, y), drawn just in front of the object. List 10.
void fx_spawn_bubble(Task* object, float x, float y);
// The warp effect of the kind (0 and 1 turn and darken, 2 sinks) at (x, y),
// the middle of the bottom of the player's box: it freezes and hides the
// player. List 16. The effect, or the scheduler's inert record when none was made.
Task* fx_spawn_warp_effect(uint8_t kind, float x, float y);
// The burst of a used-up item at the player: kind 0 (item 16's picture) or 1
// (item 75's), any other kind particles only. List 15.
void fx_spawn_player_item_burst(int32_t kind);
// The puff burst of a jump in the air at the player's feet. List 14.
void fx_spawn_player_burst3();
// The puff burst at (x, y), drawn at depth + 1. List 14.
void fx_spawn_burst3(float x, float y, float depth);

// ---- particles and pieces ----
// width x height / 1800 burst particles (at least 1) at random points of the
// rectangle (room pixels), moving out from its centre, on the task list and view
// at the depth class.
void fx_spawn_burst_particles(int16_t list, uint8_t view, int32_t cls, float x, float y, float width, float height);
// One shatter piece of the field's tile picture per 20 x 20 cell of the
// rectangle, thrown out from its centre after a short wait.
void fx_spawn_shatter_pieces(int16_t list, uint8_t view, int32_t cls, float x, float y, float width, float height);
// The same grid of pieces as grass sprites on task list 16, drawn at depth with
// the layer plus a random 0..255.
void fx_spawn_shatter_sprites(int16_t depth, int16_t layer, float x, float y, float width, float height);

// ---- creators that other code spawns with its own pushed ints ----
// The effect sprite (object type 34). Ints: kind (0 cell 34, 1 cell 35 of set 26,
// other cell 98 spinning), depth class (above 9999: the room's creature depth),
// width and height, fade-in and fade-out frames, start, hold and end alpha, hold
// frames, spin direction and step.
void fx_effect_sprite_create(Task* task);
// The rising sprite (cell 71 of animation set 26); int 0 the variant 0..3 (mirror
// and half turn).
void fx_rising_sprite_create(Task* task);
// The dust cloud (object type 37). Ints: mode (0 once, 1 again whenever its
// conditions fail and hold, other once on the layer of int 8), depth class,
// width, height, puffs (0..15), red, green, blue, layer.
void fx_dust_cloud_create(Task* task);
// The particle emitter (object type 35); its 26 parameters are described in
// effects/particles.h.
void fx_particle_emitter_create(Task* task);
// A burst particle of the 16 creation ints described in effects/particles.h.
void fx_burst_particle_create(Task* task);
// The blast. Ints: damage (of its category-5 box), scale in percent, frames of
// each picture - 1, depth; the spawn position is its centre. It plays sound 85.
void fx_blast_create(Task* task);
// The blast's post-update (its growing box) and draw, shared by placed blasts.
void fx_blast_register_box(Task* task);
void fx_blast_draw(Task* task);
// The flying glow; int 0 the target choice (above 1, unsigned: the nearer point).
void fx_flying_glow_create(Task* task);
// The aura of a parent (pointer argument 0), where it is made.
void fx_parent_aura_create(Task* task);
// The swinging panel. Ints: travel of its two edges A and B, height, offset of
// the top from y, n (it moves over n + 1 frames), frames per picture, variant.
void fx_quad_effect_create(Task* task);
