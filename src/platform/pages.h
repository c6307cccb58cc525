// Memory straight from the system, in whole pages: zero until written, taken
// up only where written, and given back whole. For bookkeeping that the C heap,
// and whatever is preloaded in front of it, need not see.
#pragma once
#include <cstddef>

// Null when the system refuses.
void* pages_map(size_t bytes);
// bytes as given to pages_map.
void pages_unmap(void* pages, size_t bytes);
