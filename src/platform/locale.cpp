/*
 * Judges the language from environment variables alone.
 */
#include "platform/locale.h"

#include <cstdlib>
#include <cstring>

bool locale_is_japanese() {
    // POSIX precedence for the message category.
    static const char* const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* var : vars) {
        const char* v = std::getenv(var);
        // LC_ALL=C with LANG=ja_JP.UTF-8 gives false: the first non-empty variable ends the
        // search.
        if (v && v[0] != '\0')
            return std::strncmp(v, "ja", 2) == 0;
    }
    return false;
}
