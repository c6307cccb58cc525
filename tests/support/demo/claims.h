// What the demo tree's writers share, claimed before it is written: whole
// animation files, cells of the shared animation sets that several writers cut
// ("anime/hell.mdd", "anime/00item.mdd", ...), text lines, music tracks and
// rectangles of the pictures several writers paint (the roster fields' area
// pictures, the system pictures, the picture sheets). Each is claimed once; a
// second claim is refused and named in the first complaint, which stops
// make-demo-data. Every animation file is then written once, a shared set
// assembled from one cell table, and every texel of a claimed picture is
// painted by the owner of the rectangle it lies in. The painters of the system
// pictures and the picture sheets claim every texel they paint as they paint
// it (demo_paint_sheet), so none can paint over another's unseen.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/mdd_writer.h"
#include "support/text_writer.h"

// A rectangle of a picture, in its texels.
struct DemoTexels {
    int x = 0, y = 0, w = 0, h = 0;
};

struct DemoClaims {
    // A set several writers cut: its cells by number, each with its owner; the
    // cells nobody claims take the set's placeholder; its sequences belong to
    // one owner (one key showing cell 0 when nobody claims them).
    struct Shared {
        std::map<uint16_t, std::pair<MddCellDesc, std::string>> cells;
        MddCellDesc (*placeholder)(uint16_t cell) = nullptr;
        uint16_t least = 0;  // cells the set has at the least
        std::vector<MddSequenceSpec> sequences;
        std::string sequences_owner;
    };
    struct Text {
        std::string line, owner;
    };
    struct Track {
        std::vector<int> notes;  // semitones above A3 of a quarter second each, -1 a rest
        std::string owner;
    };
    std::map<std::string, std::pair<MddFileDesc, std::string>> files;  // by name under the data folder
    std::map<std::string, Shared> shared;
    std::map<std::pair<int, int>, Text> texts;  // by (text, line)
    std::map<int, Track> tracks;
    struct Area {
        DemoTexels texels;
        std::string owner;
    };
    std::map<std::string, std::vector<Area>> areas;  // by picture file name ("eveg03.png")
    std::string complaint;  // the first refused claim, empty while none

    bool ok() const { return complaint.empty(); }

    // A whole animation file ("anime/<name>.mdd").
    bool file(const std::string& name, MddFileDesc desc, const std::string& owner);
    // The file of animation set `id`, as the engine's set table names it ("" for
    // an id outside the table, which is refused).
    static std::string set_file(uint16_t id);
    bool set(uint16_t id, MddFileDesc desc, const std::string& owner);
    // Cells first, first + 1, ... of set `id`, shared with other writers.
    bool set_cells(uint16_t id, uint16_t first, const std::vector<MddCellDesc>& specs, const std::string& owner);
    // The placeholder and least cell count of a shared set; given once, by its
    // first writer.
    void shared_set(const std::string& name, MddCellDesc (*placeholder)(uint16_t), uint16_t least);
    // Cell `cell` of a shared set.
    bool cell(const std::string& name, uint16_t cell, const MddCellDesc& desc, const std::string& owner);
    // Cells first, first + 1, ... of a shared set.
    bool cells(const std::string& name, uint16_t first, const std::vector<MddCellDesc>& specs,
               const std::string& owner);
    bool sequences(const std::string& name, std::vector<MddSequenceSpec> sequences, const std::string& owner);
    bool text(int text, int line, std::string words, const std::string& owner);
    bool track(int track, std::vector<int> notes, const std::string& owner);
    // A rectangle of a picture: refused where it overlaps another owner's (an
    // owner may claim over its own).
    bool area(const std::string& picture, DemoTexels texels, const std::string& owner);
    // Whether no other owner claims any texel of the rectangle.
    bool free_for(const std::string& picture, DemoTexels texels, const std::string& owner) const;
    // The owner of a texel, null where nobody claims it. `hint` keeps the index of
    // the last claim found, which the next texel most often lies in too.
    const std::string* owner_at(const std::string& picture, int x, int y, size_t* hint = nullptr) const;
    // Refuses a texel painted outside the painter's claims (the complaint names
    // the first); false.
    bool stray(const std::string& picture, int x, int y, const std::string& owner);

    // Every animation file with its description, the shared sets assembled.
    std::vector<std::pair<std::string, MddFileDesc>> assemble() const;

private:
    bool refuse(const std::string& what, const std::string& first, const std::string& second);
};

// The claimed text lines joined into their texts of the entries (grown as
// needed); false, with a line on stderr, when a claimed text is one the entries
// already hold.
bool demo_claims_add_texts(std::vector<TextCodes>& entries, const DemoClaims& claims);
// Writes every claimed animation file under data; false (with a line on stderr)
// when a claim was refused or a file cannot be written.
bool demo_claims_write_files(const DemoClaims& claims, const std::string& data);

// A painter of a picture several painters share ("font02.png", "00item.png"):
// whose it is, and what it paints onto the picture's RGBA rows `width` texels
// wide.
struct DemoSheetPainter {
    std::string owner;
    std::function<void(std::vector<uint8_t>& rgba, int width)> paint;
};
// Paints the painters onto a shared picture in turn, each claiming on
// `picture`, in its own name, every texel it paints: what it paints is found by
// running it on two blank pictures of different bytes (a texel it leaves
// unlike either blank is one it painted; a painter paints the same whatever
// lies under it), claimed as rectangles along the picture's rows and copied
// onto the picture. A texel another owner holds is refused and named in the
// claims' complaint, which stops make-demo-data.
void demo_paint_sheet(DemoClaims& claims, const std::string& picture, std::vector<uint8_t>& rgba, int width,
                      const std::vector<DemoSheetPainter>& painters);
