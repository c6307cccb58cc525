// The conversation window: what opens when the player talks to a character or
// examines a point (player_start_talk creates it on list 26 while the field
// stands still). It dims the field, unfolds a page in 6 frames (tiled paper, an
// optional slate picture, the text), types the text with two-layer message
// windows or prints it at once, hands out what the text gives, and folds away on
// confirm or cancel. Some texts are readable only with item 85 equipped; kind 3
// texts also count toward three keys. With item 89 equipped a hint panel offers
// to record the text into the memo store through the memo list.
//
// The script entry is the text named by int 0: line 0 the text; line 1 the
// number list (kind 0..3, picture: 0 none, n slate picture n - 1); with a
// picture, line 2 the region (u, v, width, height) and line 3 where it is drawn
// (x, y), at (x + 18, y + 40).
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TALK_LIST = 26,
    // States.
    TALK_OPENING = 0,
    TALK_SHOWING = 1,      // the text is being shown
    TALK_SHOWN = 2,
    TALK_CLOSING = 3,
    TALK_CLOSED = 4,
    TALK_RECORDING = 5,    // the memo list
    TALK_CLOSE_ASKED = 255,
    TALK_RETURNING = 10000,  // from the memo list to the text
    // Kinds of text.
    TALK_KIND_PLAIN = 0,     // printed at once, always readable
    TALK_KIND_SCRIPT = 1,    // readable with item 85
    TALK_KIND_OLD_SCRIPT = 2,  // readable with item 85 once flag 746 is set
    TALK_KIND_KEY = 3,       // counts toward the three keys
    // Its slots.
    TALK_INT_TEXT = 0,
    TALK_INT_KIND = 1,
    TALK_INT_PICTURE = 2,
    TALK_INT_U = 3,
    TALK_INT_V = 4,
    TALK_INT_W = 5,
    TALK_INT_H = 6,
    TALK_INT_X = 7,        // x + 18
    TALK_INT_Y = 8,        // y + 40
    TALK_PTR_OVERLAY = 0,
    TALK_PTR_WINDOW = 1,   // the first message window
    TALK_PTR_PANEL = 2,    // the hint panel offering the recording
    TALK_PTR_POPUP = 3,    // the item-received or text-notice window
    TALK_PTR_WINDOW2 = 4,  // kind 3: the second message window
    TALK_PTR_PICTURE = 5,  // the area the text flows around, null without a picture
    TALK_WORK_FRAMES = 0,  // of the opening or closing
    TALK_WORK_FRAME_MARK = 1,  // the window frame's mark: 1 once the text is shown
    TALK_WORK_DIM = 2,
    TALK_WORK_SIGNAL = 3,  // 1 once the message windows have shown their text
    TALK_WORK_KEY = 4,     // kind 3: the key's place in the seen-key list
    TALK_WORK_OVERWRITE_ANSWER = 5,
    TALK_WORK_RECORDING = 6,  // -1 choosing, -2 asked to overwrite, -3 asked to erase
    TALK_WORK_PAGE_ALPHA = 7,
    TALK_WORK_KEYS_TO_ANNOUNCE = 8,
    TALK_WORK_POPUP_OPENED = 9,
    TALK_WORK_ERASE_ANSWER = 27,
    TALK_FLOAT_FRAME_SCALE = 6,   // 1.15 folded, 1.0 open
    TALK_FLOAT_SECOND_Y = 10,     // kind 3: where the second text starts
    TALK_FLOAT_PAGE_SCALE = 11,   // 1.05 folded
    TALK_FLOAT_PAGE_SCALE_OPEN = 12,
    TALK_DEPTH = -9,
    TALK_RECORDING_CHOOSING = -1,
    TALK_RECORDING_OVERWRITE = -2,
    TALK_RECORDING_ERASE = -3,
    // Items and flags.
    TALK_ITEM_READER = 85,   // reads the scripts
    TALK_ITEM_MEMO = 89,     // offers the recording
    TALK_ITEM_MAP = 70,      // its window shows once per field
    TALK_FLAG_KEYS = 741,    // keys seen
    TALK_FLAG_OLD_SCRIPT = 746,  // the third key: kind 2 and 3 texts read in full
};

// Flag-word bits the window sets, clears or reads, as bits of their word.
enum : uint32_t {
    TALK_FW0_ACTIONS_OFF = 0x4000,
    TALK_FW0_TALK = 0x2000,
    TALK_FW1_OPEN = 0x40000,       // a conversation is open
    TALK_FW1_READABLE = 0x2000000, // its text can be read (and recorded)
    TALK_FW2_HOLD = 0x20000,       // the message and item windows stand still
    TALK_FW2_OPEN = 0x400000,
};

// 1 when the last conversation was understood; player_start_talk clears it and
// the talk point reads it once the window has closed.
extern uint8_t talk_result;

// Start-up state, for tests.
void talk_reset();

// Creation callback (list 26; ints: 0 the script entry's text id).
void talk_create(Task* task);
// Creates the message windows of the kind; when the opening ends and when the
// memo list is left.
void talk_open_message(Task* task);
bool talk_update(Task* task);
void talk_draw(Task* task);
// After-hit: the end-of-frame steps; false once closed, which ends the window.
bool talk_hit(Task* task);
void talk_destroy(Task* task);
