/*
 * Moves the game's settings between the running modules and a packed byte image. options_pack
 * gathers the live values into options_buffer and options_unpack hands them back; both do nothing
 * while that buffer is null. options_fault judges an image without changing it; options_unpack
 * does not call it and repairs some values itself. options_save passes on the bytes it is given,
 * so changed settings need options_pack first.
 */
#include "save/options.h"

#include <cstring>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/system.h"
#include "data/extra_pack.h"
#include "data/image_bytes.h"
#include "save/save.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "player/player.h"
#include "render/compose.h"
#include "render/fade.h"

int16_t options_status_word = 0;

namespace {

constexpr uint32_t FW0_BIT15 = 0x8000;
constexpr uint32_t PAD_SET_BYTES = ACTION_PAD_KINDS * ACTION_PAD_SET_SIZE;
constexpr uint8_t PAD_BUTTONS = 128;
constexpr int32_t SCREEN_W = 640, SCREEN_H = 480;
constexpr uint8_t INPUT_OPTION_BITS = 0x3F;  // one per device kind and the vibration
constexpr uint8_t FIT_MODE_LAST = 3;
constexpr int16_t STATUS_LIMIT = 60;  // the configuration page moves it this far

int32_t percent(uint8_t v)
{
    return v > 100 ? 100 : v;
}

}  // namespace

float options_panel_offset()
{
    // Only the result is limited: a word of 75 gives 60 here and stays 75 in options_status_word.
    const int16_t v = options_status_word;
    return float(v < -STATUS_LIMIT ? -STATUS_LIMIT : v > STATUS_LIMIT ? STATUS_LIMIT : v);
}

void options_reset()
{
    options_buffer = nullptr;
    options_status_word = 0;
    options_fw0_bit15 = 0;
}

// Returns null for an acceptable image, else the text of the first check that fails.
const char* options_fault(const uint8_t* b)
{
    if (!b)
        return "no options image";
    // The game picture lies on the screen, with a size: the game only ever
    // writes its whole picture, and any other rectangle can leave nothing shown.
    const int32_t x = int16_t(be16_get(b + OPTIONS_OVERLAY)), y = int16_t(be16_get(b + OPTIONS_OVERLAY + 2));
    const int32_t w = int16_t(be16_get(b + OPTIONS_OVERLAY + 4)), h = int16_t(be16_get(b + OPTIONS_OVERLAY + 6));
    // The fields are widened to 32 bits, so the sums cannot overflow: x 100 with w 540 ends at 640
    // and passes, w 541 fails.
    if (w < 1 || h < 1 || x < 0 || y < 0 || x + w > SCREEN_W || y + h > SCREEN_H)
        return "the game picture lies off the screen";
    for (uint32_t i = 0; i < PAD_SET_BYTES; i++) {
        const uint8_t button = b[OPTIONS_BINDINGS + i];
        if (button >= PAD_BUTTONS && button != ACTION_UNBOUND)
            return "a pad binding names no button";
    }
    if (b[OPTIONS_INPUT] & ~INPUT_OPTION_BITS)
        return "unknown input option bits";
    if (b[OPTIONS_FIT_MODE] > FIT_MODE_LAST)
        return "no such screen fit";
    if (b[OPTIONS_MUSIC_VOLUME] > 100 || b[OPTIONS_SOUND_VOLUME] > 100)
        return "a volume above 100 percent";
    const int16_t status = int16_t(be16_get(b + OPTIONS_STATUS_WORD));
    if (status < -STATUS_LIMIT || status > STATUS_LIMIT)
        return "the status overlay's offset is out of its range";
    if (b[OPTIONS_FW0_BIT15] > 1)
        return "a switch that is neither on nor off";
    for (uint32_t i = OPTIONS_ZEROS; i < OPTIONS_PACKED_END; i++)
        if (b[i] != 0)
            return "the reserved bytes are not zero";
    return nullptr;
}

void options_pack()
{
    uint8_t* b = options_buffer;
    if (!b)
        return;
    const float overlay[4] = {fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                              fade_state.overlay_height};
    for (int i = 0; i < 4; i++)
        be16_put(b + OPTIONS_OVERLAY + 2 * i, whole16(overlay[i]));
    // A raw copy makes the member layout of action_bindings part of the image format, so
    // reordering it changes what saved bytes mean.
    std::memcpy(b + OPTIONS_BINDINGS, &action_bindings, OPTIONS_BINDING_BYTES);
    b[OPTIONS_INPUT] = input_options;
    b[OPTIONS_FIT_MODE] = gx_fit_mode;
    b[OPTIONS_MUSIC_VOLUME] = uint8_t(bgm_get_volume_percent());
    b[OPTIONS_SOUND_VOLUME] = uint8_t(se_get_volume_percent());
    be16_put(b + OPTIONS_STATUS_WORD, uint16_t(options_status_word));
    // 0x8000 does not fit in a byte, so the bit is stored as 1 or 0, the two values options_fault
    // accepts.
    b[OPTIONS_FW0_BIT15] = (flag_words[0] & FW0_BIT15) ? 1 : 0;
    std::memset(b + OPTIONS_ZEROS, 0, OPTIONS_PACKED_END - OPTIONS_ZEROS);
}

void options_unpack()
{
    const uint8_t* b = options_buffer;
    if (!b)
        return;
    // Only the rectangle comes from the image; mode, colour and alpha are passed back as they
    // stand.
    fade_set_overlay_state(float(int16_t(be16_get(b + OPTIONS_OVERLAY))), float(int16_t(be16_get(b + OPTIONS_OVERLAY + 2))),
                           float(int16_t(be16_get(b + OPTIONS_OVERLAY + 4))),
                           float(int16_t(be16_get(b + OPTIONS_OVERLAY + 6))), fade_state.overlay_mode,
                           fade_state.overlay_red, fade_state.overlay_green, fade_state.overlay_blue,
                           fade_state.overlay_alpha);
    std::memcpy(&action_bindings, b + OPTIONS_BINDINGS, OPTIONS_BINDING_BYTES);
    // A pad has 128 buttons: any other number read from the file binds nothing.
    uint8_t* pads = &action_bindings.pad_sets[0][0];
    for (uint32_t i = 0; i < PAD_SET_BYTES; i++)
        if (pads[i] >= PAD_BUTTONS)
            pads[i] = ACTION_UNBOUND;
    input_options = b[OPTIONS_INPUT];
    // 3 becomes 2 and anything above 0; the layout decides the side panels.
    gx_set_fit_mode(b[OPTIONS_FIT_MODE]);
    bgm_set_volume_percent(percent(b[OPTIONS_MUSIC_VOLUME]));
    se_set_volume_percent(percent(b[OPTIONS_SOUND_VOLUME]));
    // Stored without a limit; options_panel_offset applies it on each read.
    options_status_word = int16_t(be16_get(b + OPTIONS_STATUS_WORD));
    // options_pack stores no such value, so each unpack starts it at 0.
    exstage_best_frames = 0;
    // Kept apart from flag_words[0], where options_pack reads the switch; this assignment does not
    // change the flag itself.
    options_fw0_bit15 = b[OPTIONS_FW0_BIT15];
}

void options_save(const uint8_t* buffer)
{
    // With the flag clear nothing is saved and the caller is not told.
    if (system_flag(SYSF_SAVE_ENABLED))
        save_task_start(buffer, OPTIONS_FILE_SIZE, "tovi.dat");
}

void options_store_fit_mode(uint8_t mode)
{
    // Changes the image byte alone; a later options_pack overwrites it with gx_fit_mode.
    if (options_buffer)
        options_buffer[OPTIONS_FIT_MODE] = mode;
}
