// The user's language, standing in for the Windows user locale identifier.
#pragma once

// True when the effective message locale is Japanese (where Windows would
// report locale 1041): the first non-empty of LC_ALL, LC_MESSAGES and LANG
// starts with "ja".
bool locale_is_japanese();
