#include "support/light_scene.h"

#include <string>

#include "effects/bubble.h"
#include "effects/fx.h"
#include "effects/hurt.h"
#include "render/view.h"

namespace {

constexpr int16_t PARENT_LIST = 17;
constexpr int16_t LIGHT_LIST = 18;

bool parent_update(Task*)
{
    return true;
}

void parent_create(Task* t)
{
    t->update_fn = parent_update;
    t->view = 0;
    t->depth = 20;
}

}  // namespace

void light_scene_start(ObjectBench& bench, LightScene& scene)
{
    bench.anim_grid(0, 112, 16, 16, 16);
    bench.anim_grid(26, 112, 32, 32, 32);
    bench.anim_grid(222, 6, 64, 64, 6, 0, 512);
    foreground_depth = 20;
    object_depth_base = 15;
    for (int row = 0; row < 48; row++)
        bench.show_room(std::string(64, 'w').c_str(), {{'w', 5}}, 0, row);
    bench.player(300, 300);
    scene.parents.clear();
    for (int i = 0; i < LIGHT_SCENE_LIGHTS; i++) {
        task_spawn_pos.x = float(20 + i * 19);
        // The remainder applies to i * 11 alone: light 31 stands at x = 609, y = 60 + 341 = 401.
        task_spawn_pos.y = float(60 + i * 11 % 360);
        Task* parent = task_create(PARENT_LIST, parent_create);
        scene.parents.push_back(parent);
        // Pulsing in size and brightness, each its own way round.
        for (int32_t v : {0, 6 + i % 5, 20 + i % 7, 2, i % 3, 0})
            task_push_int(v);
        for (float v : {0.0f, 0.0f, 0.8f, 1.2f, 255.0f, 120.0f})
            task_push_float(v);
        task_push_ptr(parent);
        task_create(LIGHT_LIST, fx_child_overlay_create);
    }
    scene.frame = 0;
    scene.bubbles_made = 0;
    scene.hurts_made = 0;
}

void light_scene_step(ObjectBench& bench, LightScene& scene)
{
    Task* player = bench.player_stand_in();
    // The live count is taken once and n then climbs per spawn, so a failed spawn cannot keep the
    // loop going.
    for (int n = ObjectBench::count_made_by(fx_bubble_create); n < LIGHT_SCENE_BUBBLES; n++, scene.bubbles_made++) {
        const int k = scene.bubbles_made;
        fx_spawn_bubble(player, float(20 + k * 37 % 600), float(200 + k * 53 % 270));
    }
    for (int n = ObjectBench::count_made_by(fx_player_hurt_create); n < LIGHT_SCENE_HURTS; n++, scene.hurts_made++)
        fx_start_player_hurt_effect(player->x + float(scene.hurts_made % 5 * 4), player->y, player);
    scene.frame++;
    bench.step();
}
