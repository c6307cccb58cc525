#include "app/boot_loading.h"

#include "app/game.h"
#include "core/subslot.h"
#include "core/system.h"
#include "core/task.h"
#include "platform/clock.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/data_fault.h"
#include "screens/title.h"

SubSlotPool* boot_loading_pool = nullptr;
std::atomic<uint8_t> boot_loading_handing_over{0};
int32_t boot_loading_state = 0;
uint32_t boot_loading_last_step = 0;

void boot_loading_reset()
{
    boot_loading_pool = nullptr;
    boot_loading_handing_over.store(0);
    boot_loading_state = 0;
    boot_loading_last_step = 0;
}

// The composition that shows the game target unchanged, but for its alpha.
static void boot_loading_set_composition(uint8_t alpha)
{
    gx_comp_stage = 4;
    gx_comp_offset = GxCompOffset{0.0f, 0.0f};
    gx_comp_size = GxCompSize{640.0f, 480.0f};
    gx_comp_colour = GxCompColour{alpha, 0, 0, 0};
}

void game_boot_loading_start()
{
    boot_loading_set_composition(255);
    boot_loading_pool = task_subslot_pool_create(BOOT_LOADING_POOL_SIZE);
    for (int i = 0; i < BOOT_LOADING_EMPTY_FRAMES; i++) {
        gx_present_without_mask();
        clock_sleep_ms(16);
    }
    tex_load_loading_picture();
    task_subslot_start(boot_loading_pool, game_boot_loading_slot_init);
    game_set_state(GAME_STATE_LOADING);
}

void game_boot_loading_slot_init(SubSlot* slot)
{
    boot_loading_last_step = clock_ms();
    slot->ptrs[0] = loading_picture_sprite;
    slot->t.i = 0;
    slot->vars[BOOT_VAR_COUNTER].i = 0;
    slot->vars[BOOT_VAR_FADE_ALPHA].i = 255;
    slot->vars[BOOT_VAR_PHASE].i = 0;
    slot->vars[BOOT_VAR_CROSS_FADE].i = 0;
    slot->vars[BOOT_VAR_RISE].i = 0;
    slot->vars[BOOT_VAR_BLINK].i = 0;
    slot->vars[BOOT_VAR_BAR].i = 0;
    slot->update_fn = game_boot_loading_step;
}

// One piece of the picture: a source rectangle (left, top, right, bottom) drawn
// at its own size with its top-left corner at (x, y).
static void boot_loading_piece(SpriteRecord* sprite, float left, float top, float right, float bottom, float x,
                               float y, int32_t alpha)
{
    sprite_set_uv_rect(sprite, left, top, right - left, bottom - top);
    sprite_emit_quad(sprite, x, y, -30.0f, uint8_t(alpha), 0);
}

static void boot_loading_advance_phase(SubSlot* slot)
{
    int32_t& counter = slot->vars[BOOT_VAR_COUNTER].i;
    int32_t& phase = slot->vars[BOOT_VAR_PHASE].i;
    int32_t& cross_fade = slot->vars[BOOT_VAR_CROSS_FADE].i;
    int32_t& rise = slot->vars[BOOT_VAR_RISE].i;
    int32_t& blink = slot->vars[BOOT_VAR_BLINK].i;
    int32_t& bar = slot->vars[BOOT_VAR_BAR].i;
    switch (phase) {
    case 0:
        if (++rise == 30)
            phase = 1;
        break;
    case 1:
        if (++counter > 20) {
            counter = 0;
            phase = 2;
        }
        break;
    case 2:
        if (++bar == 40)
            phase = 3;
        break;
    case 3:
        cross_fade += 5;
        if (cross_fade > 250) {
            cross_fade = 255;
            phase = 4;
        }
        break;
    case 5:
        if (++counter > 2) {
            blink++;
            counter = 0;
        }
        if (blink == 3)
            phase = 6;
        break;
    default:  // 4, 6 and 7 wait
        break;
    }
}

static void boot_loading_draw(SubSlot* slot, SpriteRecord* sprite)
{
    int32_t cross_fade = slot->vars[BOOT_VAR_CROSS_FADE].i;
    int32_t rise = slot->vars[BOOT_VAR_RISE].i;
    int32_t bar = slot->vars[BOOT_VAR_BAR].i;
    int32_t blink = slot->vars[BOOT_VAR_BLINK].i;
    float risen = float(256 - 2.4 * rise);
    float risen_top = float(236 - 2.4 * rise);

    gx_begin(GX_QUADS, cross_fade < 255 ? 40 : 32);
    if (cross_fade < 255)
        boot_loading_piece(sprite, 0, 168, 360, 240, 140, risen, 255 - cross_fade);  // A
    boot_loading_piece(sprite, 0, 241, 380, 331, 130, 166, cross_fade);               // B
    boot_loading_piece(sprite, 390, 254, 488, 326, float(41 + 11.5 * bar), risen, 255);  // C
    boot_loading_piece(sprite, 0, 0, 100, 93, 40, risen_top, 255);                    // D, left
    boot_loading_piece(sprite, 0, 0, 100, 93, 500, risen_top, 255);                   // D, right
    boot_loading_piece(sprite, 0, 73, 292, 167, 210, risen_top, 255);                 // E
    static const float blink_rects[4][4] = {
        {290, 64, 364, 158}, {355, 64, 427, 158}, {425, 64, 499, 158}, {427, 156, 499, 250}};
    const float* f = blink_rects[blink >= 0 && blink <= 3 ? blink : 3];
    boot_loading_piece(sprite, f[0], f[1], f[2], f[3], 138, risen_top, 255);  // F
    if (cross_fade < 255)
        boot_loading_piece(sprite, 0, 332, 460, 362, 90, 256, 255 - cross_fade);  // G
    boot_loading_piece(sprite, 0, 362, 460, 392, 90, 256, cross_fade);            // H
    boot_loading_piece(sprite, 0, 0, 460, 74, 90, float(256 + rise), 255);         // I
    gx_end();
}

static void boot_loading_advance_sequence(SubSlot* slot)
{
    int32_t& counter = slot->vars[BOOT_VAR_COUNTER].i;
    int32_t& fade_alpha = slot->vars[BOOT_VAR_FADE_ALPHA].i;
    int32_t& phase = slot->vars[BOOT_VAR_PHASE].i;
    switch (slot->t.i) {
    case 0:
        if (boot_loading_state > GAME_STATE_LOADING)
            slot->t.i = 1;
        break;
    case 1:
        if (phase == 4) {
            phase = 5;
        } else if (phase == 6) {
            slot->t.i = 2;
            phase = 7;
        }
        break;
    case 2:
        if (fade_alpha > 5) {
            fade_alpha -= 5;
        } else {
            fade_alpha = 0;
            counter = 0;
            slot->t.i = 3;
        }
        break;
    case 3:
        if (++counter > 10) {
            boot_loading_state = BOOT_LOADING_DONE;
            slot->t.i = 4;
            counter = 0;
        }
        break;
    default:
        break;
    }
}

bool game_boot_loading_step(SubSlot* slot)
{
    uint32_t now = clock_ms();
    if (now - boot_loading_last_step < uint32_t(BOOT_LOADING_STEP_MS))
        return true;
    boot_loading_last_step = now;

    // No sprite record when the picture could not be given memory: the screen
    // then stays black but runs its course.
    auto* sprite = static_cast<SpriteRecord*>(slot->ptrs[0]);
    if (sprite)
        sprite_set_colours(sprite, 0, 0, 0, 255);
    gx_begin_frame();
    if (sprite)
        sprite_bind_texture(sprite);
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(2);
    boot_loading_advance_phase(slot);
    if (sprite)
        boot_loading_draw(slot, sprite);
    boot_loading_advance_sequence(slot);

    boot_loading_set_composition(uint8_t(slot->vars[BOOT_VAR_FADE_ALPHA].i));
    gx_present();
    return true;
}

int svc_boot_loading_tick(void* arg)
{
    if (system_flag(SYSF_HALTED))
        return 0;
    if (system_flag(SYSF_STOPPING))
        return system_flag(SYSF_DATA_LOADED) ? 1 : 0;
    int32_t state = game_state.load();
    if (state < 1 || state > 3)
        return 1;
    boot_loading_state = state;
    auto* pool = static_cast<SubSlotPool*>(arg);
    task_subslot_pool_run(pool);
    if (boot_loading_state == BOOT_LOADING_DONE && game_state.load() < GAME_STATE_QUIT) {
        boot_loading_hand_over(pool);
        return 0;
    }
    return 1;
}

void boot_loading_hand_over(SubSlotPool* pool)
{
    task_subslot_pool_free(pool);
    if (pool == boot_loading_pool)
        boot_loading_pool = nullptr;
    tex_free_loading_picture();
    // The task comes before the state: once the state says 4 the game thread runs
    // frames, and the scheduler is its alone from then on. A quit may land at any
    // moment up to the state change; the game thread's quit waits while the
    // scheduler is held here, and a task made for a game that will not run is
    // taken back.
    boot_loading_handing_over.store(1);
    // A data tree that cannot start a game says why instead of going on to the title.
    Task* check = task_create(0, data_fault_found.load() ? data_fault_create : title_startup_check_create);
    if (!game_set_state(GAME_STATE_RUNNING) && check)
        task_kill_with_destroy(check);
    boot_loading_handing_over.store(0);
}
