// The demo's scenery room and its sounds: field 6's screen under a rocky ceiling
// with a caption banner (its text taken over by a caption override), an animated
// decoration and a picture that a pulse trigger's shake sets going, a second
// picture that closes once the item-use word of kind 9 is spelled (a type 194
// waits for its mode bit), a sound source steered by a control under a reverb,
// a quake and an effect emitter; and ambient motes in field 1's courtyard's
// lower-right screen, the area they fill.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"

struct GlyphAtlas;

// Flags of the scenery: the pulse's shake sets the first, the word's wait the second.
enum : uint16_t {
    DEMO_SCENERY_PULSE_FLAG = 120,
    DEMO_SCENERY_WORD_FLAG = 122,
};

void demo_scenery(MapWorldDesc& world);
// The banner's name picture on the picture sheet (RGBA rows `width` wide): its
// picture 6, 160 x 40 at (0, 40), in gold letters of `large`.
void demo_scenery_font02_paint(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& large);
