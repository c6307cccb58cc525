// The settings file "config.ini": named integers read once at start-up and
// written back at exit.
//
// The file holds the display and device settings that must be known before the
// device exists. It is read into a list of named values; start-up reads them by
// name, the configuration page changes the program's own copies, and at exit
// the values are stored back and the registered settings are written.
// Window thread at start-up and exit, game thread in between, never both at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Longest name or value the parser keeps; longer text is cut.
enum : int { CFG_FIELD_MAX = 63 };

struct ConfigEntry {
    char* name;  // owned copy
    int32_t value;
    ConfigEntry* next;
};

// One setting that cfg_save writes.
struct ConfigWriteNode {
    ConfigEntry* entry;
    ConfigWriteNode* next;
};

extern ConfigEntry* cfg_list;            // newest first
extern ConfigWriteNode* cfg_write_list;  // newest first
// Set whenever an entry is created or a value changes; never cleared, so a
// loaded or defaulted list is written at every exit.
extern uint8_t cfg_dirty;
// Where cfg_load looked; cfg_save writes there.
extern std::string cfg_path;

// Builds the path, empties both lists and parses the file; false when the file
// cannot be read.
bool cfg_load();
// The value of a setting; one that does not exist is created with 0.
int32_t cfg_get(const char* name);
void cfg_set(const char* name, int32_t value);
void cfg_register_for_write(const char* name);
// Writes the file when the list is dirty; a file that cannot be written is
// silently left alone.
void cfg_save();

// Parses the bytes of a settings file into the list (cfg_set per setting).
void cfg_parse(const uint8_t* data, size_t size);
// The value part of a setting line: blanks, a sign and digits; stops at the
// first other character and saturates at the int32 range.
int32_t cfg_parse_int(const char* text);
// The text cfg_save writes.
std::string cfg_file_text();

// Frees both lists and forgets the path and the dirty flag: the start-up state.
void cfg_list_reset();
