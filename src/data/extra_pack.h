// Extra packs: extra stages with their own data under the data folder's "ex".
#pragma once
#include <cstddef>
#include <cstdint>

// Set while an extra pack is active: text ids from 10000, the pack's world and sounds.
extern uint8_t extra_pack_active;

// Start-up state, for tests.
void extra_pack_reset();

// PENDING: the extra packs are not built yet.
bool data_pack_font02_path(char* path, size_t size);
void data_leave_pack();
