// A picture of a room's tile layers worked out pixel by pixel on the CPU, to
// compare what the renderer draws with: every plane from the last layer's last
// plane to the first layer's plane 0, each layer scrolled by the view's scroll
// times its parallax factor, tiles of blend kind 1 alpha-blended and of kind 2
// added, orientation bits applied, over black.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"

// 640 x 480 RGBA (alpha 255) for a view scrolled to (scroll_x, scroll_y) inside
// the room. sheet holds sheet_width x sheet_height RGBA pixels. Tiles of blend
// kind 3 are not modelled: they are left out.
std::vector<uint8_t> tile_reference_picture(const MapRoomDesc& room, const std::vector<uint8_t>& sheet,
                                            int sheet_width, int sheet_height, float scroll_x, float scroll_y);
