#include "guardians/guardians.h"

#include "core/maths.h"
#include "core/task.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"

namespace {

// The bolt pictures by shape: texel rectangle on the sprite's texture and the
// quad's x offset from the segment's position.
struct BoltCell {
    float u, v, width, height, offset_x;
};
constexpr BoltCell bolt_cells[7] = {
    {480, 120, 40, 60, -20}, {520, 120, 60, 60, -40}, {580, 120, 60, 60, -20}, {480, 180, 80, 60, -60},
    {560, 180, 80, 60, -20}, {520, 180, 40, 40, -20}, {560, 180, 40, 40, -20},
};

}  // namespace

void guardian6_sprite_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    // The view position replaces the scroll copy: users refresh it before they
    // read it again.
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    const int32_t shape = t->work[1];
    const BoltCell& c = bolt_cells[shape >= 0 && shape <= 5 ? shape : 6];
    gx_set_blend_preset(4);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&t->sprite, c.u, c.v, c.width, c.height);
    math_set_rotation_about(float(t->work[0]), sx, sy);
    sprite_emit_quad_transformed(&t->sprite, sx + c.offset_x, sy, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
