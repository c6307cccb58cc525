/*
 * Fills in the tasks that make up the animated title picture. A create function sets a task's
 * start values and installs its callbacks, and the update then turns elapsed time or counted
 * frames into alpha, position or cell. The backdrop and sparkles draw themselves, while a logo
 * writes its colour and height into a background layer that the layer's own task draws. Backdrop
 * and logos share the title's clock through their parent pointer; spawner and sparkles refer to
 * one another by pointer plus serial, so either may end first.
 */
#include "screens/title_intro.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/title.h"
#include "world/bg.h"
#include "world/flags.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr int SCENE_MAP_TITLE = 1;
constexpr int BACKDROP_PICTURE = 0, SPARKLE_PICTURE = 1;
// setup_copy adds one to a nonzero choice, so 1 becomes texture kind 2, which slot_texture maps to
// title_textures[1], the picture the sparkles use too.
constexpr int32_t LAYER_TEXTURE_TITLE01 = 1;  // the layers' tiles come from "title01.png"
constexpr float OPAQUE = 255.0f;
constexpr float LOGO_RISE = -20.0f;

constexpr float BACKDROP_W = 320.0f, BACKDROP_H = 480.0f;
constexpr int32_t BACKDROP_DEPTH = -99;
constexpr int32_t LOGO1_DEPTH = -60, LOGO2_DEPTH = -50;
constexpr int32_t SPARKLE_DEPTH = -48;
constexpr float SPARKLE_CELL = 20.0f, SPARKLE_U = 860.0f, SPARKLE_V = 180.0f;
constexpr int32_t SPARKLE_LAST_CELL = 4;
constexpr int32_t SPARKLE_CELL_FRAMES = 2;

// Where sparkles light up, by a draw of 0..3.
constexpr int16_t sparkle_spots[4][2] = {{104, 48}, {530, 130}, {370, 160}, {210, 130}};

bool skipped()
{
    return (flag_words[2] & TITLE_FW2_INTRO_SKIPPED) != 0;
}

// Milliseconds of the title's clock since the previous frame; the new value is kept.
int32_t clock_delta(Task* t)
{
    const Task* title = static_cast<const Task*>(t->ptrs[INTRO_PTR_PARENT]);
    const int32_t now = title ? title->work[TITLE_WORK_CLOCK] : t->work[INTRO_WORK_CLOCK];
    const int32_t delta = now - t->work[INTRO_WORK_CLOCK];
    t->work[INTRO_WORK_CLOCK] = now;
    return delta;
}

// The clock starts where the title's stands, so each child's fade runs from its
// own creation.
void start_clock(Task* t)
{
    const Task* title = static_cast<const Task*>(t->ptrs[INTRO_PTR_PARENT]);
    t->work[INTRO_WORK_CLOCK] = title ? title->work[TITLE_WORK_CLOCK] : 0;
}

// Rises toward `to`; true once there (clamped).
bool rise(float& value, float by, float to)
{
    // At 0.85 a millisecond, a 16 ms frame adds 13.6. A step from 250 would reach 263.6 and is cut
    // to 255, which also keeps the later cast to a byte from wrapping.
    value += by;
    if (value < to)
        return false;
    value = to;
    return true;
}

// State 0's fade-in: to opaque at `rate` a millisecond, or at once when the
// intro is skipped; state 1 when there.
void fade_in(Task* t, float& alpha, float rate, int32_t delta)
{
    // The skip test comes first, so a skipped intro bypasses rise and depends on the assignment
    // below to reach full alpha.
    if (t->state == 0 && (skipped() || rise(alpha, rate * float(delta), OPAQUE))) {
        alpha = OPAQUE;
        t->state = 1;
    }
}

// Null when the set could not be allocated or holds no layer; callers then leave out their layer
// writes and the task carries on.
BgLayer* logo_layer(Task* t)
{
    auto* set = static_cast<BgLayerSet*>(t->ptrs[LOGO_PTR_LAYERS]);
    return set && set->layers && set->layer_count > 0 ? &set->layers[0] : nullptr;
}

void set_layer_colour(Task* t, uint8_t grey, uint8_t alpha)
{
    if (BgLayer* layer = logo_layer(t)) {
        // One value goes to blue, green and red alike. bg_slot_draw reads these bytes at draw
        // time, so a change needs no new set-up of the layer.
        layer->colour[0] = layer->colour[1] = layer->colour[2] = grey;
        layer->colour[3] = alpha;
    }
}

// A one-layer set over room `room` of the title scene map, drawn with its
// colour subtracted (a logo first shows as a black shape).
void logo_create(Task* t, int32_t room, int32_t depth, TaskBoolFn update)
{
    // With no scene maps the set gets a null scene; scene_room then finds no room and the layer
    // stays without tiles.
    FieldMap* scene = scene_maps ? &scene_maps[SCENE_MAP_TITLE] : nullptr;
    BgLayerSet* set = bg_create(1, 0, scene);
    t->ptrs[LOGO_PTR_LAYERS] = set;
    // A null set is accepted here and ignored. The layer gets its own task at the same depth, so
    // the logo task installs no draw callback.
    bg_set_layer(set, 0, room, depth, 1.0f, 1.0f, 1, 0.0f, 0.0f, 0, 0, 0, 255, BG_COLOUR_SUBTRACT,
                 LAYER_TEXTURE_TITLE01);
    t->depth = depth;
    t->x = t->y = 0.0f;
    t->state = 0;
    start_clock(t);
    t->work[LOGO_WORK_DELTA] = 0;
    t->update_fn = update;
    t->destroy_fn = demo_bg_destroy;
}

// Null means the place is free. Pointer and serial are checked as a pair, so whoever stores one
// must store the other.
Task* sparkle_in(const Task* spawner, int i)
{
    return TaskRef(spawner->ptrs[i], spawner->work[SPAWNER_WORK_SERIAL_FIRST + i]).get();
}

void new_interval(Task* t)
{
    // A draw of 4999 leaves 139 and gives an interval of 144.
    t->work[SPAWNER_WORK_INTERVAL] = rng_below(5000) % 180 + 5;
}

}  // namespace

// ---- backdrop ----

void title_backdrop_create(Task* t)
{
    sprite_init_on_texture(&t->sprite, &title_textures[BACKDROP_PICTURE]);
    t->sprite.width = BACKDROP_W;
    t->sprite.height = BACKDROP_H;
    sprite_set_uv_keep_size(&t->sprite, 0.0f, 0.0f, BACKDROP_W, BACKDROP_H);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = BACKDROP_DEPTH;
    t->z = float(BACKDROP_DEPTH);
    t->floats[BACKDROP_FLOAT_ALPHA] = 0.0f;
    // 255 / 0.85 makes the fade last 300 ms.
    t->floats[BACKDROP_FLOAT_RATE] = 0.85f;
    t->state = 0;
    start_clock(t);
    t->update_fn = title_backdrop_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = title_backdrop_draw;
}

bool title_backdrop_update(Task* t)
{
    const int32_t delta = clock_delta(t);
    fade_in(t, t->floats[BACKDROP_FLOAT_ALPHA], t->floats[BACKDROP_FLOAT_RATE], delta);
    return true;
}

// The picture is the left half; its mirror image completes the screen.
void title_backdrop_draw(Task* t)
{
    const uint8_t alpha = uint8_t(int32_t(t->floats[BACKDROP_FLOAT_ALPHA]));
    gx_set_blend_preset(2);
    sprite_bind_texture(&t->sprite);
    // Eight vertices are two quads of four; the count must match the quads emitted before gx_end.
    gx_begin(GX_QUADS, 8);
    sprite_emit_quad(&t->sprite, 0.0f, 0.0f, t->z, alpha, 0);
    // Starting at x 320 with a width of 320, the mirrored half ends at 640, the screen's right
    // edge.
    sprite_emit_quad(&t->sprite, BACKDROP_W, 0.0f, t->z, alpha, SPRITE_MIRROR);
    gx_end();
}

// ---- logos ----

void title_logo1_create(Task* t)
{
    logo_create(t, 0, LOGO1_DEPTH, title_logo1_update);
    t->floats[LOGO1_FLOAT_DRIFT] = -0.0060606058f;
    t->floats[LOGO1_FLOAT_ALPHA] = 0.0f;
    // Darkness is the grey subtracted from the tiles: 255 leaves black, 0 leaves the picture's own
    // colours.
    t->floats[LOGO1_FLOAT_DARKNESS] = OPAQUE;
    t->floats[LOGO1_FLOAT_ALPHA_RATE] = 0.17f;
    t->floats[LOGO1_FLOAT_DARKNESS_RATE] = 0.85f;
}

// Rises 20 pixels over 3300 ms; fades in as a black shape over 1500 ms, then
// brightens to its own colours over 300 ms.
bool title_logo1_update(Task* t)
{
    const int32_t delta = clock_delta(t);
    t->work[LOGO_WORK_DELTA] = delta;
    float& alpha = t->floats[LOGO1_FLOAT_ALPHA];
    float& darkness = t->floats[LOGO1_FLOAT_DARKNESS];
    // State 2 makes this run once. There is no return, because the code below still has to pass
    // the final height and colour to the layer.
    if (t->state < 2 && skipped()) {
        t->state = 2;
        alpha = OPAQUE;
        darkness = 0.0f;
        t->y = LOGO_RISE;
    }
    // The drift runs in every state: the colours are finished after about 1800 ms, at y near
    // -10.9, and the rise goes on until -20.
    t->y += t->floats[LOGO1_FLOAT_DRIFT] * float(delta);
    if (t->y < LOGO_RISE)
        t->y = LOGO_RISE;
    // setup_copy records which of the two copies it filled last, and that is the one to move.
    // place_copy cuts the height to whole pixels, so -10.9 is drawn at -10.
    if (BgLayer* layer = logo_layer(t))
        layer->copies[layer->newest & 1].y = t->y;
    if (t->state == 0) {
        // Time left over in the frame that reaches 255 is dropped; the darkness starts to fall on
        // the next update.
        if (rise(alpha, t->floats[LOGO1_FLOAT_ALPHA_RATE] * float(delta), OPAQUE))
            t->state = 1;
    } else if (t->state == 1) {
        darkness -= t->floats[LOGO1_FLOAT_DARKNESS_RATE] * float(delta);
        // Clamped before the cast below, where -3 would become 253 and turn the logo almost black
        // again.
        if (darkness <= 0.0f) {
            darkness = 0.0f;
            t->state = 2;
        }
    }
    set_layer_colour(t, uint8_t(int32_t(darkness)), uint8_t(int32_t(alpha)));
    return true;
}

void title_logo2_create(Task* t)
{
    logo_create(t, 1, LOGO2_DEPTH, title_logo2_update);
    t->floats[LOGO2_FLOAT_ALPHA_RATE] = 0.85f;
    t->floats[LOGO2_FLOAT_ALPHA] = 0.0f;
}

bool title_logo2_update(Task* t)
{
    const int32_t delta = clock_delta(t);
    t->work[LOGO_WORK_DELTA] = delta;
    // The update that ends the fade has already written alpha 255, so nothing is left to do
    // afterwards.
    if (t->state != 0)
        return true;
    fade_in(t, t->floats[LOGO2_FLOAT_ALPHA], t->floats[LOGO2_FLOAT_ALPHA_RATE], delta);
    // Grey 0 subtracts nothing, so this logo fades in with its own colours. The write must follow
    // fade_in, or the last step would never reach the layer.
    set_layer_colour(t, 0, uint8_t(int32_t(t->floats[LOGO2_FLOAT_ALPHA])));
    return true;
}

void demo_bg_destroy(Task* t)
{
    // The logo task owns the set; bg_destroy also ends its layer and controller tasks and accepts
    // null.
    bg_destroy(static_cast<BgLayerSet*>(t->ptrs[LOGO_PTR_LAYERS]));
    t->ptrs[LOGO_PTR_LAYERS] = nullptr;
}

// ---- sparkles ----

void title_sparkle_spawner_create(Task* t)
{
    // Slot 0 is also the parent pointer, so after this loop the spawner cannot reach the title's
    // clock and counts updates instead.
    for (int i = 0; i < SPAWNER_SPARKLES; i++) {
        t->ptrs[i] = nullptr;
        t->work[SPAWNER_WORK_SERIAL_FIRST + i] = 0;
    }
    t->work[SPAWNER_WORK_COUNTER] = 0;
    new_interval(t);
    t->update_fn = title_sparkle_spawner_update;
    t->destroy_fn = title_sparkle_spawner_destroy;
}

// A sparkle 5 to 184 frames after the last, at one of four spots.
bool title_sparkle_spawner_update(Task* t)
{
    // With an interval of 5, five updates return here and the sixth goes on.
    if (++t->work[SPAWNER_WORK_COUNTER] <= t->work[SPAWNER_WORK_INTERVAL])
        return true;
    // Restarted before a place is sought, so when all 16 are taken this turn is lost and a whole
    // new interval is waited out.
    t->work[SPAWNER_WORK_COUNTER] = 0;
    new_interval(t);
    int free = 0;
    while (free < SPAWNER_SPARKLES && sparkle_in(t, free))
        free++;
    if (free == SPAWNER_SPARKLES)
        return true;
    // These become the sparkle's ints[0] and ptrs[0], its index and its parent, so they must be
    // pushed before task_create.
    task_push_int(free);
    task_push_ptr(t);
    // The low two bits choose the row: 4998 & 3 is 2, the spot at 370, 160.
    const int16_t* spot = sparkle_spots[rng_below(5000) & 3];
    task_set_spawn_pos(spot[0], spot[1]);
    Task* sparkle = task_create(t->list, title_sparkle_create);
    // The pushed values were meant for this sparkle alone; if none was made, they are cleared
    // here.
    if (!sparkle)
        slot_clear_args();
    t->ptrs[free] = sparkle;
    t->work[SPAWNER_WORK_SERIAL_FIRST + free] = sparkle ? int32_t(sparkle->serial) : 0;
    return true;
}

void title_sparkle_spawner_destroy(Task* t)
{
    for (int i = 0; i < SPAWNER_SPARKLES; i++) {
        if (Task* sparkle = sparkle_in(t, i))
            task_kill_with_destroy(sparkle);
        t->ptrs[i] = nullptr;
    }
}

void title_sparkle_create(Task* t)
{
    sprite_init_on_texture(&t->sprite, &title_textures[SPARKLE_PICTURE]);
    sprite_set_uv_rect(&t->sprite, SPARKLE_U, SPARKLE_V, SPARKLE_CELL, SPARKLE_CELL);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = SPARKLE_DEPTH;
    t->z = float(SPARKLE_DEPTH);
    t->work[SPARKLE_WORK_DELAY] = 0;
    t->work[SPARKLE_WORK_FRAME] = 0;
    const Task* spawner = static_cast<const Task*>(t->ptrs[INTRO_PTR_PARENT]);
    // Kept from creation so that the last update can tell whether this same spawner still exists
    // before writing into it.
    t->work[SPARKLE_WORK_SPAWNER_SERIAL] = spawner ? int32_t(spawner->serial) : 0;
    t->update_fn = title_sparkle_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = title_sparkle_draw;
}

// Five cells of two frames each; at the end it gives its place in the spawner back.
bool title_sparkle_update(Task* t)
{
    if (++t->work[SPARKLE_WORK_DELAY] < SPARKLE_CELL_FRAMES)
        return true;
    t->work[SPARKLE_WORK_DELAY] = 0;
    // The tenth update raises the cell to 5 and falls through to the end, so cell 4 is the last
    // one shown.
    if (++t->work[SPARKLE_WORK_FRAME] <= SPARKLE_LAST_CELL)
        return true;
    const int32_t i = t->ints[SPARKLE_INT_INDEX];
    Task* spawner = TaskRef(t->ptrs[INTRO_PTR_PARENT], t->work[SPARKLE_WORK_SPAWNER_SERIAL]).get();
    if (spawner && i >= 0 && i < SPAWNER_SPARKLES)
        spawner->ptrs[i] = nullptr;
    return false;
}

void title_sparkle_draw(Task* t)
{
    gx_set_blend_preset(4);
    sprite_bind_texture(&t->sprite);
    // Set again at each draw because the cell changes: cell 3 starts at u 860 + 3 * 20 = 920.
    sprite_set_uv_rect(&t->sprite, SPARKLE_U + SPARKLE_CELL * float(t->work[SPARKLE_WORK_FRAME]), SPARKLE_V,
                       SPARKLE_CELL, SPARKLE_CELL);
    sprite_draw_quad(&t->sprite, t->x, t->y, t->z, 0);
}
