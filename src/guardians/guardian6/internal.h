// Helpers guardian 6's files share. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"
#include "core/task_ref.h"

struct AnimInstance;

namespace guardian6 {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

enum : int {
    SE_PRIORITY = 15,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    VIEW_W = 640,
    VIEW_H = 480,
};

// The scroll of the task's view: what "screen base" means for every child.
struct Base {
    float x, y;
};
Base screen_base(const Task* t);

uint8_t alpha_of(const Task* t);
void set_alpha(Task* t, uint8_t a);
// The alpha moved by `step` toward 0 or 255; the new value.
uint8_t fade_alpha(Task* t, int step);
void set_rgb(Task* t, uint8_t v);

// Sound `id` by the bank entry at priority 15 and centre pan.
void play(int id, float pitch, float volume = 1.0f);

// (x, y) room position; the child shares the parent's view. The inert record
// when the pool is full.
Task* spawn_child(const Task* parent, int16_t list, float x, float y, TaskFn creator);

// Draws cell `cell` of set 219 through the task's sprite as one quad of size
// w x h at screen point (x, y) (its top-left corner), turned by `rotation`
// degrees about (px, py) when not 0.
void draw_cell_quad(Task* t, uint16_t cell, float x, float y, float w, float h, uint8_t alpha, float rotation = 0.0f,
                    float px = 0.0f, float py = 0.0f);
// Quads of set 219's cells drawn together as one batch, as draw_cell_quad draws each.
struct CellQuad {
    uint16_t cell;
    float x, y, w, h;
    uint8_t alpha;
    float rotation, px, py;
};
void draw_cell_quads(Task* t, const CellQuad* quads, int count);
// The cell's own size, or 0 x 0 for a cell the set lacks.
void cell_size(uint16_t cell, float& w, float& h);

AnimInstance* model(const Task* t, int n);
// The next key of the model, its tween toward the one after at the tempo.
void next_key(AnimInstance* m, float tempo);
// One frame of the model's tween; at its end, the next key (null is ignored).
void advance(AnimInstance* m, float tempo);
// The model's sequence n when its set has it, else 0, from key 0 toward key 1.
void start_sequence(AnimInstance* m, uint16_t n, float tempo);
// The tempo of the guardian's level, 1.5 - 0.25 level, kept positive.
float base_tempo(const Task* t);
// A rumble of that many frames on the task's list.
void rumble(Task* t, int32_t frames);
// The body meets the floor: dust under it, the screen shakes, a rumble.
void thud(Task* t);

}  // namespace guardian6
