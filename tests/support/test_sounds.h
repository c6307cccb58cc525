// Sound effects for tests that look at which sounds the game starts: a short
// quiet sound written under each id into a data folder, the bank loaded from it
// and the audio engine started (the caller stops it with snd_reset).
#pragma once

#include <initializer_list>

struct TempDataDir;

// Fails the test when the engine or the bank cannot be made.
void test_sounds_load(const TempDataDir& data, std::initializer_list<int> ids);
// Whether a voice holds the sound (starting this frame or playing).
bool test_sound_on(int id);
