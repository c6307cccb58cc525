/*
 * Flattens an animation description into bytes in one pass: cells with their points, then
 * sequences, keys and parts, each list led by a one-byte count. Nothing is checked, so lists must
 * fit their count bytes.
 */
#include "support/mdd_writer.h"

#include "support/temp_dirs.h"

namespace {

void put8(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v));
}

void put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

}  // namespace

std::vector<uint8_t> mdd_write(const MddFileDesc& desc)
{
    std::vector<uint8_t> out;
    put8(out, unsigned(desc.cells.size()));
    for (const MddCellDesc& c : desc.cells) {
        // Signed values go out as two's complement: -1 is written as 0xFFFF.
        put16(out, uint16_t(c.x));
        put16(out, uint16_t(c.y));
        put16(out, uint16_t(c.width));
        put16(out, uint16_t(c.height));
        put8(out, unsigned(c.points.size()));
        for (const MddPointSpec& p : c.points) {
            put16(out, uint16_t(p.x));
            put16(out, uint16_t(p.y));
        }
    }
    put8(out, unsigned(desc.sequences.size()));
    for (const MddSequenceSpec& s : desc.sequences) {
        // The top bit marks the long form, so five long keys give 0x85; it decides whether tween
        // and joint bytes follow.
        put8(out, unsigned(s.keys.size() & 0x7F) | (s.long_form ? 0x80u : 0u));
        for (const MddKeySpec& k : s.keys) {
            put8(out, unsigned(k.parts.size()));
            put8(out, k.duration);
            if (s.long_form) put8(out, k.tween);
            for (const MddPartSpec& p : k.parts) {
                put16(out, p.cell);
                put8(out, p.id);
                put16(out, uint16_t(p.x));
                put16(out, uint16_t(p.y));
                // Angle and flags share a word: 90 degrees mirrored is 0x805A. Larger angles are
                // cut to 14 bits, not wrapped at 360.
                put16(out, (p.angle & 0x3FFFu) | (p.jointed ? 0x4000u : 0u) | (p.mirrored ? 0x8000u : 0u));
                if (s.long_form && p.jointed) {
                    put8(out, p.own_point);
                    put8(out, p.parent_id);
                    put8(out, p.parent_point);
                }
            }
        }
    }
    return out;
}

bool mdd_write_file(const std::string& path, const MddFileDesc& desc)
{
    const std::vector<uint8_t> bytes = mdd_write(desc);
    return temp_write_file(path, bytes.data(), bytes.size());
}
