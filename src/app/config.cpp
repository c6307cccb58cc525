/*
 * Keeps named integers in a linked list, fills it from the text of a settings file and turns it
 * back into text at exit. Loading runs from cfg_load through cfg_parse to cfg_set, and saving from
 * cfg_save through cfg_file_text to an atomic write. A second list picks which entries are
 * written; its nodes point into the first list, so the two are emptied together. As cfg_load
 * empties both, settings have to be registered after it, not before.
 */
#include "app/config.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"

ConfigEntry* cfg_list = nullptr;
ConfigWriteNode* cfg_write_list = nullptr;
uint8_t cfg_dirty = 0;
std::string cfg_path;

// A write node only borrows its entry, while an entry owns its name. Freeing the entries alone
// would leave cfg_write_list pointing at freed memory.
static void cfg_free_lists()
{
    while (cfg_write_list) {
        ConfigWriteNode* next = cfg_write_list->next;
        delete cfg_write_list;
        cfg_write_list = next;
    }
    while (cfg_list) {
        ConfigEntry* next = cfg_list->next;
        std::free(cfg_list->name);
        delete cfg_list;
        cfg_list = next;
    }
}

void cfg_list_reset()
{
    cfg_free_lists();
    cfg_dirty = 0;
    cfg_path.clear();
}

static ConfigEntry* cfg_find(const char* name)
{
    for (ConfigEntry* e = cfg_list; e; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// Doesn't look for an existing entry, so callers try cfg_find first; otherwise a second entry
// would hide the older one.
static ConfigEntry* cfg_create(const char* name, int32_t value)
{
    size_t len = std::strlen(name);
    // The name comes from malloc, which is why cfg_free_lists pairs std::free with delete.
    ConfigEntry* e = new ConfigEntry{static_cast<char*>(std::malloc(len + 1)), value, cfg_list};
    std::memcpy(e->name, name, len + 1);
    cfg_list = e;
    cfg_dirty = 1;
    return e;
}

int32_t cfg_get(const char* name)
{
    if (ConfigEntry* e = cfg_find(name))
        return e->value;
    cfg_create(name, 0);
    return 0;
}

// A name repeated in the file keeps one entry, holding the last value.
void cfg_set(const char* name, int32_t value)
{
    ConfigEntry* e = cfg_find(name);
    if (!e) {
        cfg_create(name, value);
        return;
    }
    if (e->value != value) {
        e->value = value;
        cfg_dirty = 1;
    }
}

void cfg_register_for_write(const char* name)
{
    // Creates the entry if it's absent, so the cfg_find below can't return null.
    cfg_get(name);
    cfg_write_list = new ConfigWriteNode{cfg_find(name), cfg_write_list};
}

// Text without digits gives 0. A carriage return left at the end of a value simply stops the
// digits.
int32_t cfg_parse_int(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Saturate instead of overflowing: the file comes from outside.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // The cap is one above INT32_MAX so that "-2147483648" survives negation exactly; without
        // a sign the same digits end as 2147483647. Capping after each digit also keeps the 64-bit
        // product from overflowing.
        if (value > int64_t{INT32_MAX} + 1)
            value = int64_t{INT32_MAX} + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

void cfg_parse(const uint8_t* data, size_t size)
{
    // The two fields keep at most CFG_FIELD_MAX characters; the rest of an
    // over-long name or value is dropped.
    char name[CFG_FIELD_MAX + 1];
    // The extra byte leaves room for the terminator when all 63 characters are used.
    char value[CFG_FIELD_MAX + 1];
    size_t name_len = 0;
    size_t value_len = 0;
    int state = 0;  // 0 name, 1 value, 2 done with the line
    bool comment = false;
    bool cut = false;

    for (size_t i = 0; i < size; i++) {
        uint8_t c = data[i];
        if (c == 0xFF)  // read as the end of the file
            break;
        if (c == '\n') {
            // The line feed is what stores a setting. A line still in state 0, such as a blank one
            // or plain text, is dropped.
            if (state == 1) {
                name[name_len] = '\0';
                value[value_len] = '\0';
                cfg_set(name, cfg_parse_int(value));
            }
            state = 0;
            comment = false;
            name_len = 0;
            value_len = 0;
        } else if (c == '=') {
            if (state == 0) {
                state = 1;
            } else if (state == 1) {
                // A second '=' stores the setting at once and ignores the rest of the line:
                // "a=1=2" sets a to 1.
                name[name_len] = '\0';
                value[value_len] = '\0';
                cfg_set(name, cfg_parse_int(value));
                state = 2;
                comment = true;
            }
        } else if (c == '#' || c == ';') {
            // Leaves the state alone, so "a=3 ;x" still stores 3 at the line feed.
            comment = true;
        } else if (!comment) {
            if (state == 0) {
                if (name_len < CFG_FIELD_MAX)
                    name[name_len++] = static_cast<char>(c);
                else
                    cut = true;
            } else if (state == 1) {
                if (value_len < CFG_FIELD_MAX)
                    value[value_len++] = static_cast<char>(c);
                else
                    cut = true;
            }
        }
    }
    if (cut)
        std::fprintf(stderr, "config.ini: a name or value longer than %d characters was cut\n", CFG_FIELD_MAX);
}

bool cfg_load()
{
    cfg_path.clear();
    files_user_path("config.ini", cfg_path);
    cfg_free_lists();

    std::vector<uint8_t> bytes;
    // cfg_path stays set when the read fails, so cfg_save can still write there; cfg_get then
    // supplies zeros.
    if (cfg_path.empty() || !files_read(cfg_path.c_str(), bytes))
        return false;
    cfg_parse(bytes.data(), bytes.size());
    return true;
}

std::string cfg_file_text()
{
    // Windows line ends, as the file has always had them.
    std::string text = "#Ve-Torisa for Windows\r\n\r\n";
    // Only the number goes through this buffer: "=-2147483648" with its line end needs 15 bytes
    // including the terminator. The name is appended separately and may have any length.
    char line[32];
    auto put = [&](const ConfigEntry* e) {
        text += e->name;
        std::snprintf(line, sizeof line, "=%d\r\n", static_cast<int>(e->value));
        text += line;
    };
    // With nothing registered, the whole list is written. Either way the newest comes first:
    // registering a, then b, writes b above a.
    if (cfg_write_list) {
        for (ConfigWriteNode* n = cfg_write_list; n; n = n->next)
            put(n->entry);
    } else {
        for (ConfigEntry* e = cfg_list; e; e = e->next)
            put(e);
    }
    return text;
}

void cfg_save()
{
    if (!cfg_dirty)
        return;
    // A file that cannot be written (read-only) is left as it is, and named.
    if (cfg_path.empty()) {
        std::fprintf(stderr, "config.ini: no user folder, the settings are not written\n");
        return;
    }
    if (files_read_only(cfg_path.c_str())) {
        std::fprintf(stderr, "%s: read-only, the settings are not written\n", cfg_path.c_str());
        return;
    }
    // Atomic, so a crash or a full disk never leaves half a settings file.
    std::string text = cfg_file_text();
    if (!files_write_atomic(cfg_path.c_str(), text.data(), text.size()))
        std::fprintf(stderr, "%s: cannot be written, the settings are not kept\n", cfg_path.c_str());
}
