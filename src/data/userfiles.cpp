#include "data/userfiles.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/system.h"
#include "data/datafile.h"
#include "platform/files.h"

int32_t file_phase = 0;
int32_t file_result = 0;
uint32_t file_expected_size = 0;
uint8_t* save_read_buffer = nullptr;
uint8_t* save_build_buffer = nullptr;
uint8_t* options_buffer = nullptr;
uint8_t save_image_ready = 0;
std::string file_user_folder;

static const char OPTIONS_FILE[] = "save/tovi.dat";

void userfiles_reset()
{
    file_phase = 0;
    file_result = 0;
    file_expected_size = 0;
    save_read_buffer = nullptr;
    save_build_buffer = nullptr;
    options_buffer = nullptr;
    save_image_ready = 0;
    file_user_folder.clear();
}

void file_make_user_folder()
{
    file_user_folder.clear();
    std::string folder;
    if (files_user_folder(folder) && files_make_user_dirs()) {
        file_user_folder = folder;
        return;
    }
    std::fprintf(stderr, "%s: the user folder cannot be made, saving is off\n",
                 folder.empty() ? "(no home folder)" : folder.c_str());
}

bool file_user_path(std::string& path, std::string_view rel)
{
    if (file_user_folder.empty())
        return false;
    std::string r(rel);
    files_normalise(r);
    path += file_user_folder;
    path += '/';
    path += r;
    return true;
}

// Both reads: size bytes of "save/" + name into buffer.
static void file_read_save(const char* name, uint8_t* buffer, uint32_t size)
{
    file_phase = FILE_PHASE_PREPARING;
    std::string path;
    bool usable = buffer && file_user_path(path, std::string("save/") + name);
    file_phase = FILE_PHASE_OPENING;
    size_t got = 0;
    FilesStatus status = usable ? files_read_into_status(path.c_str(), buffer, size, got) : FILES_NOT_OPENED;
    if (status == FILES_NOT_OPENED) {
        file_result = FILE_RESULT_NOT_OPENED;
        return;
    }
    file_result = FILE_RESULT_BUSY;
    file_phase = FILE_PHASE_READING;
    file_expected_size = size;
    file_result = status == FILES_DONE && got == size ? FILE_RESULT_DONE : FILE_RESULT_SHORT;
    file_phase = FILE_PHASE_READ_DONE;
}

void save_read_file(const char* name)
{
    if (save_read_buffer)
        std::memset(save_read_buffer, 0, SAVE_SLOT_SIZE);
    file_read_save(name, save_read_buffer, SAVE_SLOT_SIZE);
}

int32_t options_read_file(uint8_t* buffer)
{
    if (!file_layer_ready)
        return FILE_RESULT_BUSY;
    file_read_save("tovi.dat", buffer, OPTIONS_FILE_SIZE);
    return file_result;
}

int32_t options_delete_file()
{
    if (!file_layer_ready)
        return FILE_RESULT_BUSY;
    int32_t before = file_result;
    file_phase = FILE_PHASE_DELETING;
    std::string path;
    bool deleted = file_user_path(path, OPTIONS_FILE) && files_delete(path.c_str());
    file_result = deleted ? FILE_RESULT_DONE : FILE_RESULT_DELETE_FAILED;
    return deleted ? 1 : before;
}

// The result of an atomic write into the user folder's rel; a missing user
// folder is a file that cannot be opened, and so is a read-only file: the
// rename of an atomic write would replace it, which its owner did not want.
static int32_t file_write_user(const char* rel, const void* bytes, size_t size)
{
    std::string path;
    FilesStatus status = file_user_path(path, rel) && !files_read_only(path.c_str())
                             ? files_write_atomic_status(path.c_str(), bytes, size)
                             : FILES_NOT_OPENED;
    if (status == FILES_NOT_OPENED)
        return FILE_RESULT_NOT_OPENED;
    return status == FILES_DONE ? FILE_RESULT_DONE : FILE_RESULT_SHORT;
}

int32_t options_create_file(const uint8_t* buffer)
{
    if (!file_layer_ready)
        return FILE_RESULT_BUSY;
    // Quitting and restarting wait while this bit is set.
    system_flag_set(SYSF_SAVE_WRITING);
    if (file_result != FILE_RESULT_DONE) {
        system_flag_clear(SYSF_SAVE_WRITING);
        return file_result;
    }
    file_phase = FILE_PHASE_OPENING;
    file_phase = FILE_PHASE_RECREATING;
    // No delete first: the atomic write replaces the old file only once the new one
    // is whole, so a crash or a failed write never leaves the player without one.
    file_result = FILE_RESULT_DONE;
    int32_t result = file_write_user(OPTIONS_FILE, buffer, OPTIONS_FILE_SIZE);
    file_phase = FILE_PHASE_WRITING;
    file_expected_size = OPTIONS_FILE_SIZE;
    // The phase still ends at "write done", so the prompt waiting for it moves
    // on; the result tells whether anything was written.
    file_phase = FILE_PHASE_READ_DONE;
    file_result = result;
    file_phase = FILE_PHASE_WRITE_DONE;
    system_flag_clear(SYSF_SAVE_WRITING);
    return result;
}

int32_t file_write_user_start(const char* rel, const void* bytes, uint32_t size)
{
    // Bytes of a longer old file beyond size stay.
    std::vector<uint8_t> longer;
    std::string path;
    uint64_t old_size = 0;
    if (file_user_path(path, rel) && files_size(path.c_str(), old_size) && old_size > size &&
        files_read(path.c_str(), longer) && longer.size() > size)
        std::memcpy(longer.data(), bytes, size);
    else
        longer.clear();
    return longer.empty() ? file_write_user(rel, bytes, size) : file_write_user(rel, longer.data(), longer.size());
}

int32_t save_write_file(const uint8_t* buffer, uint32_t size, const char* name)
{
    if (!file_layer_ready)
        return FILE_RESULT_BUSY;
    system_flag_set(SYSF_SAVE_WRITING);
    file_phase = FILE_PHASE_OPENING;
    int32_t result = file_write_user_start((std::string("save/") + name).c_str(), buffer, size);
    if (result == FILE_RESULT_NOT_OPENED) {
        file_result = result;
        system_flag_clear(SYSF_SAVE_WRITING);
        return result;
    }
    file_phase = FILE_PHASE_WRITING;
    file_phase = FILE_PHASE_WRITE_DONE;
    file_result = result;
    system_flag_clear(SYSF_SAVE_WRITING);
    return result;
}
