#include "world/progress.h"

#include <cstring>

#include "core/heap.h"
#include "data/scriptdata.h"
#include "data/text.h"
#include "data/text_draw.h"

MarkerRecord marker_records[MARKER_RECORD_COUNT] = {};
int32_t* seen_keys = nullptr;
int32_t seen_key_capacity = 0;

void progress_reset()
{
    std::memset(marker_records, 0, sizeof marker_records);
    seen_keys = nullptr;
    seen_key_capacity = 0;
}

void progress_alloc()
{
    seen_keys = nullptr;
    seen_key_capacity = 0;
    uint16_t n = 0;
    scriptdata_get_number(text_get_line(SEEN_KEY_TEXT, SEEN_KEY_LINE), 1, &n);
    if (n == 0 || !main_heap)
        return;
    seen_keys = static_cast<int32_t*>(heap_alloc(main_heap, uint32_t(n) * sizeof(int32_t)));
    if (seen_keys)
        seen_key_capacity = n;
    progress_clear();
}

void progress_clear()
{
    if (seen_keys)
        std::memset(seen_keys, 0, size_t(seen_key_capacity) * sizeof(int32_t));
    for (MarkerRecord& r : marker_records)
        r = MarkerRecord{MARKER_FREE, 0xFFFF, 0, 0, 0, 0, 0, 0};
    std::memset(marker_table, 0, sizeof marker_table);
}

int32_t world_remember_key(int32_t key)
{
    for (int32_t i = 0; i < seen_key_capacity; i++)
        if (seen_keys[i] == key)
            return 0;
    for (int32_t i = 0; i < seen_key_capacity; i++) {
        if (seen_keys[i] == 0) {
            seen_keys[i] = key;
            return i + 1;
        }
    }
    return 0;
}

// PENDING: with a listener running, restart its position after more than 180
// idle frames, store the code and advance the position when value 1 of its text's
// line there equals the code, else return to 0. Until then no code is heard.
void world_code_listener_feed(int32_t) {}
