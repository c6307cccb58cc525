// Sound effects on the 16 prioritised voices, and the sound banks they play from.
#pragma once
#include <cstdint>

// One loaded sound of a bank.
struct SoundBankEntry;

// The base bank ("sound/"), loaded at start-up; null until then.
extern SoundBankEntry* se_base_bank;

// PENDING: the sound-effect voices are not built yet.
int se_play(int id, int priority);
void se_stop_all();

// PENDING: the sound banks are not built yet.
int se_load_bank(const char* folder, SoundBankEntry** bank, bool loop_points);
