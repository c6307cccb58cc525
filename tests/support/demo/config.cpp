/*
 * Builds two lists of encoded text lines from one bilingual table per list, plus runs of numbered
 * key names made in loops. Each row holds a line index and both spellings; one flag picks the
 * spelling, which is encoded and stored at its index by a helper that grows the list. The table
 * rows and loop ranges for the second list do not overlap, so the order of the writes does not
 * affect the result. Indices without a row keep what the caller had there, or a default entry
 * where the list had to grow.
 */
#include "support/demo/config.h"

#include <string>

namespace {

// Replaces whatever line n held, so a second write to an index wins without a complaint. codes
// must not refer to an element of lines: growing the vector can move its elements before the copy
// below. The callers here pass temporaries.
void put(std::vector<TextCodes>& lines, size_t n, const TextCodes& codes)
{
    // Growth only: a list already longer than n keeps its length and its later lines. With 6
    // entries and n = 100 it becomes 101 long, entries 6 to 99 being default ones.
    if (lines.size() <= n)
        lines.resize(n + 1);
    lines[n] = codes;
}

}  // namespace

// Both lists are edited in place and may come in empty or filled. Afterwards system has at least
// 289 entries (highest index 288) and keys at least 196 (highest index 195).
void demo_config_lines(std::vector<TextCodes>& system, std::vector<TextCodes>& keys, bool japanese)
{
    auto t = [japanese](const char* en, const char* jp) { return text_ascii_codes(japanese ? jp : en); };
    struct Line {
        // Zero-based index into the list. It must not be negative, as the cast to size_t would
        // turn it into a huge index.
        int n;
        // Both need a string in every row: a left-out jp would be a null pointer, met only when
        // japanese is set.
        const char *en, *jp;
    };
    // clang-format off
    const Line four[] = {
        {5, "Up/down: choose   Confirm: change   Cancel: leave", "Ue/shita: erabu   Kettei: kaeru   Kyanseru: modoru"},
        {100, "Device", "Debaisu"}, {103, "Status position", "Sutetasu no ichi"},
        {106, "Music", "Ongaku"}, {107, "Effects", "Kouka-on"},
        {111, "On", "On"}, {112, "Off", "Ofu"},
        {113, "Pad (DirectInput)", "Paddo (DirectInput)"}, {114, "Pad (XInput)", "Paddo (XInput)"},
        {117, "Keyboard", "Kiiboodo"}, {124, "x", "x"}, {126, "-", "-"},
        {158, "Vibration", "Shindou"}, {159, "Change", "Henkou"}, {160, "Defaults", "Shoki-chi"},
        {161, "Back", "Modoru"}, {164, "Offset", "Zure"}, {165, "pixels", "pikuseru"},
        {169, "Jump", "Janpu"}, {170, "Main weapon", "Meinu buki"}, {171, "Sub-weapon", "Sabu-buki"},
        {172, "Item", "Aitemu"}, {173, "Warp screen", "Waapu gamen"}, {174, "Menu", "Menyuu"},
        {181, "Confirm", "Kettei"}, {182, "Cancel", "Kyanseru"},
        {185, "Next page", "Tsugi no peeji"}, {186, "Previous page", "Mae no peeji"},
        {188, "Up", "Ue"}, {189, "Down", "Shita"}, {190, "Right", "Migi"}, {191, "Left", "Hidari"},
        {193, "+", "+"}, {281, "Stay", "Nokoru"}, {282, "/", "/"}, {283, "To the title", "Taitoru e"},
        {285, "Stick", "Stikku"}, {286, "Stick", "Stikku"}, {287, "Stick", "Stikku"}, {288, "Stick", "Stikku"},
    };
    // The main list's labels (12..17) end before its separators: 11 glyphs at most.
    const Line eight[] = {
        {8, "Input", "Nyuuryoku"}, {9, "Display and sound", "Gamen to oto"}, {10, "Language", "Gengo"},
        {11, "Game", "Geemu"}, {98, "Title", "Taitoru"},
        {12, "Device", "Debaisu"}, {13, "Display", "Gamen"}, {14, "Status bar", "Sutetasu"},
        {15, "Screen mask", "Masuku"}, {16, "Sound", "Saundo"}, {17, "Language", "Gengo"},
        {18, "Return to the title", "Taitoru ni modoru"}, {99, "Leave", "Owaru"},
        {21, "Next sub-weapon", "Tsugi no sabu-buki"}, {22, "Previous sub-weapon", "Mae no sabu-buki"},
        {23, "Next item", "Tsugi no aitemu"}, {24, "Previous item", "Mae no aitemu"},
        {25, "Graphics", "Gurafikku"}, {26, "Screen", "Gamen"}, {27, "Fit", "Fitto"},
        {28, "Resolution", "Kaizoudo"}, {29, "Filter", "Firutaa"}, {30, "Music pack", "Ongaku pakku"},
        {31, "Window", "Uindou"}, {32, "Full screen", "Zen-gamen"},
        {36, "Whole steps", "Seisuu bai"}, {37, "Fill", "Ippai"}, {38, "Stretch", "Nobasu"},
        {39, "None", "Nashi"}, {40, "Soft", "Yawaraka"}, {41, "Sharp", "Surudoi"},
        {42, "Left and right choose the device; confirm assigns its keys.", "Sayuu de debaisu, kettei de kii settei."},
        {43, "Graphics set, screen mode, fit, resolution and filter.", "Gurafikku, gamen, fitto, kaizoudo, firutaa."},
        {44, "Moves the status panel up or down.", "Sutetasu wo ue shita ni ugokasu."},
        {45, "The picture beside the screen.", "Gamen no yoko no e."},
        {46, "Music pack and volumes.", "Ongaku pakku to onryou."},
        {47, "The language of the texts.", "Moji no gengo."},
        // Row 6's line, under "Return to the title" in a game and "Leave" at the title.
        {48, "Back to the title (at the title: leaves this page).",
         "Taitoru e modoru (taitoru de wa kono peeji wo owaru)."},
        {50, "None", "Nashi"}, {51, "Music", "Ongaku"}, {52, "Effects", "Kouka"},
        {53, "START", "START"}, {54, "BACK", "BACK"}, {55, "LS", "LS"}, {56, "RS", "RS"},
        {57, "LB", "LB"}, {58, "RB", "RB"}, {59, "A", "A"}, {60, "B", "B"}, {61, "X", "X"},
        {62, "Y", "Y"}, {63, "LT", "LT"}, {64, "RT", "RT"}, {65, "---", "---"},
        {100, "BackSpace", "BackSpace"}, {101, "Tab", "Tab"}, {102, "Enter", "Enter"},
        {111, "Space", "Space"}, {115, "Home", "Home"},
        {189, "Stereo", "Sutereo"}, {190, "Depth", "Okuyuki"}, {191, "Mask ", "Masuku "},
        {192, "Side by side", "Narabete"}, {193, "Quad buffer", "Kuaddo baffa"},
        {194, "Quad buffer", "Kuaddo baffa"}, {195, "Hz", "Hz"},
    };
    // clang-format on
    for (const Line& l : four)
        put(system, size_t(l.n), t(l.en, l.jp));
    // The first row is index 8, so an empty keys grows to 9 entries at once, with 0 to 7 left as
    // default ones.
    for (const Line& l : eight)
        put(keys, size_t(l.n), t(l.en, l.jp));
    // Direct-input buttons 1..32, digits and letters by their key names.
    for (int b = 0; b < 32; b++)
        put(keys, size_t(66 + b), text_ascii_codes("B" + std::to_string(b + 1)));
    // Digits fill 119 to 128, ending just before the letters. Like the other loops, this one
    // bypasses t, so the names are the same in both languages.
    for (int d = 0; d < 10; d++)
        put(keys, size_t(119 + d), text_ascii_codes(std::string(1, char('0' + d))));
    // Letters fill 129 to 154: c = 25 puts "Z" at 154, just before the modifier keys.
    for (int c = 0; c < 26; c++)
        put(keys, size_t(129 + c), text_ascii_codes(std::string(1, char('A' + c))));
    // The order sets the index: LShift lands on 155, RAlt on 160. The loop's bound of 6 must match
    // the number of names.
    const char* shifts[] = {"LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt"};
    for (int s = 0; s < 6; s++)
        put(keys, size_t(155 + s), text_ascii_codes(shifts[s]));
}
