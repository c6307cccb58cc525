// Animation files (".mdd") for fixtures and the demo tree: a plain description
// of cells, sequences, keys and parts, written in the file's big-endian layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MddPointSpec {
    int16_t x, y;  // inside the cell, from its top-left corner
};

struct MddCellDesc {
    int16_t x, y, width, height;  // texels
    std::vector<MddPointSpec> points;
};

struct MddPartSpec {
    uint16_t cell;
    uint8_t id;
    int16_t x, y;
    uint16_t angle;  // degrees, 14 bits
    bool mirrored = false;
    // Sets bit 14 of the angle word in either form; the joint bytes follow only in the long form.
    bool jointed = false;
    uint8_t own_point = 0, parent_id = 0, parent_point = 0;
};

struct MddKeySpec {
    uint8_t duration;
    uint8_t tween = 0;  // written in the long form only
    std::vector<MddPartSpec> parts;
};

struct MddSequenceSpec {
    bool long_form;
    std::vector<MddKeySpec> keys;  // at most 127
};

struct MddFileDesc {
    std::vector<MddCellDesc> cells;
    std::vector<MddSequenceSpec> sequences;
};

std::vector<uint8_t> mdd_write(const MddFileDesc& desc);
// Writes the file, making its folders.
bool mdd_write_file(const std::string& path, const MddFileDesc& desc);
