/*
 * Joins each pair with a comma and ends it with CR LF, unescaped.
 */
#include "support/list_writer.h"

std::string list_dat_text(const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::string text;
    for (const auto& [first, second] : rows)
        text += first + "," + second + "\r\n";
    return text;
}
