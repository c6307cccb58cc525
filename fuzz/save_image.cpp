// Save slots and the options file come from the user's folder, and a copied or
// damaged file is outside data like any other. Check arbitrary bytes as a save
// image and restore whatever the check lets through into a running game of one
// small world, then apply arbitrary bytes as the options block.
// Input: one byte choosing the seen-key capacity (bit 0: 40 keys, else 3), the
// save image (cut or zero-filled to 16384 bytes), then the options image (cut or
// zero-filled to 1024 bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/heap.h"
#include "core/system.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "save/options.h"
#include "save/save.h"
#include "player/progress.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Two fields of two one-screen rooms each.
MapLayer fuzz_layer{32, 24, 1, nullptr};
ScreenMap fuzz_screen{};
RoomMap fuzz_rooms[2];
FieldMap fuzz_fields[2];

uint8_t build_buffer[SAVE_SLOT_SIZE], read_buffer[SAVE_SLOT_SIZE], image[SAVE_SLOT_SIZE];
uint8_t options[OPTIONS_FILE_SIZE];
int16_t counts[INV_ITEM_COUNT];
uint8_t table[EQUIPMENT_TABLE_SIZE];
uint16_t log_ids[8];
int32_t log_times[8], log_lines[8];
int32_t keys[40];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    if (!task_system_init() || !slot_alloc_arrays())
        std::abort();
    for (RoomMap& r : fuzz_rooms)
        r = RoomMap{0, 1, 0, 0, 1, &fuzz_layer, nullptr, &fuzz_screen, 0, 0, nullptr};
    for (uint16_t f = 0; f < 2; f++)
        fuzz_fields[f] = FieldMap{0, 0, 2, 0, 0, fuzz_rooms, nullptr, nullptr, f};
    msd_base_world = WorldMap{2, fuzz_fields};
    save_build_buffer = build_buffer;
    save_read_buffer = read_buffer;
    options_buffer = options;
    inv_counts = counts;
    equipment_table = table;
    message_log_ids = log_ids;
    message_log_times = log_times;
    message_log_lines = log_lines;
    message_log_capacity = 8;
    seen_keys = keys;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    seen_key_capacity = data[0] & 1 ? 40 : 3;
    data++;
    size--;
    const size_t image_size = size < SAVE_SLOT_SIZE ? size : SAVE_SLOT_SIZE;
    std::memset(image, 0, sizeof image);
    std::memcpy(image, data, image_size);
    const size_t options_size = size - image_size < OPTIONS_FILE_SIZE ? size - image_size : OPTIONS_FILE_SIZE;
    std::memset(options, 0, sizeof options);
    std::memcpy(options, data + image_size, options_size);

    task_clear_all();
    system_flag_clear(SYSF_TASKS_CLEARED);
    world_reset();
    world_new_game();
    field_buffers[0].field = field_buffers[1].field = 0;  // no pictures to load
    const SaveImageStatus status = save_image_check(image, nullptr);
    if (save_restore_image(image) != (status == SAVE_IMAGE_VALID))
        std::abort();
    if (message_log_count > message_log_capacity)
        std::abort();
    for (uint8_t item : equip_list)
        if (item != 0 && (item < EQUIP_FIRST_ITEM || item > EQUIP_LAST_ITEM))
            std::abort();
    // What was restored saves again into a valid image.
    if (status == SAVE_IMAGE_VALID) {
        save_build_image();
        if (save_image_check(save_build_buffer, nullptr) != SAVE_IMAGE_VALID)
            std::abort();
    }
    options_unpack();
    for (const auto& set : action_bindings.pad_sets)
        for (uint8_t code : set)
            if (code >= 128 && code != 255)
                std::abort();
    options_pack();
    return 0;
}
