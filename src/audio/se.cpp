#include "audio/se.h"

SoundBankEntry* se_base_bank = nullptr;

// PENDING: play sound id (base bank below 1000, the extra pack's from 1000) with
// volume 100/127, pitch 0 and pan 0.5 through the voice allocator; return the voice
// index or -1. Until then nothing plays.
int se_play(int, int)
{
    return -1;
}

// PENDING: mark every voice in use free (priority and key -1, state 1); stop and
// destroy the voices of the looping ones. Until then nothing plays, so nothing stops.
void se_stop_all() {}

// PENDING: allocate the 167 entries from the sound arena into *bank and load every
// "<folder>se%02x.wav" that exists (RIFF/WAVE, "fmt ", "data"), with the loop
// points of the table when loop_points is set; return the number of files loaded.
// Until then no sound is loaded.
int se_load_bank(const char*, SoundBankEntry**, bool)
{
    return 0;
}
