// Guardian rooms: the curtain that opens over a guardian map.
#pragma once
#include <cstdint>

// While the curtain is active, the room's tile layers leave screen columns
// first..last undrawn and the guardian map's layers draw only them.
extern uint8_t bossroom_curtain_active;
extern uint8_t bossroom_curtain_first;
extern uint8_t bossroom_curtain_last;
