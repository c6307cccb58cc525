/*
 * Runs a single panel task: starting one first ends the task in hud_panel_task_slot, and the
 * drawing itself is left to hud_draw_panel_mono.
 */
#include "screens/hud_panel.h"

#include "core/drawq.h"
#include "core/task.h"
#include "screens/hud.h"

TaskRef hud_panel_task_slot;

void hud_panel_task_reset()
{
    hud_panel_task_slot = TaskRef();
}

namespace {

void end_panel()
{
    // The pointer is taken out first because the destroy callback empties the slot before
    // task_kill needs it.
    Task* panel = hud_panel_task_slot.get();
    if (!panel)
        return;
    if (panel->destroy_fn)
        panel->destroy_fn(panel);
    task_kill(panel);
}

}  // namespace

Task* hud_panel_task_start(int16_t list)
{
    end_panel();
    Task* panel = task_create(list, hud_panel_task_create);
    hud_panel_task_slot = TaskRef(panel);
    return panel;
}

void hud_panel_task_stop()
{
    end_panel();
}

void hud_panel_task_create(Task* t)
{
    t->depth = HUD_PANEL_TASK_DEPTH;
    t->update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = hud_panel_task_draw;
    t->destroy_fn = hud_panel_task_destroy;
}

void hud_panel_task_draw(Task*)
{
    // The panel lies on the screen plane in two-eye output.
    hud_draw_panel_mono();
}

void hud_panel_task_destroy(Task*)
{
    hud_panel_task_slot = TaskRef();
}
