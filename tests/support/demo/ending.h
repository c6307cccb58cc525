// The ending's pieces of the demo tree: the two ending scene maps
// ("mapdata/ending1.msd" with rooms 0 to 3, "mapdata/ending2.msd" with rooms 0
// to 8), whose tiles lie on "title01.png" (tile rows 10 to 12); the figures'
// cells on the lower part of "title01.png"; the guests' animation set 276
// ("anime/ending.mdd"); and texts 977 to 979 (the timeline, the staff roll and
// the guest positions).
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"
#include "support/text_writer.h"

struct GlyphAtlas;

// part 1: sky, far hills with the road, grass and trees in front; part 2: the sky, its dark
// veil, the horizon and the ground's veil, then five bands that drift.
MapFieldDesc demo_ending_scene(int part);
// Texts 977 to 979 into the base text table's entries (grown to hold them). The
// timeline uses every command, with four guest events, two of them at one time.
void demo_ending_texts(std::vector<TextCodes>& entries, bool japanese);
// The staff roll's pictures (its heading, and a role beside its name) onto
// "font02.png" (RGBA rows `width` wide), with the label and the large glyphs.
void demo_ending_font02_paint(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& labels,
                              const GlyphAtlas& large, bool japanese);
// The figures' cells and the scene tiles onto "title01.png" (RGBA rows `width`
// wide, at least 1024 tall).
void demo_ending_paint(std::vector<uint8_t>& rgba, int width);
// Animation set 276: sequences 0 to 5 (standing, walking, two jumps, waving and
// the big guest's bobbing), with part 1 the face and part 11 the waving hand.
MddFileDesc demo_ending_anim();
