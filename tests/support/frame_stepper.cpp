#include "support/frame_stepper.h"

#include "app/frame.h"
#include "app/game.h"
#include "audio/snd.h"
#include "core/drawq.h"
#include "core/heap.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/pacing.h"
#include "core/system.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "save/options.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "events/fieldctl.h"
#include "events/shop.h"
#include "events/talk.h"
#include "data/caption.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "input/rumble.h"
#include "platform/gpu.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_action.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "effects/fx.h"
#include "gimmicks/map_marker.h"
#include "world/wipe.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/overlay.h"
#include "player/progress.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "render/view.h"
#include "screens/data_fault.h"
#include "screens/ending.h"
#include "screens/exstage.h"
#include "screens/hud.h"
#include "screens/hud_panel.h"
#include "screens/menu.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "screens/menu_warp.h"
#include "screens/title.h"
#include "world/world.h"

void (*frame_step_hook)() = nullptr;

void frame_step(int n)
{
    if (frame_step_hook) {
        for (int i = 0; i < n; i++)
            frame_step_hook();
        return;
    }
    // The frame loop's own pieces, without its hand-shake, device gate, sleep and
    // slow motion.
    for (int i = 0; i < n; i++) {
        game_frame_input();
        game_frame_passes();
        task_apply_pending_window();
    }
}

Task* task_stale_next_record(int32_t value, float fvalue, uint16_t orient, int count)
{
    Task* t = &task_pool[task_free_head];
    for (int n = 0; n < count; n++, t = &task_pool[t->free_next]) {
        for (int32_t& v : t->ints)
            v = value;
        for (int32_t& v : t->work)
            v = value;
        for (float& v : t->floats)
            v = fvalue;
        t->depth = value;
        t->orient = orient;
    }
    return &task_pool[task_free_head];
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
    data_fault_reset();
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

void runtime_modules_reset()
{
    // Every module back to start-up, every block of the main heap forgotten: a
    // case that left one behind would hand the next case a block of a freed heap.
    math_reset();
    anim_file_reset();
    datafile_reset();
    text_draw_reset();
    fade_reset();
    fieldctl_reset();
    pacing_reset();
    objects_reset();
    flags_reset();
    view_reset();
    player_reset();
    player_action_reset();
    guardians_reset();
    talk_reset();
    shop_reset();
    hud_reset();
    hud_panel_task_reset();
    menu_warp_reset();
    menu_draw_reset();
    menu_reset();
    menu_config_reset();
    title_reset();
    exstage_reset();
    ending_reset();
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
}

void runtime_fresh(uint32_t heap_size)
{
    // The music and sound layers first: a case before this one may have left a
    // fade running or the engine on, with its track records in the arenas.
    snd_reset();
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

    game_install_callbacks();
    runtime_modules_reset();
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
    snd_reset();  // before the sound arena goes, which a running music thread reads
    tex_reset();
    drawq_reset();
    task_reset_for_tests();
    heap_reset_all();
    runtime_modules_reset();
    system_flags.store(0);
    gx_compose_reset();
    gpu_shutdown();
}
