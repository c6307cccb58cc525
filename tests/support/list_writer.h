// Data lists ("list.dat" of an extra pack) for tests and the demo data tree.
#pragma once

#include <string>
#include <utility>
#include <vector>

// "first,second" rows, one per line ended by a carriage return and a line feed,
// as the lists come from Windows.
std::string list_dat_text(const std::vector<std::pair<std::string, std::string>>& rows);
