#include "support/demo/status_digits.h"

#include <cstdint>

bool demo_status_digit_ink(int d, int col, int row)
{
    // Bars a (top) to g (middle) lit per digit, as bit 0 = a ... bit 6 = g.
    static const uint8_t lit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    struct Bar {
        int x0, y0, x1, y1;  // columns from the first ink column, rows; ends excluded
    };
    static const Bar bars[7] = {{1, 1, 5, 3}, {4, 2, 6, 8}, {4, 8, 6, 14}, {1, 13, 5, 15},
                                {0, 8, 2, 14}, {0, 2, 2, 8}, {1, 7, 5, 9}};
    if (d < 0 || d > 9)
        return false;
    const int x = col - DEMO_DIGIT_INK_FIRST;
    for (int b = 0; b < 7; b++)
        if ((lit[d] >> b & 1) && x >= bars[b].x0 && x < bars[b].x1 && row >= bars[b].y0 && row < bars[b].y1)
            return true;
    return false;
}
