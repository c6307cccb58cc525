// The shop: what opens on the frame after the player walks through a shop door.
// The field stands still behind a dimmed screen; a room of the shop map with its
// keeper is drawn, a figure of the player walks up to the counter, and the keeper
// speaks in a message panel. By its mode the shop sells three goods for coins
// (1), runs a conversation with a yes/no question (0) or shows a message picked
// by rules from the game's progress (2); with item 89 equipped the keeper's
// message can be recorded through the memo list (3). Down at the counter walks
// the figure out and the shop closes.
//
// The window (shop.cpp) reads the shop entry E of the text tables; the scene,
// keeper, visitor, cursors and all drawing are in shop_scene.cpp.
//
// The keeper entry K: line 0 the area line of a memo (mode 2), line 1 the
// keeper's texel origin, line 2 the scene's position, line 3 the voice and its
// pitch + 5000, line 4 the default cue; any line n a cue: value 1 the program P.
// Program P: line s a step (loop, cell list C, path M). C: line f a frame (cell,
// updates). M: line k a point (x, y, updates), signed 16-bit.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SHOP_TASK_LIST = 27,
    SHOP_DEPTH = -50,
    // Modes.
    SHOP_MODE_TALK = 0,
    SHOP_MODE_GOODS = 1,
    SHOP_MODE_PICKED = 2,
    SHOP_MODE_MEMO = 3,
    // The visit, as the visitor tells it.
    SHOP_VISIT_WALKING_IN = 0,
    SHOP_VISIT_AT_COUNTER = 1,
    SHOP_VISIT_GOODS_OFFERED = 3,
    SHOP_VISIT_LEAVING = 1000,
    SHOP_VISIT_GONE = 2,
    // Goods sub-phases.
    SHOP_CHOOSING = 0,
    SHOP_ASKING = 1,
    SHOP_LEAVING = 2,
    // Its slots.
    SHOP_INT_MODE = 0,
    SHOP_INT_ENTRY = 1,
    SHOP_INT_TEXT = 3,         // mode 0: the current text
    SHOP_INT_TEXT_LINE = 4,
    SHOP_INT_ENDING_FADE = 20, // mode 0: 1 once the panel fades for the ending
    SHOP_INT_MADE_AS_MEMO = 21,  // 1 when the shop was opened as the memo list
    SHOP_PTR_OVERLAY = 0,
    SHOP_PTR_CURSOR = 1,
    SHOP_PTR_WINDOW = 2,
    SHOP_PTR_PANEL = 3,
    SHOP_WORK_VISIT = 0,
    SHOP_WORK_PRICE = 1,       // 1..3
    SHOP_WORK_QUANTITY = 4,    // 4..6
    SHOP_WORK_BUY_FLAG = 7,    // 7..9
    SHOP_WORK_MESSAGE_LINE = 10,
    SHOP_WORK_AVAILABLE = 11,  // 11..13
    SHOP_WORK_GOODS = 14,
    SHOP_WORK_PHASE = 15,
    SHOP_WORK_ITEM = 21,       // 21..23
    SHOP_WORK_TALK_SIGNAL = 1,     // mode 0
    SHOP_WORK_TALK_FOLLOW_UP = 2,
    SHOP_WORK_TALK_QUESTION = 3,
    SHOP_WORK_PICKED_TEXT = 1,     // mode 2
    SHOP_WORK_PICKED_PARAM = 2,
    SHOP_WORK_PICKED_SIGNAL = 3,
    SHOP_WORK_PICKED_QUESTION = 4,
    SHOP_WORK_OVERWRITE_ANSWER = 5,  // mode 3
    SHOP_WORK_MEMO_STATE = 6,
    SHOP_WORK_ERASE_ANSWER = 27,
    SHOP_WORK_PITCH = 28,
    SHOP_WORK_VOICE = 29,
    SHOP_WORK_KEEPER = 31,
    SHOP_FLOAT_ICON = 4,       // 4..9: (u, v) of each goods' icon
    SHOP_FLOAT_PANEL = 10,
    SHOP_SPARE_QUESTION = 0,   // in spare[]: 1 while a yes/no question is open
    SHOP_MEMO_CHOOSING = -1,
    SHOP_MEMO_OVERWRITE = -2,
    SHOP_MEMO_ERASE = -3,
    // The cursors' choice.
    SHOP_CURSOR_WORK_CHOICE = 0,
    SHOP_YES = 1,
    SHOP_NO = 2,
    // Items and flags.
    SHOP_ITEM_COINS = 106,
    SHOP_ITEM_MEMO = 89,
    SHOP_FLAG_STAY = 740,      // while not 0 the visitor stays at the counter
};

// Flag-word bits the shop sets, clears or reads, as bits of their word.
enum : uint32_t {
    SHOP_FW1_OPEN = 0x4180,         // 0x4000 keeps the scene alive
    SHOP_FW1_SCENE = 0x4000,
    SHOP_FW2_OPEN = 0x400000,
    SHOP_FW2_MEMO = 0x8000,         // scene and cursors frozen, visitor hidden
    SHOP_FW2_HOLD = 0x20000,        // the message window held and hidden
    SHOP_FW3_OPEN = 0x800000,
    SHOP_FW3_KEEP_MUSIC = 0x8000000,
    SHOP_FW3_ENDING = 0x20000,
    SHOP_FW4_ENDING = 0x1,
};

// The keeper cue: the text drawer's follow-up word (code 70) names a line of the
// keeper entry; the keeper takes it. keeper_cue_entry is K of the open shop.
extern int32_t keeper_cue_entry;
extern int32_t shop_goods_active;
extern int32_t shop_memo_return_mode;
// What the memo list records: recorded text, its line, area text, area line.
extern int32_t shop_memo_source[4];

// Start-up state, for tests.
void shop_reset();

// Creation callback (list 27; ints: the door's mode, shop entry, and two more).
void shop_create(Task* task);
bool shop_update(Task* task);
void shop_draw(Task* task);
// After-hit: false once the visitor has gone (modes 0 to 2).
bool shop_close(Task* task);
void shop_destroy(Task* task);
void shop_enter_memo(Task* task, int32_t return_mode);
void shop_restore_keeper_cue();
// Save a window's cursor and list fields (work 5, 6, 20..25, 28..30, float 20)
// and reset them; and put them back. Any window task may use the pair.
void shop_stash_cursor_state(Task* task);
void shop_restore_cursor_state(Task* task);
// True for ammunition 107..114 whose sub-weapon (id - 99) is held.
bool shop_ammo_weapon_owned(int32_t item);
// Whether goods 0..2 of a goods shop can be bought now.
bool shop_goods_available(const Task* task, int32_t goods);

// ---- the scene, keeper, visitor and cursors (shop_scene.cpp) ----

enum : int {
    SHOP_SCENE_INT_MODE = 0,
    SHOP_SCENE_INT_ROOM = 1,
    SHOP_SCENE_INT_KEEPER = 2,
    SHOP_SCENE_INT_SKIP = 3,
    SHOP_SCENE_PTR_KEEPER = 5,
    SHOP_SCENE_WORK_CLOCK = 4,
    // Keeper.
    KEEPER_INT_ENTRY = 0,
    KEEPER_INT_LINE = 1,
    KEEPER_INT_SKIP = 31,
    KEEPER_START = 0,
    KEEPER_RUNNING = 1,
    KEEPER_WORK_LOOP = 0,
    KEEPER_WORK_CELLS = 1,
    KEEPER_WORK_FRAME = 2,
    KEEPER_WORK_PATH = 3,
    KEEPER_WORK_POINT = 4,
    KEEPER_WORK_CELL = 5,
    KEEPER_WORK_FRAME_LEFT = 6,
    KEEPER_WORK_PATH_LEFT = 7,
    KEEPER_FLOAT_U = 0,
    KEEPER_FLOAT_V = 1,
    KEEPER_FLOAT_TARGET_X = 10,
    KEEPER_FLOAT_TARGET_Y = 11,
    KEEPER_FLOAT_STEP_X = 13,
    KEEPER_FLOAT_STEP_Y = 14,
    // Visitor.
    VISITOR_WALKING_IN = 0,
    VISITOR_AT_COUNTER = 1,
    VISITOR_TURNING = 2,
    VISITOR_WALKING_OUT = 3,
    VISITOR_WALKING_AWAY = 4,
    VISITOR_PTR_SHOP = 0,
    VISITOR_WORK_FRAMES = 0,
    VISITOR_ITEM_LOOK = 74,   // held, the figure is drawn from its second row
};

void shop_scene_create(Task* scene);
bool shop_scene_hit(Task* scene);
void shop_scene_draw(Task* scene);
void shop_scene_destroy(Task* scene);
void shop_keeper_create(Task* keeper);
bool shop_keeper_update(Task* keeper);
void shop_keeper_draw(Task* keeper);
void shop_visitor_create(Task* visitor);
bool shop_visitor_update(Task* visitor);
void shop_visitor_queue_draw(Task* visitor);
void shop_visitor_draw(Task* visitor);
void shop_goods_cursor_create(Task* cursor);
bool shop_goods_cursor_update(Task* cursor);
void shop_goods_cursor_draw(Task* cursor);
void shop_yesno_cursor_create(Task* cursor);
bool shop_yesno_cursor_update(Task* cursor);
void shop_yesno_cursor_draw(Task* cursor);
void shop_draw_cursor_arrow(Task* cursor, float x, float y);
void shop_draw_price(float x, float y, float depth, int32_t price, bool available, Task* owner);
void shop_draw_message_panel(Task* owner, int32_t layout, float value);
void shop_draw_frame_panel(Task* owner, int32_t layout);
void shop_draw_room(Task* scene, int32_t room, float offset_x, float offset_y, float left, float top, float width,
                    float height);
void shop_draw_tile(Task* scene, uint16_t word, float x, float y);
