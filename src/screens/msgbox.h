// The system message box: a question about a file or system problem in a dark
// rounded panel that grows open over 15 frames, one fixed English message with
// two answer labels picked with up and down, and the answer written into a work
// slot of the task that opened it before the panel shrinks away. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SYSTEM_MESSAGE_COUNT = 29,  // ids 0..18 messages, 19..28 answer labels
    MSGBOX_LIST = 5,
    MSGBOX_DEPTH = -40,
    MSGBOX_OPENING_FRAMES = 15,
    // Box types: the only ones msgbox_open accepts.
    MSGBOX_CREATE_SAVE = 1,
    MSGBOX_NO_SPACE = 2,
    MSGBOX_NO_SPACE_WIDE = 3,
    MSGBOX_NO_SAVE_WARNING = 4,    // "Okay" / "Cancel"
    MSGBOX_DAMAGED_FILE = 6,       // "Continue without saving / loading" / "Delete file"
    MSGBOX_DRIVE_ACCESS = 12,
    MSGBOX_DRIVE_ERROR = 13,
    MSGBOX_SAVE_DAMAGED = 14,
    MSGBOX_DATA_FAULT = 15,        // msgbox_fault_text / "Shutdown Ve-Torisa"
    MSGBOX_OPTIONS_DAMAGED = 16,   // msgbox_options_text / the labels of type 6
    // States.
    MSGBOX_OPENING = 0,
    MSGBOX_OPEN = 1,
    MSGBOX_CLOSING = 2,
    // Task slots.
    MSGBOX_INT_WIDTH = 0,
    MSGBOX_INT_FRAMES = 1,
    MSGBOX_INT_ANSWER = 2,     // the owner's work slot that receives the answer
    MSGBOX_INT_MESSAGE = 3,
    MSGBOX_PTR_OWNER = 0,
    MSGBOX_PTR_FIRST_LABEL = 1,
    MSGBOX_PTR_SECOND_LABEL = 2,
    MSGBOX_WORK_CURSOR = 0,    // 0 or 1: the label under the cursor
    MSGBOX_WORK_HEIGHT = 1,    // the content height
    MSGBOX_WORK_STEP = 2,      // degrees per frame
    MSGBOX_WORK_OWNER_SERIAL = 3,
    MSGBOX_FLOAT_ANGLE = 0,
    MSGBOX_FLOAT_SCALE = 1,
    MSGBOX_FLOAT_WIDTH = 2,    // the current size
    MSGBOX_FLOAT_HEIGHT = 3,
};

// The answers an owner reads in its work slot.
enum : int32_t {
    MSGBOX_UNANSWERED = 0,
    MSGBOX_FIRST_LABEL = 1,
    MSGBOX_SECOND_LABEL = 2,
};

// The owner's pointer slot that holds the box it opened.
constexpr int MSGBOX_OWNER_BOX_PTR = 1;

// Flag word 0 bit under which the box takes no confirm: the press that closed
// another screen in this frame.
constexpr uint32_t MSGBOX_FW0_CONFIRM_TAKEN = 0x4000;

extern const char* const system_message_table[SYSTEM_MESSAGE_COUNT];
// Message 15, the one text of the table written at run time: what makes the data
// tree unable to start a game (data_fault.h).
constexpr int MSGBOX_FAULT_TEXT_SIZE = 192;
extern char msgbox_fault_text[MSGBOX_FAULT_TEXT_SIZE];

// Message 16, written at run time: the options file whose values the game never
// writes, named with its place so that the player can find it.
constexpr int MSGBOX_OPTIONS_TEXT_SIZE = 320;
extern char msgbox_options_text[MSGBOX_OPTIONS_TEXT_SIZE];

// Sets the owner's work slot `answer_slot` to 0 and opens a box of the type on
// list 5, kept in the owner's pointer slot 1. The slot becomes 1 or 2 (the label
// chosen) on the frame the box is confirmed; at once to 1 when no record is
// free for the box. An unknown type opens nothing.
void msgbox_open(int32_t answer_slot, Task* owner, int32_t type);

void msgbox_create(Task* task);
bool msgbox_update(Task* task);
void msgbox_draw(Task* task);
