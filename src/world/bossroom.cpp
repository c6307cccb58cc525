#include "world/bossroom.h"

FieldMap* boss_map = nullptr;
uint8_t bossroom_curtain_active = 0;
uint8_t bossroom_curtain_first = 0;
uint8_t bossroom_curtain_last = 0;
ArenaDrift arena_drift = {};
