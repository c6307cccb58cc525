#include "input/rumble.h"

#include "core/game_flags.h"
#include "core/task.h"
#include "input/bindings.h"
#include "input/pad.h"
#include "platform/pads.h"

Task* rumble_slots[RUMBLE_SLOT_COUNT] = {};
int32_t rumble_count = 0;
Task* rumble_playing = nullptr;
uint32_t rumble_playing_serial = 0;

namespace {

constexpr PadVibration RUMBLE_XINPUT = {32000, 19500};
constexpr uint32_t RUMBLE_DINPUT_MAGNITUDE = 10000;

// Task slots of a rumble task.
enum : int {
    RUMBLE_INT_LENGTH = 1,
    RUMBLE_INT_COUNTER = 2,
    RUMBLE_WORK_REGISTERED = 0,
    RUMBLE_WORK_SLOT = 2,
};

bool rumble_plays(const Task* task)
{
    return task == rumble_playing && task->serial == rumble_playing_serial;
}

}  // namespace

void rumble_reset()
{
    for (Task*& slot : rumble_slots)
        slot = nullptr;
    rumble_count = 0;
    rumble_playing = nullptr;
    rumble_playing_serial = 0;
}

void rumble_create(Task* task)
{
    task->work[RUMBLE_WORK_REGISTERED] = 0;
    int slot = -1;
    for (int i = 0; i < RUMBLE_SLOT_COUNT && slot < 0; i++)
        if (rumble_slots[i] == nullptr)
            slot = i;
    // A rumble asked for while one plays ends at its first update without effect.
    if (slot >= 0 && !(flag_words[0] & FW0_RUMBLE)) {
        rumble_count++;
        rumble_slots[slot] = task;
        task->work[RUMBLE_WORK_SLOT] = slot;
        task->ints[RUMBLE_INT_COUNTER] = 0;
        if (rumble_is_enabled()) {
            rumble_start();
            flag_words[0] |= FW0_RUMBLE;
            rumble_playing = task;
            rumble_playing_serial = task->serial;
        }
        // Registered even without vibration, so that its slot is given back.
        task->destroy_fn = rumble_destroy;
        task->work[RUMBLE_WORK_REGISTERED] = 1;
    }
    task->update_fn = rumble_update;
}

bool rumble_update(Task* task)
{
    // One that took a slot without vibrating (the keyboard was current), or whose
    // vibration was switched off since, ends here whatever the device is now.
    if (!rumble_is_enabled() || task->work[RUMBLE_WORK_REGISTERED] == 0 || !rumble_plays(task))
        return false;
    task->ints[RUMBLE_INT_COUNTER]++;
    return task->ints[RUMBLE_INT_COUNTER] < task->ints[RUMBLE_INT_LENGTH];
}

void rumble_destroy(Task* task)
{
    // A later rumble's vibration and bit are not this one's to end.
    if (rumble_plays(task)) {
        rumble_stop();
        flag_words[0] &= ~FW0_RUMBLE;
        rumble_playing = nullptr;
    }
    int slot = task->work[RUMBLE_WORK_SLOT];
    if (slot >= 0 && slot < RUMBLE_SLOT_COUNT && rumble_slots[slot] == task)
        rumble_slots[slot] = nullptr;
    rumble_count--;
}

void rumble_start()
{
    if (pads_present & PADS_XINPUT) {
        // Sent with the next poll.
        xinput_vibration = RUMBLE_XINPUT;
    } else if (dinput_force_feedback) {
        pads_dinput_effect_stop();
        pads_dinput_effect_start(RUMBLE_DINPUT_MAGNITUDE);
    }
}

void rumble_stop()
{
    pads_dinput_effect_stop();
    xinput_vibration = {};
}

bool rumble_is_enabled()
{
    return input_device_kind.load() != INPUT_KIND_KEYBOARD && (input_options & INPUT_OPTION_VIBRATION);
}

void rumble_disable()
{
    input_options &= uint8_t(~INPUT_OPTION_VIBRATION);
    flag_words[0] &= ~FW0_RUMBLE;
    rumble_playing = nullptr;
    rumble_stop();
}
