#include "support/demo/opening.h"

#include <iterator>

#include "render/anim_file.h"
#include "screens/opening.h"

namespace {

// Cells of set 241: 0 the path's marker (never drawn), 1..4 the walk, 5 the
// figure standing, 6 and 7 its wave at the end.
constexpr int16_t FIGURE_W = 40, FIGURE_H = 48;
constexpr int16_t FIGURE_ROW = 240;
const MddCellDesc path_cells[] = {
    {560, 192, 8, 8, {}},
    {240, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
    {280, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
    {320, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
    {360, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
    {400, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
    {440, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
    {480, FIGURE_ROW, FIGURE_W, FIGURE_H, {}},
};
// The cells the demo shows in place of the figure's during walk steps 10..13.
const MddCellDesc fixed_cells[] = {
    {280, 192, FIGURE_W, FIGURE_H, {}},
    {240, 192, FIGURE_W, FIGURE_H, {}},
    {240, 0, FIGURE_W, FIGURE_H, {}},
    {780, 352, FIGURE_W, FIGURE_H, {}},
};
const MddCellDesc line_cell = {560, 208, 40, 4, {}};

// The path's points: it crosses the picture's ground, stands still for walk
// steps 10..13 and goes on.
constexpr int16_t path_x[DEMO_OPENING_PATH_KEYS] = {100, 130, 160, 190, 220, 250, 280, 310,
                                                    340, 370, 400, 400, 400, 400, 440, 480};
constexpr int16_t GROUND_Y = 330;

void fill(std::vector<uint8_t>& px, int sheet_w, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint8_t* p = &px[(size_t(y) * sheet_w + x) * 4];
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
            p[3] = 255;
        }
}

// A small figure in a 40 x 48 cell: head, coat and two legs apart by `stride`;
// arm raised when `wave`.
void paint_figure(std::vector<uint8_t>& px, int sheet_w, int x, int y, uint32_t coat, int stride, bool wave)
{
    fill(px, sheet_w, x + 14, y + 2, x + 26, y + 14, 0xF0C8A0);          // head
    fill(px, sheet_w, x + 14, y + 2, x + 26, y + 5, 0x5A3A1A);           // hair
    fill(px, sheet_w, x + 12, y + 15, x + 28, y + 34, coat);             // coat
    fill(px, sheet_w, x + 16 - stride, y + 34, x + 19 - stride, y + 47, 0x2A2A38);
    fill(px, sheet_w, x + 21 + stride, y + 34, x + 24 + stride, y + 47, 0x2A2A38);
    if (wave)
        fill(px, sheet_w, x + 28, y + 4, x + 31, y + 18, 0xF0C8A0);
    else
        fill(px, sheet_w, x + 28, y + 16, x + 31, y + 30, 0xF0C8A0);
}

}  // namespace

MddFileDesc demo_opening_path_anim()
{
    MddFileDesc f;
    f.cells.assign(std::begin(path_cells), std::end(path_cells));
    MddSequenceSpec path{true, {}};
    for (int k = 0; k < DEMO_OPENING_PATH_KEYS; k++)
        path.keys.push_back({2, 14, {MddPartSpec{0, 0, path_x[k], GROUND_Y, 0}}});
    // The figure's cell stands on the path's point.
    auto figure_key = [](uint16_t cell, uint8_t duration) {
        return MddKeySpec{duration, 0, {MddPartSpec{cell, 0, 0, -FIGURE_H / 2, 0}}};
    };
    MddSequenceSpec walk{false, {figure_key(1, 6), figure_key(2, 6), figure_key(3, 6), figure_key(4, 6)}};
    MddSequenceSpec held{false, {figure_key(5, 10)}};
    MddSequenceSpec wave{false, {figure_key(6, 12), figure_key(7, 12)}};
    f.sequences = {path, walk, held, wave};
    return f;
}

MddFileDesc demo_opening_line_anim()
{
    MddFileDesc f;
    f.cells = {line_cell};
    MddSequenceSpec grow{false, {}};
    for (int k = 0; k < DEMO_OPENING_LINE_KEYS; k++) {
        MddKeySpec key{8, 0, {}};
        for (int i = 0; i <= k; i++)
            key.parts.push_back(MddPartSpec{0, uint8_t(i), int16_t(100 + 40 * i), GROUND_Y + 4, 0});
        grow.keys.push_back(key);
    }
    f.sequences = {grow};
    return f;
}

void demo_opening_parse_sets(AnimSet* sets)
{
    const std::vector<uint8_t> path = mdd_write(demo_opening_path_anim());
    const std::vector<uint8_t> line = mdd_write(demo_opening_line_anim());
    mdd_parse_bytes(&sets[OPENING_ANIM_PATH], path.data(), uint32_t(path.size()), "startdemo.mdd");
    mdd_parse_bytes(&sets[OPENING_ANIM_LINE], line.data(), uint32_t(line.size()), "startdemoline.mdd");
}

void demo_opening_paint(std::vector<uint8_t>& px, int sheet_w)
{
    fill(px, sheet_w, path_cells[0].x, path_cells[0].y, path_cells[0].x + 8, path_cells[0].y + 8, 0xFF00FF);
    const int strides[4] = {-3, 0, 3, 0};
    for (int i = 0; i < 4; i++)
        paint_figure(px, sheet_w, path_cells[1 + i].x, FIGURE_ROW, 0x3060C0, strides[i], false);
    paint_figure(px, sheet_w, path_cells[5].x, FIGURE_ROW, 0x3060C0, 0, false);
    paint_figure(px, sheet_w, path_cells[6].x, FIGURE_ROW, 0x3060C0, 0, true);
    paint_figure(px, sheet_w, path_cells[7].x, FIGURE_ROW, 0x3060C0, 2, true);
    // The fixed cells, each its own coat so that a wrong one shows; the first two
    // are the shop's walking figure's (its cells 5 and 4, painted there).
    const uint32_t coats[4] = {0xC03030, 0x30A040, 0xC0A020, 0x9040C0};
    for (int i = 2; i < 4; i++)
        paint_figure(px, sheet_w, fixed_cells[i].x, fixed_cells[i].y, coats[i], i - 1, i == 3);
    fill(px, sheet_w, line_cell.x, line_cell.y, line_cell.x + line_cell.width, line_cell.y + line_cell.height,
         0xE0B040);
}
