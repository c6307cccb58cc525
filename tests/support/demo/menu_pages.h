// What the in-game menu's list pages show on the demo tree: the message log's
// title and three messages its flags log, the notices page's title and heading,
// the music page's title and the track names and numbers of text 9, and the
// pieces that open the pages, lying on the crypt screen of the courtyard.
#pragma once

#include <vector>

#include "support/demo/warp.h"
#include "support/map_writer.h"
#include "support/text_writer.h"

// The texts of the pages after the warp screen's: three messages, the two map
// markers' texts and the conversation that logs the messages.
enum : int {
    DEMO_MENU_FIRST_MESSAGE = DEMO_WARP_TEXT_COUNT,
    DEMO_MENU_MARKER_TEXT = DEMO_MENU_FIRST_MESSAGE + 3,
    DEMO_MENU_LOG_TALK = DEMO_MENU_MARKER_TEXT + 2,
};

// Lines of text 4 (`system`, joined again into e[4]), text 9, three message
// texts after the last text of `e` and a conversation after them that logs the
// three and makes notices 0 and 3 met (after the two map markers' texts), and text 6 linking flags 300..302 to the
// messages.
void demo_menu_pages_texts(std::vector<TextCodes>& system, std::vector<TextCodes>& e, bool japanese);
// The viewer's two map markers (type 195): a text on the courtyard's crypt
// screen (2) and one that gives an item on its gate screen (3); and pickups
// (type 181) on the crypt screen's lower floor left of the keeper: the log (86),
// the memo book and its extension (89, 90), the notices (93), the music player
// and its disc (94, 95).
void demo_menu_pages_place(MapRoomDesc& court);
