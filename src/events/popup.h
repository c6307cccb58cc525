// Item pop-up windows: a banner that slides in near the top of the screen over
// 9 updates, shows an item's icon and a sentence with its name (or a line of
// notice text) and slides out again over 9 updates.
//  A item-get:      inv_add makes it on list 59 when an item count rises; it
//                   holds the player's pose, shows the icon above the player,
//                   closes on confirm or cancel and gives play back when it ends.
//  B item-received: made by the message windows and the conversation window.
//  text notice:     one line of text 4, made by the conversation window.
//                   B and the notice close when their owner sets state 2 and
//                   are ended by it once they report state 3.
//  C pick-up:       made by the menu's viewer; closes on confirm, then ends and
//                   clears its owner's pointer slot 0.
//  D item notice:   made by the watcher on list 15 when a text asks for notice
//                   n; closes on confirm and gives play back when it ends.
// The watcher lives beside the player and serves the notice a text asked for.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    POPUP_ITEM_GET_LIST = 59,
    POPUP_WATCHER_LIST = 15,
    POPUP_NOTICE_LIST = 15,
    // States.
    POPUP_OPENING = 0,
    POPUP_SHOWN = 1,
    POPUP_CLOSING = 2,
    POPUP_CLOSED = 3,
    // Task slots.
    POPUP_INT_ID = 0,          // the item; the text notice's line; D's notice number
    POPUP_INT_STYLE = 1,       // C: non-zero for the second sentence block
    POPUP_INT_FIXED_LINE = 2,  // C: non-zero shows only the fixed line (an item already held)
    POPUP_PTR_OWNER = 0,       // C
    POPUP_FLOAT_OPACITY = 0,   // sin(angle)
    POPUP_FLOAT_SLIDE = 1,     // cos(angle)
    POPUP_FLOAT_ANGLE = 2,     // 0 closed .. 90 open
    POPUP_WORK_DRAWING = 1,    // A: 1 from its first after-hit
    POPUP_WORK_DUPLICATE = 2,  // A: made while another item window was open
    POPUP_WORK_SHOWN = 6,      // frames shown; A: 1 once the icon shows above the player
    POPUP_WORK_FIRST_LINE = 7, // C, D: first line of the sentence block in text 3
    POPUP_WORK_OWNER_SERIAL = 8,  // C
    // The watcher's slots.
    POPUP_WATCHER_PTR_NOTICE = 3,
    POPUP_WATCHER_WORK_NOTICE_SERIAL = 3,
};

// Flag-word bits the windows set, clear or test, as bits of their word.
enum : uint32_t {
    POPUP_FW0_PLAY_HELD = 0x1,          // also stops the play-time clock
    POPUP_FW0_EVENT_HELD = 0x4,         // an event moves the player: no item window
    POPUP_FW0_TALK_STARTING = 0x200,    // A neither draws nor reads keys
    POPUP_FW1_ITEM_WINDOW = 0x80,
    POPUP_FW1_PLAYER_HELD = 0x100,
    POPUP_FW1_ITEM_WINDOW_OPEN = 0x10000,
    POPUP_FW2_HOLD = 0x20000,           // every window but A stands still and hides
    POPUP_FW3_ITEM_ACTION = 0x100000,
    POPUP_FW4_WINDOW = 0x1000000,
};

// A: int 0 the item id (below 105).
void popup_item_get_create(Task* task);
bool popup_item_get_update(Task* task);
void popup_item_get_draw(Task* task);
bool popup_item_get_hit(Task* task);
void popup_item_get_destroy(Task* task);

// B: int 0 the item id. The text notice: int 0 the line of text 4.
void popup_item_received_create(Task* task);
void popup_text_notice_create(Task* task);
bool popup_item_received_update(Task* task);
void popup_item_received_draw(Task* task);
void popup_text_notice_draw(Task* task);

// C: ints (item, style, fixed line), pointer 0 the owner.
void popup_pickup_create(Task* task);
bool popup_pickup_update(Task* task);
void popup_pickup_draw(Task* task);

// D: int 0 the notice number n (its name is line n + 58 of text 4).
void popup_item_notice_create(Task* task);
bool popup_item_notice_update(Task* task);
void popup_item_notice_draw(Task* task);
void popup_item_notice_destroy(Task* task);

// The watcher (list 15, made with the player): each frame it opens D for the
// notice a text asked for (popup_pending), unless its last D is still open.
void popup_watcher_create(Task* task);
bool popup_watcher_update(Task* task);
