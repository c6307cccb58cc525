// The confirmation dialog on the object bench with scripted keys: its 6 frames
// each way, the answers of the key sequences, presses it ignores, the answer
// written once and only into the owner that asked, the safe answer when no
// record is free, and what it draws while it shows the question.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "screen_window.h"
#include "screens/dialog.h"

namespace {

constexpr int16_t LIST = 26;
// The place in the owner's work that the dialog is told to write to. open() fills it with -1,
// which is neither answer, so an early write shows.
constexpr int ANSWER = 5;
constexpr int SOUND_OPEN = 120, SOUND_MOVE = 18, SOUND_CLOSE = 121;

struct DialogTest : ScreenWindowTest {
    Task* owner = nullptr;

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        owner = bench.create(LIST, window_owner_create);
        // A known depth, so that the dialog's own can be checked as one more, -8.
        owner->depth = -9;
    }
    Task* open()
    {
        owner->work[ANSWER] = -1;
        menu_confirm_open(owner, LIST, LINE_QUESTION, ANSWER);
        std::vector<Task*> made = ObjectBench::made_by(menu_confirm_create);
        // Null when no dialog could be made, which the test with no free record relies on.
        return made.empty() ? nullptr : made.back();
    }
    // One frame with the keys of up to two actions down together.
    void step_holding(const std::vector<int>& keys)
    {
        // The keys are passed as a braced list, which cannot be built from a vector, so the sizes
        // 0, 1 and 2 are written out; a third action would be dropped.
        if (keys.empty())
            input_script_keys({});
        else if (keys.size() == 1)
            input_script_keys({keys[0]});
        else
            input_script_keys({keys[0], keys[1]});
        bench.step();
    }
    // The frame window's drawn extent across in the last frame (on the item sheet).
    float frame_width() const
    {
        // The limits start crossed over, so the first vertex replaces both. With nothing drawn the
        // result is about -2e9 and not 0.
        float lo = 1e9f, hi = -1e9f;
        for (const BenchDraw* d : draws_on("00item.png"))
            for (const GpuVertex& v : d->vertices) {
                lo = std::min(lo, v.x);
                hi = std::max(hi, v.x);
            }
        return hi - lo;
    }
};

struct AnswerCase {
    const char* what;
    std::vector<std::vector<int>> frames;  // the actions held in each frame from the first waiting one
    // 1 is the left choice; 0 is the right choice and also what cancel gives.
    int32_t answer;
    // Also the number of move sounds expected, since one plays for each change of choice.
    int toggles;
};

TEST_F(DialogTest, KeySequencesGiveTheirAnswerOnTheSixthFrameAfterThePress)
{
    // The empty frames release the keys, so that the next one down is a new press. The cases with
    // two actions in a frame fix the order: toggle, then confirm, then cancel.
    const AnswerCase cases[] = {
        {"confirm at once answers the right choice", {{ACTION_CONFIRM}}, 0, 0},
        {"left, then confirm", {{ACTION_LEFT}, {}, {ACTION_CONFIRM}}, 1, 1},
        {"right toggles as left does", {{ACTION_RIGHT}, {}, {ACTION_CONFIRM}}, 1, 1},
        {"left twice comes back", {{ACTION_LEFT}, {}, {ACTION_LEFT}, {}, {ACTION_CONFIRM}}, 0, 2},
        {"left and right in one frame toggle once", {{ACTION_LEFT, ACTION_RIGHT}, {}, {ACTION_CONFIRM}}, 1, 1},
        {"a toggle and confirm in one frame answer the toggled choice", {{ACTION_LEFT, ACTION_CONFIRM}}, 1, 1},
        {"cancel answers 0 with the left choice selected", {{ACTION_LEFT}, {}, {ACTION_CANCEL}}, 0, 1},
        {"confirm before cancel in one frame", {{ACTION_LEFT}, {}, {ACTION_CONFIRM, ACTION_CANCEL}}, 1, 1},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sounds are counted per case, so those of the case before must go.
        bench.sounds.clear();
        Task* d = open();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->depth, -8) << "just in front of its owner";
        step(5);
        EXPECT_EQ(d->state, DIALOG_OPENING);
        step();
        EXPECT_EQ(d->state, DIALOG_WAITING) << "open in 6 frames";
        for (const std::vector<int>& keys : c.frames)
            step_holding(keys);
        ASSERT_EQ(d->state, DIALOG_CLOSING);
        // The frame of the press is not one of the six: the answer is still -1 after five closing
        // frames and is written on the sixth.
        for (int f = 1; f < 6; f++) {
            step();
            EXPECT_EQ(owner->work[ANSWER], -1) << "closing frame " << f;
        }
        step();
        EXPECT_EQ(owner->work[ANSWER], c.answer);
        EXPECT_TRUE(ObjectBench::made_by(menu_confirm_create).empty()) << "ended on its last frame";
        EXPECT_EQ(sounds_of(SOUND_OPEN), 1);
        EXPECT_EQ(sounds_of(SOUND_MOVE), c.toggles);
        EXPECT_EQ(sounds_of(SOUND_CLOSE), 1);
    }
}

TEST_F(DialogTest, PressesWhileOpeningOrClosingAreIgnored)
{
    Task* d = open();
    // Presses fall on opening frames 1 and 4; with the plain steps between them they make up the
    // six frames of the opening.
    step_with({ACTION_LEFT, ACTION_CONFIRM});
    step(2);
    step_with({ACTION_CANCEL});
    step(2);
    ASSERT_EQ(d->state, DIALOG_WAITING);
    EXPECT_EQ(d->work[DIALOG_WORK_CHOICE], 0);
    step_with({ACTION_LEFT});
    step_with({ACTION_CONFIRM});
    ASSERT_EQ(d->state, DIALOG_CLOSING);
    // A second confirm, a toggle and a cancel while it closes.
    step();
    // The answer chosen was 1. Either a toggle taken now or the cancel below would turn it into 0.
    step_with({ACTION_RIGHT, ACTION_CONFIRM});
    step();
    step_with({ACTION_CANCEL});
    step(2);
    EXPECT_EQ(owner->work[ANSWER], 1);
}

TEST_F(DialogTest, BlockedInputStillAnimatesTheCursorButAnswersNothing)
{
    Task* d = open();
    step(6);
    flag_words[0] |= FW0_ACTIONS_OFF;
    // Keys go down on even frames and up on odd ones, so each is a new press that would toggle and
    // confirm if input were not blocked. Eight frames move the cursor two steps.
    for (int f = 0; f < 8; f++)
        step_with(f % 2 ? std::initializer_list<int>{} : std::initializer_list<int>{ACTION_LEFT, ACTION_CONFIRM});
    EXPECT_EQ(d->state, DIALOG_WAITING);
    EXPECT_EQ(d->work[DIALOG_WORK_CHOICE], 0);
    EXPECT_EQ(d->work[DIALOG_WORK_CURSOR_FRAME], 2) << "a step every fourth frame";
}

TEST_F(DialogTest, TheAnswerGoesOnlyToTheOwnerThatAsked)
{
    const struct {
        const char* what;
        bool reuse;  // the owner's record holds another task when the dialog closes
    } cases[] = {{"the owner has ended", false}, {"the owner's record holds another task", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        step(6);
        step_with({ACTION_LEFT});
        step_with({ACTION_CONFIRM});
        // The owner ends after the answer is chosen but before it is written, while the dialog
        // still holds its pointer.
        task_kill(owner);
        Task* other = c.reuse ? bench.create(LIST, window_owner_create) : nullptr;
        if (c.reuse) {
            ASSERT_EQ(other, owner) << "the freed record is the next one handed out";
            // A value that is neither answer, so a write into the new task's record would show.
            other->work[ANSWER] = 77;
        }
        step(6);
        EXPECT_TRUE(ObjectBench::made_by(menu_confirm_create).empty());
        if (c.reuse)
            EXPECT_EQ(other->work[ANSWER], 77);
        // The next case needs a living owner again.
        owner = bench.create(LIST, window_owner_create);
    }
}

TEST_F(DialogTest, WithNoRecordFreeTheOwnerHasTheSafeAnswerAtOnce)
{
    owner->work[2] = 9;
    // Takes records until none is left, so that the dialog cannot be made.
    while (bench.create(LIST, window_owner_create)) {
    }
    bench.sounds.clear();
    Task* d = open();
    EXPECT_EQ(d, nullptr);
    // No frame has run since open(), so the answer was written inside the call itself. It is 0,
    // the same as a cancel.
    EXPECT_EQ(owner->work[ANSWER], 0);
    EXPECT_EQ(sounds_of(SOUND_OPEN), 1) << "the opening sound plays all the same";
    // The arguments it queued are not left for the next task.
    task_kill(owner);
    Task* next = bench.create(LIST, window_owner_create);
    ASSERT_NE(next, nullptr);
    // A null first pointer shows that the owner queued for the failed dialog did not reach this
    // task.
    EXPECT_EQ(next->ptrs[0], nullptr);
}

TEST_F(DialogTest, TheQuestionAndChoicesShowOnlyWhileOpenWithTheSelectedChoiceInTheDefaultColour)
{
    Task* d = open();
    std::vector<float> widths;
    for (int f = 0; f < 6; f++) {
        step();
        widths.push_back(frame_width());
        if (f < 5)
            EXPECT_EQ(text_drawn(), "") << "opening frame " << f + 1;
    }
    for (size_t i = 1; i < widths.size(); i++)
        EXPECT_GT(widths[i], widths[i - 1]) << "the frame grows from the centre";
    EXPECT_EQ(text_in(DEFAULT_COLOUR), "N") << "the right choice is selected first";
    // The question's two letters and the left choice, all in the plain colour.
    EXPECT_EQ(text_in(PLAIN), "QQY");
    DrawnGlyph q, n;
    ASSERT_TRUE(glyph_at('Q', &q));
    ASSERT_TRUE(glyph_at('N', &n));
    // The question is centred on x 310.
    EXPECT_NEAR(q.x, 310.0f - float(TextTest::width_of('Q')), 1.0f);
    EXPECT_EQ(q.y, 200.0f);
    EXPECT_EQ(n.x, 515.0f);
    EXPECT_EQ(n.y, 250.0f);
    step_with({ACTION_LEFT});
    // The colour changes on the frame of the press itself.
    EXPECT_EQ(text_in(DEFAULT_COLOUR), "Y");
    step_with({ACTION_CONFIRM});
    // The text goes on the frame of the confirm, before the window has begun to shrink away.
    EXPECT_EQ(text_drawn(), "") << "closing";
    EXPECT_EQ(d->state, DIALOG_CLOSING);
}

}  // namespace
