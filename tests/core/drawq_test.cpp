#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/system.h"
#include "core/task.h"
#include "render/drawq_walk.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "support/alloc_count.h"
#include "support/frame_stepper.h"
#include "world/flags.h"

namespace {

// Every draw callback appends its task's tag (ints[31]) here.
std::vector<int> drawn;

void record_draw(Task* t)
{
    drawn.push_back(t->ints[31]);
}

bool keep(Task*)
{
    return true;
}

// Creators read what the test queued in the globals below.
int32_t next_depth, next_layer, next_tag;
TaskFn next_queue_fn;

void drawable_create(Task* t)
{
    t->depth = next_depth;
    t->layer = next_layer;
    t->ints[31] = next_tag;
    t->update_fn = keep;
    t->queue_draw_fn = next_queue_fn;
    t->draw_fn = record_draw;
}

Task* make(int16_t list, int32_t depth, int32_t tag, TaskFn queue_fn = drawq_enqueue_self, int32_t layer = 0)
{
    next_depth = depth;
    next_layer = layer;
    next_tag = tag;
    next_queue_fn = queue_fn;
    return task_create(list, drawable_create);
}

struct DrawQueueTest : RuntimeTest {
    void SetUp() override
    {
        RuntimeTest::SetUp();
        drawn.clear();
    }
};

TEST_F(DrawQueueTest, DrawsByDepthWhateverTheUpdateOrder)
{
    // Tag = expected draw position. Lists and creation order scramble the update order.
    make(7, 5, 3);
    make(2, -3, 1);
    make(0, 199, 4);
    make(4, -4, 0);
    make(3, 0, 2);
    make(5, 50, -1, drawq_enqueue_self_behind);  // drawn at -50: before -49
    make(1, -49, -2);
    frame_step();
    EXPECT_EQ(drawn, (std::vector<int>{-1, -2, 0, 1, 2, 3, 4}));
    EXPECT_EQ(draw_queue.count, 0);

    drawn.clear();
    frame_step();
    EXPECT_EQ(drawn.size(), 7u) << "the queue fills again every frame";
}

TEST_F(DrawQueueTest, LayeredTasksDrawInLayerOrderAtTheirDepth)
{
    // Two layered depths whose requests arrive interleaved, and plain tasks around them.
    make(3, 10, 12, drawq_enqueue_layered, 2);
    make(3, 20, 21, drawq_enqueue_layered, 1);
    make(3, 10, 10, drawq_enqueue_layered, 0);
    make(4, 9, 9);
    make(3, 20, 20, drawq_enqueue_layered, 0);
    make(3, 10, 11, drawq_enqueue_layered, 1);
    make(2, 11, 13);
    make(2, 30, 30);
    int16_t used = task_used_count;

    frame_step();
    EXPECT_EQ(drawn, (std::vector<int>{9, 10, 11, 12, 13, 20, 21, 30}));

    // One layer task per depth lived for the frame; both ended in the after-hit pass.
    EXPECT_EQ(task_used_count, used);
    EXPECT_EQ(drawq_layer_tasks[10 + DRAWQ_LAYER_DEPTH_OFFSET], nullptr);
    EXPECT_EQ(drawq_layer_tasks[20 + DRAWQ_LAYER_DEPTH_OFFSET], nullptr);

    drawn.clear();
    frame_step();
    EXPECT_EQ(drawn, (std::vector<int>{9, 10, 11, 12, 13, 20, 21, 30}));
}

TEST_F(DrawQueueTest, LayerTaskIsMadeOnTheRequestersListAndReachedInTheSamePass)
{
    make(40, 0, 1, drawq_enqueue_layered);
    task_pass_frame_start();
    task_pass_update();
    task_pass_queue_draw();
    Task* layer_task = drawq_layer_tasks[0 + DRAWQ_LAYER_DEPTH_OFFSET];
    ASSERT_NE(layer_task, nullptr);
    EXPECT_EQ(layer_task->list, 40);
    EXPECT_EQ(layer_task->pause_mask, TASK_PAUSE_NEVER);
    ASSERT_EQ(draw_queue.count, 1) << "the layer task queued itself later in the same pass";
    EXPECT_EQ(draw_queue.entries[0].task_index, layer_task->index);
}

// The table behind layered drawing covers depths -100 to 199; other depths are drawn
// as plain entries at their own depth.
TEST_F(DrawQueueTest, LayeredDepthOutsideTheTableIsDrawnAsPlainEntry)
{
    const int32_t depths[] = {-101, 200, -100000, 5000};
    for (int32_t depth : depths) {
        SCOPED_TRACE(depth);
        runtime_fresh();
        drawn.clear();
        make(3, depth, 2, drawq_enqueue_layered, 7);
        make(3, depth, 3, drawq_enqueue_layered, 1);
        make(3, -100, 0, drawq_enqueue_layered);  // the table's edges are still layered
        make(3, 199, 1, drawq_enqueue_layered);
        int16_t used = task_used_count;
        frame_step();
        ASSERT_EQ(drawn.size(), 4u);
        // Plain entries of one depth have no defined order between them.
        auto plain = depth < 0 ? drawn.begin() : drawn.begin() + 2;
        auto layered = depth < 0 ? drawn.begin() + 2 : drawn.begin();
        EXPECT_EQ(std::vector<int>(layered, layered + 2), (std::vector<int>{0, 1}));
        EXPECT_EQ(plain[0] + plain[1], 5);
        EXPECT_NE(plain[0], plain[1]);
        EXPECT_EQ(task_used_count, used) << "no layer task made for the outside depth";
    }
}

TEST_F(DrawQueueTest, QueueKeeps500EntriesPerFrame)
{
    Task* t = make(3, 0, 1, nullptr);
    for (int i = 0; i < 501; i++)
        drawq_enqueue_self(t);
    EXPECT_EQ(draw_queue.count, 500);
    drawq_render_frame();
    EXPECT_EQ(drawn.size(), 500u);
}

TEST_F(DrawQueueTest, LayerRequestsStopAt300ButNewDepthStillGetsItsLayerTask)
{
    for (int i = 0; i < 301; i++)
        make(3, 0, 0, drawq_enqueue_layered, i);
    make(3, 5, 5, drawq_enqueue_layered);
    make(3, 6, 6);
    int16_t used = task_used_count;

    drawq_reset_layer_requests();
    task_pass_frame_start();
    task_pass_queue_draw();
    EXPECT_EQ(layer_draw_count, 300);
    Task* layer5 = drawq_layer_tasks[5 + DRAWQ_LAYER_DEPTH_OFFSET];
    ASSERT_NE(layer5, nullptr) << "created though the requests are full";
    EXPECT_EQ(layer5->work[0], 0);
    drawq_render_frame();
    task_pass_after_hit();

    EXPECT_EQ(drawn.size(), 301u);  // 300 layered at depth 0, none at 5, the plain one at 6
    EXPECT_EQ(drawn.back(), 6);
    EXPECT_EQ(task_used_count, used);
}

TEST_F(DrawQueueTest, FailedLayerTaskCreationLeavesNoArgumentsQueued)
{
    make(3, 0, 1, drawq_enqueue_layered);
    while (task_used_count < TASK_CAPACITY)
        make(3, 0, 0, nullptr);
    task_pass_queue_draw();
    EXPECT_EQ(drawq_layer_tasks[0 + DRAWQ_LAYER_DEPTH_OFFSET], nullptr);
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);
}

TEST_F(DrawQueueTest, EmptyFrameSkipsTheWholeDrawStep)
{
    capture_pixel_buffers[0] = std::malloc(16);
    frame_step();
    EXPECT_NE(capture_pixel_buffers[0], nullptr) << "no frame drawn, nothing freed";
}

TEST_F(DrawQueueTest, DrawnFrameFreesCapturesWhoseKeepBitIsClear)
{
    capture_pixel_buffers[0] = std::malloc(16);
    capture_pixel_buffers[1] = std::malloc(16);
    capture_pixel_buffers[3] = std::malloc(16);
    capture_keep_bits = 0x5;  // keep 0 and 2
    make(3, 0, 1);
    frame_step();
    EXPECT_NE(capture_pixel_buffers[0], nullptr);
    EXPECT_EQ(capture_pixel_buffers[1], nullptr);
    EXPECT_EQ(capture_pixel_buffers[2], nullptr);
    EXPECT_EQ(capture_pixel_buffers[3], nullptr);
}

void clear_all_draw(Task* t)
{
    record_draw(t);
    task_clear_all();
}

TEST_F(DrawQueueTest, ClearingAllTasksWhileDrawingSkipsTheRestOfTheFrame)
{
    capture_pixel_buffers[1] = std::malloc(16);
    make(3, 1, 1);
    make(3, 2, 2, drawq_enqueue_layered, 0);
    make(3, 2, 3, drawq_enqueue_layered, 1);
    make(3, 3, 4);
    Task* first = make(3, 0, 0);
    first->draw_fn = clear_all_draw;
    frame_step();
    EXPECT_EQ(drawn, (std::vector<int>{0}));
    EXPECT_EQ(draw_queue.count, 0);
    EXPECT_EQ(capture_pixel_buffers[1], nullptr) << "the frame still ends as a drawn frame";
    EXPECT_EQ(task_used_count, 0);
}

// Layer tasks end in the after-hit pass; a clear during the draw frees them first.
// The next frame's layered tasks at the same depth must get a fresh layer task, not
// the freed record (or whatever task took it).
TEST_F(DrawQueueTest, LayeredDrawingAfterAClearUsesNoStaleLayerTask)
{
    make(3, 2, 2, drawq_enqueue_layered, 0);
    Task* first = make(3, 0, 0);
    first->draw_fn = clear_all_draw;
    frame_step();
    ASSERT_EQ(task_used_count, 0);

    // A plain task takes the freed record first, then the layered ones arrive.
    Task* squatter = make(3, 50, 50);
    make(3, 2, 21, drawq_enqueue_layered, 1);
    make(3, 2, 20, drawq_enqueue_layered, 0);
    drawn.clear();
    frame_step();
    EXPECT_EQ(drawn, (std::vector<int>{20, 21, 50}));
    EXPECT_EQ(squatter->work[0], 0) << "no request was counted into an unrelated task";
    EXPECT_EQ(drawq_layer_tasks[2 + DRAWQ_LAYER_DEPTH_OFFSET], nullptr);
}

// Equal depths, and equal layers within a depth, draw in the order they were queued,
// on every machine.
TEST_F(DrawQueueTest, EqualDepthsAndLayersKeepQueueOrder)
{
    std::vector<int> expected;
    for (int i = 0; i < 120; i++) {
        int depth = (i * 7) % 3;
        make(3, depth, depth * 1000 + i);
    }
    for (int depth = 0; depth < 3; depth++)
        for (int i = 0; i < 120; i++)
            if ((i * 7) % 3 == depth)
                expected.push_back(depth * 1000 + i);
    for (int i = 0; i < 40; i++)
        make(3, 5, 5000 + (i % 2) * 100 + i, drawq_enqueue_layered, i % 2);
    for (int layer = 0; layer < 2; layer++)
        for (int i = 0; i < 40; i++)
            if (i % 2 == layer)
                expected.push_back(5000 + layer * 100 + i);
    frame_step();
    EXPECT_EQ(drawn, expected);
}

// A busy frame (a full queue and layered requests) runs without the C library's allocator.
TEST_F(DrawQueueTest, BusyFrameAllocatesNothing)
{
    for (int i = 0; i < 450; i++)
        make(3, (i * 37) % 200 - 100, i);
    for (int i = 0; i < 60; i++)
        make(3, i % 4, 1000 + i, drawq_enqueue_layered, (i * 13) % 7);
    frame_step();  // the layer tasks exist from here on
    drawn.reserve(4096);
    drawn.clear();
    alloc_count_start();
    frame_step();
    uint64_t allocations = alloc_count_stop();
    EXPECT_EQ(drawn.size(), 510u);
    EXPECT_EQ(allocations, 0u);
}

TEST_F(DrawQueueTest, StereoSeparationFollowsTheFlatDrawingBits)
{
    struct Case {
        uint8_t requested, active;
        int word;
        uint32_t bits;
        float expect;
    };
    const float depth = 0.125f, untouched = -1.0f;
    const Case cases[] = {
        {1, 1, 0, 0, depth},
        {1, 1, 0, 0x200, 0.0f},
        {1, 1, 0, 0x10000, 0.0f},
        {1, 1, 2, 0x10000, 0.0f},
        {1, 1, 1, 0x10000, depth},   // the same bit of another word does not count
        {1, 1, 2, 0x200, depth},
        {0, 1, 0, 0x200, untouched},  // no two-eye output: left alone
        {1, 0, 0, 0, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.requested) << int(c.active) << " word " << c.word << " "
                                        << std::hex << c.bits);
        runtime_fresh();
        stereo_requested = c.requested;
        gx_stereo_active = c.active;
        gx_depth_scale = depth;
        gx_parallax_scale = untouched;
        flag_words[c.word] = c.bits;
        make(3, 0, 0);
        frame_step();
        EXPECT_EQ(gx_parallax_scale, c.expect);
    }
}

// The frame stepper runs the passes in the frame loop's order.
std::string trace;
bool trace_update(Task*)
{
    trace += "U";
    return true;
}
void trace_queue(Task* t)
{
    trace += "Q";
    drawq_enqueue_self(t);
}
void trace_draw(Task*)
{
    trace += "D";
}
bool trace_after_hit(Task*)
{
    trace += "A";
    return true;
}
void trace_create(Task* t)
{
    t->update_fn = trace_update;
    t->queue_draw_fn = trace_queue;
    t->draw_fn = trace_draw;
    t->after_hit_fn = trace_after_hit;
}

TEST_F(DrawQueueTest, FrameStepperRunsThePassesInFrameOrder)
{
    trace.clear();
    task_create(30, trace_create);
    task_request_run_window(0, 26);
    frame_step();
    EXPECT_EQ(trace, "UQDA");
    frame_step();
    EXPECT_EQ(trace, "UQDA") << "the window asked for during a frame applies from the next frame";
}

}  // namespace
