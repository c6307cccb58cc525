/*
 * Gathers what each writer of the demo data wants to put into animation files, texts, music tracks
 * and picture areas, and notes an owner with each piece so that two writers cannot take the same
 * one. The first claim stands; a clash returns false and leaves a complaint, and the run goes on,
 * so callers may ignore the result. Sheet painters are run by the last function, which works out
 * their areas from the texels they changed. Once claiming is over, the claims are turned into text
 * entries and files, and no file is written unless the claims are ok.
 */
#include "support/demo/claims.h"

#include <algorithm>
#include <cstdio>

#include "render/anim_file.h"

// Returns false in every case, so a claim can end with "return refuse(...)". Only the first
// complaint is kept, since later ones may merely follow from it.
bool DemoClaims::refuse(const std::string& what, const std::string& first, const std::string& second)
{
    if (complaint.empty())
        complaint = what + " claimed twice: by " + first + " and by " + second;
    return false;
}

bool DemoClaims::file(const std::string& name, MddFileDesc desc, const std::string& owner)
{
    // A file is either claimed whole or shared cell by cell, and cell() makes the opposite test. A
    // mere shared_set() or sequences() call already makes the name shared.
    if (shared.count(name))
        return refuse(name, "the writers of its cells", owner);
    // try_emplace leaves the stored claim untouched when the name is taken, so the owner reported
    // is the earlier one. A second claim by the same owner is refused too.
    auto [at, fresh] = files.try_emplace(name, std::move(desc), owner);
    return fresh || refuse(name, at->second.second, owner);
}

std::string DemoClaims::set_file(uint16_t id)
{
    // The range test must come first, as it guards the table lookup. An empty result means that
    // the set has no file, which set() and set_cells() refuse.
    return id < ANIM_BASE_SET_COUNT && anim_file_names[id] ? anim_file_names[id] : "";
}

bool DemoClaims::set(uint16_t id, MddFileDesc desc, const std::string& owner)
{
    const std::string name = set_file(id);
    if (name.empty())
        return refuse("set " + std::to_string(id) + " (not in the set table)", "nobody", owner);
    return file(name, std::move(desc), owner);
}

bool DemoClaims::set_cells(uint16_t id, uint16_t first, const std::vector<MddCellDesc>& specs,
                           const std::string& owner)
{
    const std::string name = set_file(id);
    if (name.empty())
        return refuse("set " + std::to_string(id) + " (not in the set table)", "nobody", owner);
    return cells(name, first, specs, owner);
}

// May be called several times for one file: the first placeholder stays and the least cell count
// only grows, so 10 followed by 6 leaves 10.
void DemoClaims::shared_set(const std::string& name, MddCellDesc (*placeholder)(uint16_t), uint16_t least)
{
    Shared& s = shared[name];
    if (!s.placeholder)
        s.placeholder = placeholder;
    if (least > s.least)
        s.least = least;
}

bool DemoClaims::cell(const std::string& name, uint16_t cell, const MddCellDesc& desc, const std::string& owner)
{
    if (files.count(name))
        return refuse(name, files.at(name).second, owner);
    auto [at, fresh] = shared[name].cells.try_emplace(cell, desc, owner);
    return fresh || refuse(name + " cell " + std::to_string(cell), at->second.second, owner);
}

bool DemoClaims::cells(const std::string& name, uint16_t first, const std::vector<MddCellDesc>& specs,
                       const std::string& owner)
{
    bool all = true;
    for (size_t i = 0; i < specs.size(); i++)
        all = cell(name, uint16_t(first + i), specs[i], owner) && all;
    return all;
}

bool DemoClaims::sequences(const std::string& name, std::vector<MddSequenceSpec> seqs, const std::string& owner)
{
    Shared& s = shared[name];
    // The owner's name doubles as the mark that the sequences are taken.
    if (!s.sequences_owner.empty())
        return refuse(name + " sequences", s.sequences_owner, owner);
    s.sequences = std::move(seqs);
    s.sequences_owner = owner;
    return true;
}

bool DemoClaims::text(int text_number, int line, std::string words, const std::string& owner)
{
    auto [at, fresh] = texts.try_emplace({text_number, line}, Text{std::move(words), owner});
    return fresh || refuse("text " + std::to_string(text_number) + " line " + std::to_string(line),
                           at->second.owner, owner);
}

bool DemoClaims::track(int number, std::vector<int> notes, const std::string& owner)
{
    auto [at, fresh] = tracks.try_emplace(number, Track{std::move(notes), owner});
    return fresh || refuse("music track " + std::to_string(number), at->second.owner, owner);
}

namespace {

bool overlap(const DemoTexels& a, const DemoTexels& b)
{
    // Right and bottom edges are exclusive: 40 wide areas at x 0 and x 40 touch without
    // overlapping, since 40 < 0 + 40 fails.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const DemoTexels& t, int x, int y)
{
    return x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
}

std::string describe(const std::string& picture, const DemoTexels& t)
{
    return picture + " (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") " + std::to_string(t.w) + " x " +
           std::to_string(t.h);
}

}  // namespace

// Unlike the other claims, an owner may overlap or repeat its own areas; only another owner's area
// is a clash. An exact repeat is not listed again, which keeps the list short for the scans below.
bool DemoClaims::area(const std::string& picture, DemoTexels texels, const std::string& owner)
{
    if (texels.w <= 0 || texels.h <= 0)
        return refuse(describe(picture, texels) + " (empty)", "nobody", owner);
    std::vector<Area>& list = areas[picture];
    for (const Area& a : list) {
        if (a.owner == owner && a.texels.x == texels.x && a.texels.y == texels.y && a.texels.w == texels.w &&
            a.texels.h == texels.h)
            return true;  // claimed again by its owner
        if (a.owner != owner && overlap(a.texels, texels))
            return refuse(describe(picture, texels), a.owner + " (" + describe(picture, a.texels) + ")", owner);
    }
    list.push_back({texels, owner});
    return true;
}

bool DemoClaims::free_for(const std::string& picture, DemoTexels texels, const std::string& owner) const
{
    const auto at = areas.find(picture);
    if (at == areas.end())
        return true;
    for (const Area& a : at->second)
        if (a.owner != owner && overlap(a.texels, texels))
            return false;
    return true;
}

const std::string* DemoClaims::owner_at(const std::string& picture, int x, int y, size_t* hint) const
{
    const auto at = areas.find(picture);
    if (at == areas.end())
        return nullptr;
    const std::vector<Area>& list = at->second;
    // The hint is the index of the last hit, which spares the scan when neighbouring texels are
    // looked up in turn. It cannot change the answer, because listed areas of different owners
    // never overlap.
    if (hint && *hint < list.size() && inside(list[*hint].texels, x, y))
        return &list[*hint].owner;
    for (size_t i = 0; i < list.size(); i++)
        if (inside(list[i].texels, x, y)) {
            if (hint)
                *hint = i;
            return &list[i].owner;
        }
    return nullptr;
}

bool DemoClaims::stray(const std::string& picture, int x, int y, const std::string& owner)
{
    if (complaint.empty())
        complaint = picture + " texel (" + std::to_string(x) + ", " + std::to_string(y) + ") painted by " + owner +
                    " outside its claims";
    return false;
}

std::vector<std::pair<std::string, MddFileDesc>> DemoClaims::assemble() const
{
    std::vector<std::pair<std::string, MddFileDesc>> out;
    for (const auto& [name, f] : files)
        out.emplace_back(name, f.first);
    for (const auto& [name, s] : shared) {
        MddFileDesc desc;
        // The count reaches the highest claimed cell or the least count, whichever is more: cells
        // 0 and 5 with a least of 4 give 6 cells, of which 1 to 4 are filled in below. The map's
        // order makes its last key the highest.
        const uint16_t count = s.cells.empty() ? s.least : std::max<uint16_t>(s.least, uint16_t(s.cells.rbegin()->first + 1));
        for (uint16_t c = 0; c < count; c++) {
            auto at = s.cells.find(c);
            desc.cells.push_back(at != s.cells.end() ? at->second.first
                                 : s.placeholder     ? s.placeholder(c)
                                                     : MddCellDesc{0, 0, 20, 20, {}});
        }
        desc.sequences = s.sequences;
        if (desc.sequences.empty())
            desc.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
        out.emplace_back(name, std::move(desc));
    }
    return out;
}

bool demo_claims_add_texts(std::vector<TextCodes>& entries, const DemoClaims& claims)
{
    std::map<int, std::vector<TextCodes>> texts;
    for (const auto& [at, line] : claims.texts) {
        std::vector<TextCodes>& lines = texts[at.first];
        if (lines.size() <= size_t(at.second))
            lines.resize(size_t(at.second) + 1);
        lines[size_t(at.second)] = text_ascii_codes(line.line);
    }
    for (const auto& [number, lines] : texts) {
        if (entries.size() <= size_t(number))
            entries.resize(size_t(number) + 1);
        // A text that already has content is not overwritten. Texts go in by ascending number, so
        // those before the clash are already in entries when this returns false.
        if (!entries[size_t(number)].empty()) {
            std::fprintf(stderr, "make-demo-data: text %d is the built texts', not %s's\n", number,
                         claims.texts.lower_bound({number, 0})->second.owner.c_str());
            return false;
        }
        entries[size_t(number)] = text_join_lines(lines);
    }
    return true;
}

bool demo_claims_write_files(const DemoClaims& claims, const std::string& data)
{
    if (!claims.ok()) {
        std::fprintf(stderr, "make-demo-data: %s\n", claims.complaint.c_str());
        return false;
    }
    for (const auto& [name, desc] : claims.assemble())
        if (!mdd_write_file(data + "/" + name, desc)) {
            std::fprintf(stderr, "make-demo-data: cannot write %s/%s\n", data.c_str(), name.c_str());
            return false;
        }
    return true;
}

namespace {

// The set texels of a w x h mask as rectangles: the runs of each row, a run
// carried on down while the rows below hold the same run.
std::vector<DemoTexels> mask_rectangles(const std::vector<uint8_t>& mask, int w, int h)
{
    // Open rectangles reach down to the row above, next collects those that reach the current row,
    // and done holds the finished ones. With rows 110, 110, 011 the first run grows to 2 x 2 at
    // (0, 0), and the last row starts a 2 x 1 at (1, 2).
    std::vector<DemoTexels> done, open, next;
    for (int y = 0; y < h; y++) {
        next.clear();
        size_t carried = 0;  // the open rectangles lie in x order, as the runs do
        for (int x = 0; x < w;) {
            if (!mask[size_t(y) * size_t(w) + size_t(x)]) {
                x++;
                continue;
            }
            int end = x;
            while (end < w && mask[size_t(y) * size_t(w) + size_t(end)])
                end++;
            // Open rectangles that start left of this run found no equal run in this row, so they
            // end above it.
            while (carried < open.size() && open[carried].x < x)
                done.push_back(open[carried++]);
            // Both start and width must match, or the rectangle would cover texels that are not
            // set.
            if (carried < open.size() && open[carried].x == x && open[carried].w == end - x) {
                next.push_back(open[carried++]);
                next.back().h++;
            } else {
                next.push_back({x, y, end - x, 1});
            }
            x = end;
        }
        // What lies past the last carried rectangle has no run to continue it. In an empty row
        // that is all of them.
        done.insert(done.end(), open.begin() + long(carried), open.end());
        std::swap(open, next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

}  // namespace

void demo_paint_sheet(DemoClaims& claims, const std::string& picture, std::vector<uint8_t>& rgba, int width,
                      const std::vector<DemoSheetPainter>& painters)
{
    // The height follows from the buffer's size; a width of zero gives no texels instead of a
    // division by zero.
    const int height = width > 0 ? int(rgba.size() / 4 / size_t(width)) : 0;
    const size_t texels = size_t(width) * size_t(height);
    std::vector<uint8_t> low(rgba.size()), high(rgba.size()), painted(texels);
    for (const DemoSheetPainter& p : painters) {
        // Both buffers are reset for each painter, or the texels of the one before would be
        // claimed for this one too.
        std::fill(low.begin(), low.end(), uint8_t(0x00));
        std::fill(high.begin(), high.end(), uint8_t(0xFF));
        p.paint(low, width);
        p.paint(high, width);
        // What it painted is the same over any picture: onto the picture it goes.
        for (size_t t = 0; t < texels; t++) {
            const uint8_t* a = &low[4 * t];
            const uint8_t* b = &high[4 * t];
            // One background is not enough: a painter that writes all zeros leaves the low picture
            // unchanged but shows on the high one, and one that writes all 255 shows on the low
            // one.
            painted[t] = (a[0] | a[1] | a[2] | a[3]) != 0 || (b[0] & b[1] & b[2] & b[3]) != 0xFF;
            if (painted[t])
                std::copy(a, a + 4, &rgba[4 * t]);
        }
        // A clash here is kept only as the complaint in claims; the texels have been copied by
        // then, over those of earlier painters.
        for (const DemoTexels& r : mask_rectangles(painted, width, height))
            claims.area(picture, r, p.owner);
    }
}
