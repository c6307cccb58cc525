// Text tables come from data trees and extra packs: index arbitrary bytes as a
// table, then read every line the entries claim, so that a line that reaches
// outside the file shows, and check that the counts agree with the codes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/heap.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "host_words.h"

// Volatile, so the compiler must keep the final store and with it the reads that feed the sum.
static volatile uint32_t fuzz_sink;

static void fuzz_fail(const char* what)
{
    std::fprintf(stderr, "text table disagrees with its file: %s\n", what);
    std::abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    // Static, because glyph_widths still points here after this function returns. The fill keeps
    // widths within 0 to 21: index 3 gives 21, index 4 wraps to 6.
    static uint8_t widths[2 + 2 * 512];
    for (size_t i = 2; i < sizeof widths; i++)
        widths[i] = uint8_t(i * 7 % 22);
    glyph_widths = widths;
    glyph_widths_size = sizeof widths;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    uint8_t* image = fuzz_host_words(data, size);
    const uint16_t* words = reinterpret_cast<const uint16_t*>(image);
    // An odd last byte makes no whole word: 7 bytes give 3 words, so the end is words + 3.
    const uint16_t* file_end = words + size / 2;
    int32_t count = 0;
    TextEntry* entries = nullptr;
    // No input may be turned down: a false return ends the run instead of skipping the bytes.
    if (!text_index_entries(words, uint32_t(size), &count, &entries, "fuzz.dat"))
        fuzz_fail("refused without a reason");
    uint32_t sum = 0;
    for (int32_t e = 0; e < count; e++) {
        const TextEntry& entry = entries[e];
        int32_t glyphs = 0;
        for (int32_t l = 0; l < entry.line_count; l++) {
            const TextLine& line = entry.lines[l];
            if (line.code_count < 0 || (line.code_count > 0 && !line.first))
                fuzz_fail("line count");
            // Ending exactly at file_end is allowed. This must come before the loop below, which
            // reads every code through line.first.
            if (line.code_count > 0 && (line.first < words || line.first + line.code_count > file_end))
                fuzz_fail("a line reaches outside the file");
            int32_t line_glyphs = 0;
            for (int32_t k = 0; k < line.code_count; k++) {
                sum += line.first[k];
                line_glyphs += line.first[k] >= TEXT_CODE_GLYPH;
            }
            // A line may count fewer glyphs than it has codes from TEXT_CODE_GLYPH up, but not
            // more: with 5 such codes, 4 passes and 6 fails.
            if (line_glyphs < line.glyph_count)
                fuzz_fail("more glyphs than codes");
            glyphs += line.glyph_count;
            uint16_t value = 0;
            for (int32_t v = 1; v < 4; v++)
                if (scriptdata_get_number(&line, v, &value))
                    sum += value;
            sum += uint32_t(text_measure_line(&line, 21.0f));
        }
        if (glyphs != entry.glyph_count)
            fuzz_fail("entry glyph count");
    }
    fuzz_sink = sum;
    // The lines point into image, so the table goes first and the words after it.
    text_table_free(count, entries);
    std::free(image);
    return 0;
}
