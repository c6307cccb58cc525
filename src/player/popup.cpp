/*
 * Shows a gain as an icon with up to three digits beside it, all cut from one row of a texture.
 * The spawn call hands the id and amount over as pushed task ints, and the create callback turns
 * them once into texel columns and a vertex count. Update then moves or fades the task, while draw
 * builds its quads from the stored values. A pop-up first rises at a falling speed, then stands
 * still and loses alpha until update returns false.
 */
#include "player/popup.h"

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr int16_t POPUP_TASK_LIST = 16;
constexpr int32_t POPUP_DEPTH = -15;
constexpr uint32_t POPUP_PAUSE_MASK = 2;
constexpr float ICON_ROW = 546.0f;
constexpr float ICON_SIZE = 14.0f;
constexpr float DIGIT_WIDTH = 10.0f;
constexpr float DIGIT_COLUMN = 508.0f;  // digit 0; each next digit 10 texels on
constexpr float RISE_SPEED = -3.0f;
constexpr float RISE_SLOWDOWN = 0.3f;
constexpr int32_t FADE_STEP = 5;
// Three digit places: larger gains show as the most that fits.
constexpr int32_t AMOUNT_SHOWN_MAX = 999;

// Ids outside the table get column 480, the same as its second entry (id 106).
float icon_column(int32_t id)
{
    static const float columns[] = {466, 480, 368, 382, 396, 410, 424, 438, 452, 466, 494};  // 105..115
    if (id >= ITEM_LIFE && id <= ITEM_EXPERIENCE)
        return columns[id - ITEM_LIFE];
    return 480.0f;
}

}  // namespace

void inv_gain_popup_spawn(int32_t index, int32_t id, int32_t amount)
{
    if (flag_words[1] & INV_FW1_NO_POPUP)
        return;
    if (!player_task)
        return;
    task_spawn_pos.x = player_task->base_x;
    // Index 0 starts 12 units above the player's base_y and index 1 starts 22 above, so gains of
    // one batch stand in separate rows.
    task_spawn_pos.y = player_task->base_y - 2.0f - 10.0f * float(index + 1);
    // The push order must match GAIN_POPUP_INT_ID and GAIN_POPUP_INT_AMOUNT, by which create reads
    // the values back.
    task_push_int(id);
    task_push_int(amount);
    Task* t = slot_spawn(POPUP_TASK_LIST, inv_gain_popup_create);
    if (t && t->create_fn == inv_gain_popup_create)
        t->view = view_index;
}

void inv_gain_popup_create(Task* t)
{
    sprite_init_on_system_texture2(&t->sprite);
    t->depth = POPUP_DEPTH;
    t->pause_mask = POPUP_PAUSE_MASK;
    t->view = view_index;
    t->update_fn = inv_gain_popup_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = inv_gain_popup_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->floats[GAIN_POPUP_FLOAT_U] = icon_column(t->ints[GAIN_POPUP_INT_ID]);
    t->floats[GAIN_POPUP_FLOAT_VY] = RISE_SPEED;
    t->state = 0;
    t->orient = 0;  // its quads are drawn in it

    int32_t amount = t->ints[GAIN_POPUP_INT_AMOUNT];
    if (amount > AMOUNT_SHOWN_MAX)
        amount = AMOUNT_SHOWN_MAX;
    if (amount < 0)
        amount = 0;
    // Highest place first, without leading zeros: 307 gives 3, 0, 7 and 16 vertices, 42 gives 4, 2
    // and 12 vertices, and 0 still shows one digit.
    int32_t* digit = &t->work[GAIN_POPUP_WORK_DIGIT];
    int32_t places;
    if (amount >= 100) {
        digit[0] = amount / 100;
        digit[1] = amount / 10 % 10;
        digit[2] = amount % 10;
        places = 3;
    } else if (amount >= 10) {
        digit[0] = amount / 10;
        digit[1] = amount % 10;
        places = 2;
    } else {
        digit[0] = amount;
        places = 1;
    }
    // Each digit is replaced by its texel column, so 7 becomes 508 + 70 = 578.
    for (int i = 0; i < places; i++)
        digit[i] = int32_t(DIGIT_COLUMN) + 10 * digit[i];
    t->work[GAIN_POPUP_WORK_VERTICES] = 4 * (places + 1);
}

bool inv_gain_popup_update(Task* t)
{
    float& vy = t->floats[GAIN_POPUP_FLOAT_VY];
    // The speed runs -3.0, -2.7 and so on up to 0, a rise of about 16.5 units in some ten updates.
    if (t->state == 0) {
        if (vy < 0.0f) {
            t->y += vy;
            vy += RISE_SLOWDOWN;
        } else {
            vy = 0.0f;
            t->state = 1;
        }
        return true;
    }
    // The test is for exactly 0 on a byte, so alpha has to be a multiple of FADE_STEP: 255 gets
    // there in 51 steps, while other values would wrap round first.
    if (t->sprite.corner_colours[0][3] == 0)
        return false;
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(corner[3] - FADE_STEP);
    return true;
}

void inv_gain_popup_draw(Task* t)
{
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(2);
    obj_screen_position(t);
    const float z = float(object_depth_base + 10);
    const uint8_t alpha = s->corner_colours[0][3];
    const int32_t vertices = t->work[GAIN_POPUP_WORK_VERTICES];
    gx_begin(GX_QUADS, uint32_t(vertices));
    sprite_set_uv_keep_size(s, t->floats[GAIN_POPUP_FLOAT_U], ICON_ROW, ICON_SIZE, ICON_SIZE);
    s->width = ICON_SIZE;
    s->height = ICON_SIZE;
    sprite_emit_quad(s, t->draw_x, t->draw_y, z, alpha, t->orient);
    s->width = DIGIT_WIDTH;
    // One quad is the icon and the rest are digits: 12 vertices leave 12 / 4 - 1 = 2. The quads
    // emitted must add up to the count given to gx_begin.
    for (int i = 0; i < vertices / 4 - 1; i++) {
        sprite_set_uv_keep_size(s, float(t->work[GAIN_POPUP_WORK_DIGIT + i]), ICON_ROW, DIGIT_WIDTH, ICON_SIZE);
        sprite_emit_quad(s, t->draw_x + 15.0f + 10.0f * float(i), t->draw_y, z, alpha, t->orient);
    }
    gx_end();
}
