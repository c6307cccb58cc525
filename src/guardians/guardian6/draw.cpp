// Guardian 6 drawn by form: the intro's silhouette, the first form, the
// transformation's cross-fade, the second form with its wing, the broken body
// under its glows, and the cast glow of an attack. Game thread only.
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"

using namespace guardian6;

namespace {

enum : int {
    CELL_CAST = 60,
    CELL_SMALL_GLOW = 65,
    CELL_LARGE_GLOW = 68,
    FIRST_FRAGMENT = 14,
    SMALL_GLOWS = 14,
    LARGE_GLOWS = 4,
    GLOW_TURN = 270,
};

// Subtracts without going below zero, so a glow with a head start to make up stays dark until the
// common level passes it.
int32_t above(int32_t v, int32_t less)
{
    return v > less ? v - less : 0;
}

// Clamps before narrowing; a plain cast would turn 260 into 4.
uint8_t byte_of(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A glow of w x h centred on the part's screen point, turned about it.
CellQuad glow(const Task* t, const AnimPartState* part, uint16_t cell, float w, float h, int32_t alpha)
{
    const Base b = screen_base(t);
    const float cx = t->x - b.x + part->x, cy = t->y - b.y + part->y;
    // The quad's corner is half its size up and left of the centre, and the same centre is given
    // as the pivot, so the 270-degree turn does not shift it.
    return {cell, cx - w / 2.0f, cy - h / 2.0f, w, h, byte_of(alpha), float(GLOW_TURN), cx, cy};
}

// The glows spread out from part 0, as the others trail the common level by 10, 20 or 30. At level
// 15 part 0 has alpha 15, the plain parts 5 and the rest 0; at 255 they have 255, 245, 235 and
// 225.
void small_glows(Task* t, const AnimInstance* body)
{
    const int32_t w10 = t->work[GUARDIAN6_WORK_DEFEAT_GLOW];
    CellQuad quads[SMALL_GLOWS];
    int n = 0;
    for (int i = 0; i < SMALL_GLOWS; i++) {
        const AnimPartState* part = body->parts_by_id[i];
        if (!part)
            continue;
        float s = 0.75f;
        int32_t a = above(w10, 10);
        if (i == 0) {
            s = 1.0f;
            a = w10;
        } else if (i == 6 || i == 7 || i == 12 || i == 13) {
            s = 0.6f;
            a = above(w10, 30);
        } else if (i == 8 || i == 9) {
            s = 0.8f;
            a = above(w10, 20);
        }
        // The part number offsets the cell so that neighbouring parts are out of step: with
        // anim_seq 0, parts 0, 1 and 2 show cells 65, 66 and 67, and with anim_seq 2 part 2 shows
        // 66.
        const uint16_t cell = uint16_t(CELL_SMALL_GLOW + ((i % 3) + t->anim_seq) % 3);
        quads[n++] = glow(t, part, cell, 100.0f * s, 60.0f * s, a);
    }
    draw_cell_quads(t, quads, n);
}

// Four larger glows at the full common level, laid over the body after it is drawn. The shift
// column plays the same part as the part number does in small_glows. A missing part leaves no gap,
// since n counts only the quads filled.
void large_glows(Task* t, const AnimInstance* body)
{
    const int32_t w10 = t->work[GUARDIAN6_WORK_DEFEAT_GLOW];
    const struct {
        int id, shift;
        float w, h;
    } glows[LARGE_GLOWS] = {{0, 0, 100, 60}, {1, 0, 60, 36}, {5, 1, 90, 54}, {10, 2, 100, 60}};
    CellQuad quads[LARGE_GLOWS];
    int n = 0;
    for (const auto& g : glows)
        if (const AnimPartState* part = body->parts_by_id[g.id])
            quads[n++] = glow(t, part, uint16_t(CELL_LARGE_GLOW + (t->anim_seq + g.shift) % 3), g.w, g.h, w10);
    draw_cell_quads(t, quads, n);
}

// Layers the small glows behind the body and the large ones in front. The glows add light and the
// body blends by alpha, so the preset has to be set again at each change of layer.
void broken(Task* t, AnimInstance* body)
{
    const bool glows = t->work[GUARDIAN6_WORK_DEFEAT_GLOW] > 0;
    if (t->work[GUARDIAN6_WORK_ATTACKING] != 1) {
        if (glows) {
            gx_set_blend_preset(BLEND_ADD);
            small_glows(t, body);
        }
        gx_set_blend_preset(BLEND_ALPHA);
        anim_draw(t, body, 0.0f, 0.0f);
        if (glows) {
            gx_set_blend_preset(BLEND_ADD);
            large_glows(t, body);
        }
        return;
    }
    // The fragments are the model's last parts; they fade on their own alpha.
    const AnimPartState* first = body->parts_by_id[FIRST_FRAGMENT];
    // The fragments' place in the part list is found by pointer distance from its start; the parts
    // before it are the body that stays.
    const int32_t split = first ? int32_t(first - body->parts) : 0;
    // The part total comes from the key being shown, and is 0 when there is no set or the sequence
    // is out of its range.
    const int32_t count = body->set && body->sequence < body->set->sequence_count
                              ? body->set->sequences[body->sequence].keys[body->key].part_count
                              : 0;
    const uint8_t kept = alpha_of(t);
    set_alpha(t, byte_of(t->work[GUARDIAN6_WORK_FRAGMENTS]));
    anim_draw_part_range_plain(t, body, 0.0f, 0.0f, split, count);
    // The task's own alpha is lent to the fragments only, and must be back before the rest of the
    // body is drawn with it.
    set_alpha(t, kept);
    gx_set_blend_preset(BLEND_ADD);
    small_glows(t, body);
    gx_set_blend_preset(BLEND_ALPHA);
    anim_draw_part_range(t, body, 0.0f, 0.0f, 0.0f, 0.0f, 0, split);
    gx_set_blend_preset(BLEND_ADD);
    large_glows(t, body);
}

// The attack kind picks model, part and cell. Kinds 0 and 1 glow on the first form's casting part;
// kind 2 uses part 0 of the second body and any other kind part 6. The lowest bit picks the cell,
// so kinds 0 and 2 share 60 and kinds 1 and 3 share 61.
void cast_glow(Task* t)
{
    const int32_t a = t->work[GUARDIAN6_WORK_GLOW];
    if (a <= 0)
        return;
    const int32_t kind = t->work[GUARDIAN6_WORK_ATTACK];
    const bool first = kind < 2;
    const AnimInstance* m = model(t, first ? GUARDIAN6_PTR_FIRST : GUARDIAN6_PTR_BODY);
    const int id = first ? GUARDIAN6_PART_CAST : kind == 2 ? 0 : 6;
    const AnimPartState* part = m ? m->parts_by_id[id] : nullptr;
    if (!part)
        return;
    const uint16_t cell = uint16_t(CELL_CAST + (kind & 1));
    float w = 40.0f, h = 40.0f, half = 20.0f;
    if (first) {
        cell_size(cell, w, h);
        half = 30.0f;
    }
    const Base b = screen_base(t);
    gx_set_blend_preset(BLEND_ADD);
    draw_cell_quad(t, cell, t->x - b.x + part->x - half, t->y - b.y + part->y - half, w, h, byte_of(a));
}

}  // namespace

void guardian6_draw(Task* t)
{
    AnimInstance* a1 = model(t, GUARDIAN6_PTR_FIRST);
    AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    gx_set_blend_preset(BLEND_ALPHA);
    // The state is tested before the form, because during the intro the form's work slot is used
    // for the intro's own step.
    if (t->state <= GUARDIAN6_FADE_IN) {
        if (a1)
            anim_draw_parts(t, a1, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    } else {
        const float bob = t->floats[GUARDIAN6_FLOAT_FALL_Y];
        switch (t->work[GUARDIAN6_WORK_FORM]) {
        case GUARDIAN6_FORM_FIRST:
            if (a1)
                anim_draw(t, a1, 0.0f, 0.0f);
            break;
        case GUARDIAN6_FORM_ENDED: {
            if (a1)
                anim_draw_scaled(t, a1, 0.0f, 0.0f, 0.0f, 0.0f);
            // The second form shows as much as the first has faded.
            const uint8_t kept = alpha_of(t);
            // If the first form has faded to 200, the second is drawn at 55. The old alpha is put
            // back because the fade goes on from it next frame.
            set_alpha(t, uint8_t(255 - kept));
            if (body)
                anim_draw(t, body, 40.0f, 70.0f);
            set_alpha(t, kept);
            break;
        }
        case GUARDIAN6_FORM_SECOND:
            // In the second form this flag shows the wing, drawn first so that the body covers it.
            if (t->work[GUARDIAN6_WORK_ATTACKING] == 1 && model(t, GUARDIAN6_PTR_WING))
                anim_draw(t, model(t, GUARDIAN6_PTR_WING), 0.0f, bob);
            if (body)
                anim_draw(t, body, 0.0f, bob);
            break;
        default:
            if (body)
                broken(t, body);
            break;
        }
    }
    // Drawn last, so the glow lies over whichever form is shown.
    cast_glow(t);
}
