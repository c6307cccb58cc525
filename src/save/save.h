// The save slot image: one saved game as 16384 big-endian bytes in a slot file
// "vq_%02x.sav" of the save folder, built from the running game and restored
// into it, and the save task that writes an image while the game stands still.
// Game thread only.
#pragma once
#include <cstdint>

struct FileTime;
struct Task;

enum : int {
    SAVE_SLOT_COUNT = 15,
    SAVE_SLOT_NAME_SIZE = 16,
    SAVE_TASK_LIST = 59,
    SAVE_TASK_GIVE_UP_FRAMES = 60,  // a file that cannot be opened this long fails the save
    SAVE_KEYS_MAX = 32,             // a larger seen-key list keeps only 3 keys
    SAVE_KEYS_CUT = 3,
};

// Offsets of the image's fixed head.
enum : uint32_t {
    SAVE_IN_USE = 0,
    SAVE_PLAY_TIME = 1,
    SAVE_FIELD = 5,
    SAVE_ROOM = 6,
    SAVE_SCREEN = 7,
    SAVE_X = 8,
    SAVE_Y = 10,
    SAVE_MAX_LIFE = 12,
    SAVE_LIFE = 13,
    SAVE_EXP = 15,
    SAVE_FLAGS = 17,
    SAVE_COUNTS = 4113,
    SAVE_EQUIPMENT = 4623,
    SAVE_LOG_CAPACITY = 4629,
    SAVE_LOG_COUNT = 4631,
    SAVE_LOG = 4633,
    SAVE_LOG_ENTRY = 8,
    // The tail, from m = SAVE_LOG + 8 x capacity: the equip list, 2k key bytes,
    // the marker records, the pop-up markers and the map bits.
    SAVE_TAIL_KEYS = 20,
    SAVE_MARKER_RECORD = 14,
    SAVE_TAIL_FIXED = 314,  // the tail's bytes besides the keys
};

// Flag-word bits of the save task (word 1).
enum : uint32_t {
    SAVE_FW1_RUNNING = 0x8,
};

enum SaveImageStatus : int {
    SAVE_IMAGE_EMPTY = 0,    // byte 0 is 0: an unused slot
    SAVE_IMAGE_VALID = 1,
    SAVE_IMAGE_DAMAGED = 2,  // a field out of its range, or counts that overrun the image
};

// The slot last saved or loaded.
extern int16_t save_last_slot;

// Start-up state, for tests.
void save_reset();

// "vq_%02x.sav" of the slot.
void save_slot_name(char (&out)[SAVE_SLOT_NAME_SIZE], int32_t slot);

// Fills save_build_buffer from the running game.
void save_build_image();
// The same with the player placed at (x, y) for the moment; sets save_image_ready
// (data/userfiles.h).
void save_build_image_at(float x, float y);
// Checks the whole image before anything of it is used. A damaged image prints
// one line on stderr naming `name` (nothing when name is null).
SaveImageStatus save_image_check(const uint8_t* image, const char* name);
// Restores a game from an image; an empty or damaged image changes nothing and
// gives false.
bool save_restore_image(const uint8_t* image);

// Reads the slot file into save_read_buffer; file_result tells how it went.
void save_read_slot(int32_t slot);
// Reads the slot and restores the game from it; false (nothing changed) when the
// file cannot be read whole or its image is empty or damaged.
bool save_load_slot(int32_t slot);
// The slot file's last-write time; false, out unchanged, without the file.
bool save_get_slot_time(FileTime* out, int32_t slot);
// When saving is enabled: remembers the slot, builds the image and starts the
// save task on the slot file.
void save_write_slot(int32_t slot);
// Starts the save task for size bytes of buffer into "save/" + name.
void save_task_start(const uint8_t* buffer, uint32_t size, const char* name);

// The save task (list 59; int 0 the byte count, pointers 0 and 1 the buffer and
// the file name). It freezes every other task while it exists.
void save_task_create(Task* task);
bool save_task_update(Task* task);
void save_task_destroy(Task* task);
