// The attract sequence's pieces of the demo tree: the opening scene map
// ("mapdata/opening.msd"), whose rooms 0 to 7 are the eight gliding layers and
// room 9 the closing picture, all drawn with field 1's tile sheet; the layers'
// paths (texts 968 to 975) and the timeline (text 976) with a caption of each
// kind, the falling light and the closing picture; and the light's three cells
// on field 1's second area picture.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/text_writer.h"

// A night sky that pans down, hills that drift, a tower, a wall, an arch, two
// pillars, the ground, and a framed plate as the closing picture.
MapFieldDesc demo_attract_scene();
// Texts 968 to 976 into the base text table's entries (grown to hold them), in
// English or in romanised Japanese. The timeline: a fading caption at 1.5 s, a
// typed one at 15 s, the sheet's picture at 25 s, one shown at once at 33 s,
// another typed one at 45 s, the light at 73 s (the layers turn white, and the
// scene clears under the white flash at 75 s) and the closing picture at 76 s.
void demo_attract_texts(std::vector<TextCodes>& entries, bool japanese);
// The light's cells, 40 x 40 at (480, 120), (520, 120) and (560, 120) of an
// area picture (RGBA rows `width` wide): a soft glow, a ring and a cross of
// rays.
void demo_attract_paint_light(std::vector<uint8_t>& rgba, int width);
// The sheet's picture the timeline shows at 25 s, on the picture sheet (RGBA
// rows `width` wide) in the letters of `large`: a heading of the old gate.
void demo_attract_font02_paint(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& large, bool japanese);
