// Extra packs: extra stages with their own data under the data folder's "ex".
#pragma once
#include <cstddef>

// PENDING: the extra packs are not built yet.
bool data_pack_font02_path(char* path, size_t size);
void data_leave_pack();
