// The configuration page's texts in the demo tree: its labels, headings, help
// lines and values in text 4 (the system lines) and text 8 (the key names and
// the page's own lines), in English or in romanised Japanese.
#pragma once

#include <vector>

#include "support/text_writer.h"

// Fills the page's lines of text 4 (`system`, grown as needed) and text 8
// (`keys`, grown as needed; lines 0..7 are left as they are).
void demo_config_lines(std::vector<TextCodes>& system, std::vector<TextCodes>& keys, bool japanese);
