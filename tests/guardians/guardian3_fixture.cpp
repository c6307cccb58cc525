#include "guardians/guardian3_fixture.h"

#include <algorithm>

#include "render/view.h"
#include "support/demo/guardian3.h"
#include "world/bossroom_state.h"
#include "world/objects.h"

Guardian3Made guardian3_made;

namespace {

bool watch(Task*)
{
    Guardian3Made& m = guardian3_made;
    // The watcher runs again every frame and can meet the same task twice, so the serial decides
    // whether it is new; without this one splash could be counted several times.
    const auto fresh = [&](const Task* t) {
        if (std::find(m.seen.begin(), m.seen.end(), t->serial) != m.seen.end())
            return false;
        m.seen.push_back(t->serial);
        return true;
    };
    for (Task* s : ObjectBench::made_by(guardian3_splash_create))
        if (fresh(s)) {
            m.splashes.push_back(s->ints[0]);
            m.splash_depths.push_back(s->ints[1]);
        }
    for (Task* w : ObjectBench::made_by(guardian3_wake_create))
        if (fresh(w))
            m.wakes++;
    return true;
}

}  // namespace

void Guardian3Test::watch_made()
{
    guardian3_made = {};
    bench.create(15, [](Task* t) { t->update_fn = watch; });
}

void Guardian3Test::SetUp()
{
    ASSERT_TRUE(bench.start({.device = device}));
    object_depth_base = DEPTH_BASE;
    foreground_depth = FRONT_DEPTH;
    bench.set_field_texture(1000, 64, std::vector<uint8_t>(1000 * 64 * 4, 200));
    bench.anim_set(GUARDIAN3_SET, demo_guardian3_set());
    ASSERT_NE(bench.player(300, 380), nullptr);
    bench.player_stand_in()->life = 32;
    boss_map = &map.field;
    bossroom_slot = 3;
}

void Guardian3Test::TearDown()
{
    boss_map = nullptr;
    bench.stop();
}

Task* Guardian3Test::ride(std::vector<int32_t> params)
{
    std::vector<int32_t> ints(31, 0);
    for (size_t i = 0; i < params.size() && i < ints.size(); i++)
        ints[i] = params[i];
    Task* r = bench.create(15, guardian3_create, {.ints = ints});
    bossroom_guardian = r;
    bossroom_guardian_serial = r->serial;
    return r;
}

bool Guardian3Test::run_to(Task* r, int32_t state, int limit)
{
    // The state is tested before each step, so a state already reached costs no frame. A
    // controller that ends on the way gives false.
    for (int f = 0; f < limit && r->active; f++) {
        if (r->state == state)
            return true;
        bench.step();
    }
    return r->active && r->state == state;
}

Task* Guardian3Test::fake_body(Task* r, int32_t state)
{
    Task* b = bench.create(15, [](Task* t) { t->update_fn = obj_callback_true; });
    b->state = state;
    r->ptrs[GUARDIAN3_PTR_BODY] = b;
    r->work[GUARDIAN3_WORK_BODY_SERIAL] = int32_t(b->serial);
    return b;
}
