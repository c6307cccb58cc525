// The user folder and the file operations on its "save" subfolder: slot files,
// the options file "tovi.dat". Each operation reports through file_phase and
// file_result, which the save task, the save screen and the title's start-up
// check read to choose their next step. Game thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum : int32_t {
    // file_phase
    FILE_PHASE_WRITING = 1,
    FILE_PHASE_READING = 2,
    FILE_PHASE_OPENING = 3,
    FILE_PHASE_PREPARING = 4,
    FILE_PHASE_READ_DONE = 5,
    FILE_PHASE_CHECKING = 6,  // set by the title's system-data prompt
    FILE_PHASE_RECREATING = 7,
    FILE_PHASE_WRITE_DONE = 8,
    FILE_PHASE_DELETING = 9,
    // file_result
    FILE_RESULT_DONE = 0,
    FILE_RESULT_NOT_OPENED = -12,  // missing, or cannot be opened
    FILE_RESULT_SHORT = -64,       // short or failed read, failed write
    FILE_RESULT_DELETE_FAILED = -8,
    FILE_RESULT_BUSY = 5543211,
};

enum : uint32_t {
    SAVE_SLOT_SIZE = 16384,
    OPTIONS_FILE_SIZE = 1024,
};

extern int32_t file_phase;
extern int32_t file_result;
extern uint32_t file_expected_size;  // the byte count the running read must reach
// The target of slot reads, SAVE_SLOT_SIZE bytes from the main heap, allocated
// with the other per-game buffers.
extern uint8_t* save_read_buffer;
// Where a save image is built before it is written, the same size.
extern uint8_t* save_build_buffer;
// The OPTIONS_FILE_SIZE-byte options image (save/options.h), zeroed, allocated
// with the other per-game buffers; null before.
extern uint8_t* options_buffer;
// Set when a save point built the image there; entering or leaving an extra
// pack clears it.
extern uint8_t save_image_ready;
// The user folder, kept from start-up; empty when it could not be made, and
// then no file of it is read or written.
extern std::string file_user_folder;

// Start-up state, for tests.
void userfiles_reset();

// Makes the user folder with its "record" and "save" subfolders and keeps its
// path. When that fails saving is off: every operation below meets a file that
// cannot be opened, rather than writing somewhere else.
void file_make_user_folder();
// Appends the user folder, "/" and rel to path; false (path unchanged) when the
// user folder could not be made.
bool file_user_path(std::string& path, std::string_view rel);

// Reads "save/" + name into save_read_buffer (zero-filled first).
void save_read_file(const char* name);
// Reads "save/tovi.dat" into the caller's 1024 bytes; returns file_result, or
// busy (nothing changed) while the file layer is not ready.
int32_t options_read_file(uint8_t* buffer);
// 1 when "save/tovi.dat" was deleted (file_result 0); otherwise the file_result
// from before the call, file_result now -8. Busy while the layer is not ready.
int32_t options_delete_file();
// Recreates "save/tovi.dat" from the 1024-byte buffer, only when file_result is
// 0 (otherwise returns it). Returns 0, or -12 / -64 as file_result says.
int32_t options_create_file(const uint8_t* buffer);
// Writes size bytes at the start of the user folder's file rel, atomically: it is
// created when missing and never shortened. Returns 0, -12 when it cannot be
// opened or -64 when the write failed.
int32_t file_write_user_start(const char* rel, const void* bytes, uint32_t size);
// Writes size bytes at the start of "save/" + name (created when missing, never
// shortened). Returns 0, -12 when it cannot be opened or -64 when the write failed.
int32_t save_write_file(const uint8_t* buffer, uint32_t size, const char* name);
