/*
 * Builds a model description in memory whose sequences differ only in how many copies of one key
 * they hold.
 */
#include "support/tog_sets.h"

MddFileDesc tog_fixture()
{
    MddFileDesc d;
    d.cells.push_back({0, 0, 40, 40, {}});
    for (int s = 0; s < 8; s++) {
        MddSequenceSpec seq{false, {}};
        const int keys = s == 0 ? 10 : s == 1 ? 16 : 4;
        for (int k = 0; k < keys; k++)
            seq.keys.push_back(MddKeySpec{1, 0, {{0, 0, 20, 20, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}
