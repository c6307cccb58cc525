/*
 * Sets up a repeatable load of particles and dust: the start function fills the bench and zeroes
 * the counters, then each step may add a burst before the bench runs one frame. Start must come
 * first, because a step picks from the walkers it stored.
 */
#include "support/effect_scene.h"

#include <initializer_list>

#include "effects/fx.h"
#include "render/view.h"

namespace {

constexpr int EMITTERS = 20;
constexpr int WALKERS = 4;
constexpr int BURST_EVERY = 3;
constexpr int16_t EMITTER_LIST = 16;
constexpr int16_t WALKER_LIST = 17;

void walker_create(Task* t)
{
    t->depth = 20;
}

}  // namespace

void effect_scene_start(ObjectBench& bench, EffectScene& scene)
{
    bench.anim_grid(26, 112, 32, 32, 32);
    foreground_depth = 20;
    bench.show_room(R"(
################################################################
################################################################
################################################################
)", {}, 0, 44);
    // Out of the room object pool, so that the particles and bursts have its slots.
    for (int i = 0; i < EMITTERS; i++) {
        for (int32_t p : {1, i % 2, 1, 60, 20, 30, 8, 80, 230, 30, 60, 60, 120, 20, 40, -40, 40, 0, 0, -120, -40, 0,
                          2, i % 2, -5, 5})
            task_push_int(p);
        // Emitters stand 30 apart, x 20 to 590, each 7 lower than the last, y 200 to 333.
        task_spawn_pos.x = float(20 + i * 30);
        task_spawn_pos.y = float(200 + i * 7 % 160);
        task_create(EMITTER_LIST, fx_particle_emitter_create);
    }
    scene.walkers.clear();
    for (int i = 0; i < WALKERS; i++) {
        task_spawn_pos.x = float(60 + i * 150);
        task_spawn_pos.y = 392.0f;
        scene.walkers.push_back(task_create(WALKER_LIST, walker_create));
    }
    scene.frame = 0;
    scene.bursts = 0;
}

void effect_scene_step(ObjectBench& bench, EffectScene& scene)
{
    // Tests the count before raising it, so steps 0, 3 and 6 burst, the first included.
    if (scene.frame++ % BURST_EVERY == 0) {
        Task* w = scene.walkers[size_t(scene.bursts % WALKERS)];
        // Five kinds over four walkers: burst 4 is walker 0 again but kind 4, and pairs repeat
        // after 20.
        fx_spawn_dust_burst(w, uint8_t(scene.bursts % 5), w->x + 20.0f, w->y + 48.0f, 40.0f);
        scene.bursts++;
    }
    bench.step();
}
