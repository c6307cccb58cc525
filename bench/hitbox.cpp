// One frame's hit-box resolution with every category full and nothing touching,
// so that every pair is tested and no pass leaves early: the worst a frame can ask.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/heap.h"
#include "core/task.h"
#include "player/player.h"
#include "world/hitbox.h"

namespace {

void BM_HitboxResolveFullFrame(benchmark::State& state)
{
    heap_reset_all();
    main_heap = heap_create(4u << 20);
    hitbox_reset();
    hitbox_alloc_arrays();
    player_reset();
    std::vector<Task> owners(HITBOX_CATEGORY_COUNT);
    owners[HITBOX_CREATURE_BODY].opt_bits = 1;  // creature bodies meet the zones too
    for (auto _ : state) {
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++) {
            // The player's boxes on the left, everything else spread on the right.
            for (int i = 0; i < hitbox_capacity[c]; i++) {
                const float x = c <= HITBOX_SHIELD ? float(i) : 200.0f + float(i % 20) * 20.0f;
                hitbox_register(c, 1, x, float(i / 20) * 20.0f, 10, 10, &owners[c], i + 1, 0, 0);
            }
        }
        hitbox_resolve_frame();
        benchmark::DoNotOptimize(owners.data());
    }
    heap_reset_all();
}
BENCHMARK(BM_HitboxResolveFullFrame);

}  // namespace
