// The in-game menu's list pages on the object bench: the menu opened straight
// on a page by its page key with the page's pieces equipped, one-letter texts for
// every line the pages draw, and the frame's sheet quads and glyphs to look at.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "screens/menu.h"
#include "screens/quads.h"
#include "screens/screen_window.h"
#include "world/player_record.h"

constexpr int PAGE_KEY_0 = 23;
constexpr int PAGE_SOUND_MOVE = 18;
constexpr int PAGE_SOUND_CONFIRM = 120;
constexpr int PAGE_SOUND_BACK = 121;
constexpr uint32_t PAGE_TITLE_COLOUR = 0xFF070605u;  // text 4 lines 42, 56, 201: 7, 6, 5
constexpr uint32_t PAGE_CHOSEN_COLOUR = DEFAULT_COLOUR;

// Text 4 of the pages: the screens' lines and the pages' own, one letter each.
inline std::vector<TextCodes> page_text_four()
{
    std::vector<TextCodes> four(285);
    for (int d = 0; d < 10; d++)
        four[size_t(20 + d)] = text_ascii_codes(std::string(1, char('0' + d)));
    four[37] = text_ascii_codes("L");
    four[LINE_SEPARATOR] = text_ascii_codes(":");
    four[42] = text_number_list({7, 6, 5});
    four[LINE_YES] = text_ascii_codes("Y");
    four[LINE_NO] = text_ascii_codes("N");
    four[50] = text_number_list({10, 20, 30});
    four[55] = text_ascii_codes("T");
    four[56] = text_number_list({7, 6, 5});
    four[57] = text_ascii_codes("H");
    for (int n = 0; n < 10; n++)
        four[size_t(58 + n)] = text_ascii_codes(std::string(1, char('a' + n)));
    four[68] = text_number_list({1, 2, 3});
    four[69] = text_ascii_codes("B");
    four[70] = text_ascii_codes("P");
    four[71] = text_ascii_codes("C");
    four[72] = text_ascii_codes("S");
    four[73] = text_ascii_codes("D");
    four[75] = text_ascii_codes("#");
    four[76] = text_ascii_codes("%");
    four[LINE_LABEL_COLOUR] = text_number_list({30, 40, 50});
    four[LINE_RECORDED_COLOUR] = text_number_list({60, 70, 80});
    four[LINE_NUMBER_LABEL] = text_ascii_codes("E");
    four[LINE_EMPTY] = text_ascii_codes("-");
    four[LINE_OVERFLOW] = text_ascii_codes("+");
    four[LINE_HELP_BACK] = text_ascii_codes("B");
    four[LINE_HELP_SCROLL] = text_ascii_codes("S");
    four[120] = text_ascii_codes("NONE");
    four[LINE_QUESTION] = text_ascii_codes("QQ");
    four[LINE_ASK_OVERWRITE] = text_ascii_codes("O");
    four[LINE_ASK_ERASE] = text_ascii_codes("X");
    four[200] = text_ascii_codes("M");
    four[201] = text_number_list({7, 6, 5});
    return four;
}

struct MenuPageTest : ScreenWindowTest {
    std::vector<TextCodes> texts;

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        texts = screen_texts();
        texts[4] = text_join_lines(page_text_four());
        texts.resize(40);
        use_screen_texts(texts);
        std::memset(equip_list, 0, sizeof equip_list);
        bench.player(300.0f, 300.0f);
        ASSERT_NE(bench.create(FIELDCTL_TASK_LIST, fieldctl_create, {.ints = {0}}), nullptr);
        task_run_first = PLAY_RUN_FIRST;
        task_run_end = PLAY_RUN_END;
        action_bindings.key_set[ACTION_MENU_COPY] = 'P';
    }
    // Text `id` replaced (the texts installed again).
    void set_text(size_t id, const TextCodes& codes)
    {
        if (texts.size() <= id)
            texts.resize(id + 1);
        texts[id] = codes;
        use_screen_texts(texts);
    }
    void equip(std::initializer_list<uint8_t> items)
    {
        size_t i = 0;
        for (uint8_t item : items)
            equip_list[i++] = item;
    }
    static Task* menu()
    {
        return ObjectBench::made_by(menu_create).empty() ? nullptr : ObjectBench::made_by(menu_create)[0];
    }
    // The menu opened on the page by its key, its opening run to the end.
    Task* open_page(int page)
    {
        step_with({PAGE_KEY_0 + page});
        Task* m = menu();
        EXPECT_NE(m, nullptr);
        if (m)
            EXPECT_EQ(m->state, page);
        step(7);
        return m;
    }
    // A key pressed for one frame and let go for the next.
    void press(int action)
    {
        step_with({action});
        step();
    }
    // The sheet quads of the last frame, with texel origins.
    std::vector<Quad> sheet_quads() const
    {
        std::vector<Quad> out;
        for (const BenchDraw* d : draws_on("01menu.png")) {
            GpuRecordedCommand c;
            c.vertices = d->vertices;
            for (GpuVertex& v : c.vertices) {
                v.x -= 0.5f;
                v.y -= 0.5f;
            }
            for (const Quad& q : quads_of(c, 1024.0f, 1024.0f))
                out.push_back(q);
        }
        return out;
    }
    // The quads of a sheet cell drawn in the last frame.
    std::vector<Quad> cells_at(float tx, float ty) const
    {
        std::vector<Quad> out;
        for (const Quad& q : sheet_quads())
            if (std::fabs(q.tx - tx) < 0.6f && std::fabs(q.ty - ty) < 0.6f)
                out.push_back(q);
        return out;
    }
    size_t sounds_now() const { return bench.sound_ids().size(); }
    std::vector<int> sounds_since(size_t from) const
    {
        const std::vector<int> ids = bench.sound_ids();
        return std::vector<int>(ids.begin() + long(std::min(from, ids.size())), ids.end());
    }
};
