// The system message box on the object bench: its 15 frames of opening and of
// closing, the panel's size from the measured texts for every box type, the
// answer protocol (the owner's slot from the confirm frame on, the box in the
// owner's pointer slot 1, blank labels that still toggle), a confirm taken by
// another screen, an owner that ended meanwhile, and the label colours.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text.h"
#include "input/bindings.h"
#include "platform/keys.h"
#include "render/gx.h"
#include "render/sysfont.h"
#include "screens/msgbox.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/objects.h"

namespace {

constexpr int SLOT = 7;  // the owner's answer slot

void owner_create(Task* t)
{
    t->update_fn = obj_callback_true;
}

struct MsgboxTest : ObjectBenchTest {
    Task* owner = nullptr;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        text_alloc_work_block();
        ASSERT_TRUE(gx_create_font());
        input_script_start();
        owner = bench.create(0, owner_create);
        owner->work[SLOT] = 99;
    }
    void TearDown() override
    {
        gx_release_font();
        sysfont_reset();
        ObjectBenchTest::TearDown();
    }
    Task* open(int type)
    {
        msgbox_open(SLOT, owner, type);
        return static_cast<Task*>(owner->ptrs[1]);
    }
    // A frame without keys, then one with the keys down (the last frame stepped).
    void press(std::initializer_list<int> keys)
    {
        input_script_keys_down({});
        bench.step();
        input_script_keys_down(keys);
        bench.step();
        input_script_keys_down({});
    }
    Task* opened(int type)
    {
        Task* box = open(type);
        bench.step(MSGBOX_OPENING_FRAMES);
        return box;
    }
};

TEST_F(MsgboxTest, OpensAndClosesInFifteenFramesWithTheAnswerFromTheConfirmFrame)
{
    Task* box = open(MSGBOX_DAMAGED_FILE);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(owner->ptrs[1], box) << "kept in the owner's pointer slot 1";
    EXPECT_EQ(box->list, MSGBOX_LIST);
    EXPECT_EQ(box->pause_mask, TASK_PAUSE_NEVER);
    EXPECT_EQ(owner->work[SLOT], MSGBOX_UNANSWERED);

    bench.step(14);
    EXPECT_EQ(box->state, MSGBOX_OPENING);
    EXPECT_FLOAT_EQ(box->floats[MSGBOX_FLOAT_ANGLE], 84.0f);
    EXPECT_FLOAT_EQ(box->floats[MSGBOX_FLOAT_WIDTH], std::sin(84.0f * 3.14159265f / 180.0f) * 580.0f);
    bench.step();
    EXPECT_EQ(box->state, MSGBOX_OPEN);
    EXPECT_FLOAT_EQ(box->floats[MSGBOX_FLOAT_SCALE], 1.0f);
    EXPECT_FLOAT_EQ(box->x, 30.0f);
    EXPECT_FLOAT_EQ(box->y, 180.0f);

    bench.step(30);
    EXPECT_EQ(owner->work[SLOT], MSGBOX_UNANSWERED) << "open until confirmed";
    press({VK_RETURN});
    EXPECT_EQ(owner->work[SLOT], MSGBOX_FIRST_LABEL) << "from the confirm frame, while the box shrinks";
    EXPECT_EQ(box->state, MSGBOX_CLOSING);
    const uint32_t serial = box->serial;
    bench.step(14);
    EXPECT_TRUE(box->active && box->serial == serial);
    bench.step();
    EXPECT_FALSE(box->active && box->serial == serial) << "15 frames of closing after the confirm";
}

struct LayoutCase {
    int type;
    float width;
    int32_t height;  // the measured texts: message, 24 pixels, the two labels
};

class MsgboxLayoutTest : public MsgboxTest, public ::testing::WithParamInterface<LayoutCase> {};

// Lines are 24 pixels; a message wraps at the panel's right edge and at its
// line breaks, so type 3's wider panel keeps on one line what type 2 wraps.
TEST_P(MsgboxLayoutTest, ThePanelIsAsHighAsItsMeasuredTexts)
{
    const LayoutCase& c = GetParam();
    Task* box = opened(c.type);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->work[MSGBOX_WORK_HEIGHT], c.height);
    EXPECT_FLOAT_EQ(box->floats[MSGBOX_FLOAT_WIDTH], c.width);
    EXPECT_FLOAT_EQ(box->y, (480.0f - float(c.height)) * 0.5f);
    EXPECT_EQ(gx_clip_rect.x, int16_t((640 - int(c.width)) / 2)) << "the plain-string drawer wraps at the panel";
    EXPECT_EQ(gx_clip_rect.width, int16_t(c.width));
    const auto& draws = bench.draws();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].type, uint32_t(GPU_PT_TRIANGLEFAN));
    const GpuVertex* v = draws[0].vertices.data();
    EXPECT_FLOAT_EQ(v[1].y, 240.0f - float(c.height) / 2.0f) << "the top edge";
}

INSTANTIATE_TEST_SUITE_P(Types, MsgboxLayoutTest,
                         ::testing::Values(LayoutCase{MSGBOX_CREATE_SAVE, 580, 120}, LayoutCase{MSGBOX_NO_SPACE, 580, 120},
                                           LayoutCase{MSGBOX_NO_SPACE_WIDE, 600, 96},
                                           LayoutCase{MSGBOX_NO_SAVE_WARNING, 580, 120},
                                           LayoutCase{MSGBOX_DAMAGED_FILE, 580, 120},
                                           LayoutCase{MSGBOX_DRIVE_ACCESS, 580, 120},
                                           LayoutCase{MSGBOX_DRIVE_ERROR, 580, 144},
                                           LayoutCase{MSGBOX_SAVE_DAMAGED, 580, 96}));

TEST_F(MsgboxTest, AnUnknownTypeOpensNothing)
{
    for (int type : {0, 5, 7, 17}) {
        EXPECT_EQ(open(type), nullptr) << type;
        EXPECT_EQ(owner->work[SLOT], 99) << type;
    }
}

struct ToggleCase {
    std::initializer_list<int> moves;
    int32_t answer;
};

// The drive-error box has two blank labels: the cursor still moves, and the
// answer says where it stood.
TEST_F(MsgboxTest, UpAndDownToggleEvenOverBlankLabels)
{
    const ToggleCase cases[] = {{{}, 1}, {{VK_DOWN}, 2}, {{VK_UP}, 2}, {{VK_DOWN, VK_UP}, 1}, {{VK_UP, VK_UP, VK_DOWN}, 2}};
    for (const ToggleCase& c : cases) {
        Task* box = opened(MSGBOX_DRIVE_ERROR);
        for (int key : c.moves)
            press({key});
        press({VK_SPACE});
        EXPECT_EQ(owner->work[SLOT], c.answer) << c.moves.size();
        bench.step(MSGBOX_OPENING_FRAMES);
        EXPECT_FALSE(box->active);
    }
}

TEST_F(MsgboxTest, AConfirmTakenByAnotherScreenIsIgnored)
{
    Task* box = opened(MSGBOX_NO_SAVE_WARNING);
    press({VK_DOWN});
    flag_words[0] |= MSGBOX_FW0_CONFIRM_TAKEN;
    press({VK_RETURN});
    EXPECT_EQ(owner->work[SLOT], MSGBOX_UNANSWERED);
    EXPECT_EQ(box->state, MSGBOX_OPEN);
    flag_words[0] &= ~MSGBOX_FW0_CONFIRM_TAKEN;
    // The keyboard's own binding of confirm answers too.
    press({action_bindings.key_set[ACTION_CONFIRM]});
    EXPECT_EQ(owner->work[SLOT], MSGBOX_SECOND_LABEL);
}

TEST_F(MsgboxTest, AnOwnerThatEndedMeanwhileIsNotWrittenInto)
{
    Task* box = opened(MSGBOX_SAVE_DAMAGED);
    task_kill(owner);
    owner->work[SLOT] = 55;
    press({VK_RETURN});
    EXPECT_EQ(box->state, MSGBOX_CLOSING);
    EXPECT_EQ(owner->work[SLOT], 55);
}

// Glyphs of the system font (one quad each) by colour, in the last frame.
int glyphs_in(const ObjectBench& bench, uint32_t colour)
{
    int n = 0;
    for (const BenchDraw& d : bench.draws())
        n += d.vertices.size() == 4 && d.vertices[0].colour == colour;
    return n;
}

TEST_F(MsgboxTest, TheLabelUnderTheCursorIsWhiteAndTheOtherGrey)
{
    opened(MSGBOX_DAMAGED_FILE);
    bench.step();
    // "The file is corrupted. This file cannot be used." and "Continue without
    // saving / loading" in white, "Delete file" in grey: spaces draw nothing.
    EXPECT_EQ(glyphs_in(bench, 0xFFFFFFFFu), 40 + 29);
    EXPECT_EQ(glyphs_in(bench, 0xFF969696u), 10);
    press({VK_DOWN});
    bench.step();
    EXPECT_EQ(glyphs_in(bench, 0xFFFFFFFFu), 40 + 10);
    EXPECT_EQ(glyphs_in(bench, 0xFF969696u), 29);
}

TEST_F(MsgboxTest, ThePanelFadesWithItsScaleAndTheTextsShowOnlyWhileOpen)
{
    open(MSGBOX_DAMAGED_FILE);
    for (int frame = 1; frame <= MSGBOX_OPENING_FRAMES; frame++) {
        bench.step();
        const auto& draws = bench.draws();
        ASSERT_FALSE(draws.empty()) << frame;
        const float scale = frame == MSGBOX_OPENING_FRAMES ? 1.0f : std::sin(float(6 * frame) * 3.14159265f / 180.0f);
        EXPECT_EQ(draws[0].vertices[0].colour >> 24, uint32_t(int32_t(255.0f * scale))) << frame;
        EXPECT_EQ(glyphs_in(bench, 0xFFFFFFFFu) > 0, frame == MSGBOX_OPENING_FRAMES) << frame;
    }
}

}  // namespace
