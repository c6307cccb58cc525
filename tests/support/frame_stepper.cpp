#include "support/frame_stepper.h"

#include "app/frame.h"
#include "app/game.h"
#include "core/drawq.h"
#include "core/heap.h"
#include "core/objects.h"
#include "core/system.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/text.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "input/rumble.h"
#include "platform/gpu.h"
#include "player/equip.h"
#include "player/player.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "data/extra_pack.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "events/talk.h"
#include "data/mapfile.h"
#include "data/options.h"
#include "data/save.h"
#include "data/save_screen.h"
#include "data/scriptdata.h"
#include "data/userfiles.h"
#include "gimmicks/caption.h"
#include "gimmicks/map_marker.h"
#include "player/inventory.h"
#include "render/wipe.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/overlay.h"
#include "world/progress.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/view.h"
#include "player/player_action.h"
#include "guardians/guardians.h"
#include "world/world.h"

void frame_step(int n)
{
    // The frame loop's own pieces, without its hand-shake, device gate, sleep and
    // slow motion.
    for (int i = 0; i < n; i++) {
        game_frame_input();
        game_frame_passes();
        task_apply_pending_window();
    }
}

void world_state_modules_reset()
{
    slot_reset();
    room_reset();
    coll_reset();
    solid_reset();
    hitbox_reset();
    world_data_reset();
    msd_reset();
    extra_pack_reset();
    inventory_reset();
    options_reset();
    userfiles_reset();
    wipe_reset();
    scriptdata_reset();
    caption_reset();
    map_marker_reset();
    progress_reset();
    save_reset();
    save_screen_reset();
    subweapon_reset();
    fx_reset();
}

void runtime_fresh(uint32_t heap_size)
{
    // Render targets a test made belong to the device that goes now.
    gx_compose_reset();
    gpu_shutdown();
    gpu_start_recording();

    system_flags.store(0);
    tex_reset();
    heap_reset_all();
    main_heap = heap_create(heap_size);
    task_reset_for_tests();
    ASSERT_TRUE(task_system_init());
    ASSERT_TRUE(drawq_init());

    objects_reset();
    flags_reset();
    view_reset();
    player_reset();
    player_action_reset();
    guardians_reset();
    talk_reset();
    equip_reset();
    bindings_reset();
    text_reset();
    sprite_reset();
    gx_reset();
    key_reset();
    pad_reset();
    rumble_reset();
    overlay_reset();
    world_state_modules_reset();
    frame_reset();
    game_reset();
    // The passes run in the running state, in a window that has the focus (the
    // window thread gives it before the first frame; without it the inactive
    // overlay would freeze every task).
    window_words_reset();
    window_active.store(1);
    game_running.store(1);
    device_state.store(GX_DEVICE_READY);
}

void runtime_teardown()
{
    tex_reset();
    drawq_reset();
    task_reset_for_tests();
    world_state_modules_reset();
    heap_reset_all();
    system_flags.store(0);
    game_reset();
    gx_compose_reset();
    gpu_shutdown();
}
