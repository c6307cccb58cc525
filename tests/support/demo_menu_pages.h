// What the in-game menu's list pages show on the demo tree: the message log's
// title and three messages its flags log, the notices page's title and heading,
// the music page's title and the track names and numbers of text 9, and the
// pieces that open the pages, lying on the crypt screen of the courtyard.
#pragma once

#include <vector>

#include "support/map_writer.h"
#include "support/text_writer.h"

// Lines of text 4 (`system`, joined again into e[4]), text 9, three message
// texts after the last text of `e` and a conversation after them that logs the
// three and makes notices 0 and 3 met, and text 6 linking flags 300..302 to the
// messages.
void demo_menu_pages_texts(std::vector<TextCodes>& system, std::vector<TextCodes>& e, bool japanese);
// Pickups (type 181) on the courtyard's crypt screen, standing on its lower
// floor left of the keeper: the log (86), the memo book and its extension (89,
// 90), the notices (93), the music player and its disc (94, 95).
std::vector<MapPlacementDesc> demo_menu_page_pickups();
