// Framed windows: a translucent window background with a 10/20-pixel frame around
// any rectangle, cut from a fixed area of system texture 3 and tiled to size.
// Game thread only.
#pragma once

// Draws one framed window whose inner rectangle has its top-left corner at (x, y);
// z is the depth given to every vertex. The frame reaches 20 pixels beyond the
// rectangle on the left and right and 10 pixels above and below.
void winframe_draw(float x, float y, float z, float width, float height);
