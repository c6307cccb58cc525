// The settings file comes from outside: parse arbitrary bytes, then check that
// every stored name fits the parser's field and that the list writes back
// without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cfg_list_reset();
    cfg_parse(data, size);
    for (ConfigEntry* e = cfg_list; e; e = e->next) {
        if (std::strlen(e->name) > CFG_FIELD_MAX) {
            std::fprintf(stderr, "a stored name is longer than its field\n");
            std::abort();
        }
    }
    cfg_register_for_write("Sound");
    std::string text = cfg_file_text();
    if (text.compare(0, 22, "#Ve-Torisa for Windows") != 0)
        std::abort();
    cfg_list_reset();
    return 0;
}
