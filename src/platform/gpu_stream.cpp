// The gpu's command stream: the Direct3D-shaped calls and every check they
// make.
//
// Every call checks itself against the device as the callers see it (device
// created, scene open, current target, default-pool textures alive, sizes and
// counts within what is copied), then appends one command under the stream
// lock, copying its data. What a call refuses is refused here and nowhere
// else, whichever executor runs. The gl executor's render thread takes whole
// batches; the recording executor (gpu_record.cpp) runs them on the calling
// thread whenever a call needs its results.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/gpu_effect_internal.h"
#include "platform/gpu_internal.h"
#include "platform/window.h"

namespace {
// Turns each accepted call into a numbered command, while a caller-side copy of states, target and
// scene changes at once, perhaps well before the command runs. Commands gather in gpu_pending;
// gpu_kick runs them for the recording executor or wakes the render thread, which swaps the batch
// out in gpu_stream_wait_batch and reports it in gpu_stream_batch_done. Calls that need the
// executor's answer place pointers to their own variables in the command and wait for it.
// gpu_mutex guards this state; the registry has a second mutex, taken after the first where this
// code holds both.
enum class GpuExecutorKind : uint8_t { none, recording, gl };
}

// 4194304 vertices. At 7 words each that is 29360128 words, so the counts stored in a command fit
// 32 bits.
static constexpr uint32_t GPU_MAX_DRAW_VERTICES = 1u << 22;
static constexpr size_t GPU_PENDING_KICK = 1024;  // hand over long batches before a present
static constexpr uint32_t GPU_REPORTED_MAX = 64;

static std::mutex gpu_mutex;
static std::condition_variable gpu_work_cv;  // the render thread waits for commands
static std::condition_variable gpu_done_cv;  // callers wait for their command
static GpuBatch gpu_pending;
// Shutdown does not set this back, so a number is not used again by a later executor. The first
// command gets 1.
static uint64_t gpu_appended_seq = 0;
// The last command known to have run; callers wait until it reaches the number of their own
// command.
static uint64_t gpu_executed_seq = 0;
static GpuExecutorKind gpu_executor = GpuExecutorKind::none;
// Set only while gpu_shutdown stops the executor; it lets the render thread leave its wait with
// nothing pending.
static bool gpu_stopping = false;

// The device as the callers see it.
static bool gpu_device_created = false;
static GpuPresentParams gpu_params{};
static bool gpu_in_scene = false;
static GpuTexture* gpu_target = nullptr;  // null: the back buffer
// Raised by creation and lowered by release. gpu_reset_device refuses while it is not zero.
static uint32_t gpu_default_pool_textures = 0;
static bool gpu_lost = false;         // recording: the device is lost now
static bool gpu_needs_reset = false;  // lost since the last creation or reset
// Changed as soon as a state call is accepted, so the getters answer from it without waiting for
// the executor.
static GpuStates gpu_device_states{};
// The tap (gpu_tap_start): the drawing commands of the frame under way and of
// the newest presented one.
static bool gpu_tap_on = false;
static std::vector<GpuRecordedCommand> gpu_tap_current;
static std::vector<GpuRecordedCommand> gpu_tap_last;
// An index into gpu_pending.cmds. Under gl a batch can be kicked more than once before the render
// thread takes it, and without this count its commands would be kept twice. It must go back to 0
// whenever the batch is emptied.
static size_t gpu_tap_taken = 0;  // commands of the pending batch already kept
// The states and target as the commands taken so far left them: each kept frame
// opens with them, so that it reads alone.
static GpuStates gpu_tap_states{};
static GpuTexture* gpu_tap_target = nullptr;

// States the gl executor does not reproduce, each said once on stderr.
struct GpuReported {
    GpuOp op;
    uint32_t type;
    uint32_t value;
};
static GpuReported gpu_reported[GPU_REPORTED_MAX];
// Entries in use. It goes one past the table's size, to 65, once the closing notice has been
// printed.
static uint32_t gpu_reported_count = 0;

// Guards the links of the list and the textures' names.
static std::mutex gpu_registry_mutex;
// The list owns the objects: a texture leaves it only to be deleted.
static GpuTexture* gpu_registry_head = nullptr;

// The textures callers may name: made by this executor's device and not yet
// released. The registry cannot tell, as a texture stays in it until its
// release has run, and asking the object itself would read freed memory: this
// set holds pointer values only. Its buckets are reserved when the device is
// made, for more textures than the game holds at once, so that only making and
// releasing a texture allocates (its node), never a call that names one, and
// no frame rehashes it. Under the stream lock.
static std::unordered_set<const GpuTexture*> gpu_live;
static constexpr size_t GPU_LIVE_RESERVED = 1024;
// Calls refused for naming a texture outside that set; the first few said on stderr.
static constexpr uint32_t GPU_REFUSED_REPORTED_MAX = 32;
static uint32_t gpu_refused_count = 0;
#ifdef VT_GPU_REFUSAL_ABORTS
static constexpr bool GPU_REFUSAL_ABORTS = true;
#else
static constexpr bool GPU_REFUSAL_ABORTS = false;
#endif
static bool gpu_refusals_expected = false;

using GpuLock = std::unique_lock<std::mutex>;

// ---------------------------------------------------------------- registry

static void gpu_registry_add(GpuTexture* t) {
    // Callers may already hold the stream lock here; taking the two in the other order elsewhere
    // could deadlock.
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    t->registry_prev = nullptr;
    t->registry_next = gpu_registry_head;
    if (gpu_registry_head != nullptr) gpu_registry_head->registry_prev = t;
    gpu_registry_head = t;
}

// Called by the executor when a release runs, not when the caller asks for it, so commands queued
// earlier can still use the object.
void gpu_registry_free(GpuTexture* t) {
    {
        std::lock_guard<std::mutex> lock(gpu_registry_mutex);
        // An entry without a predecessor is the head, so the head moves instead of a neighbour's
        // link.
        if (t->registry_prev != nullptr) t->registry_prev->registry_next = t->registry_next;
        else gpu_registry_head = t->registry_next;
        if (t->registry_next != nullptr) t->registry_next->registry_prev = t->registry_prev;
    }
    delete t;
}

// fn runs with the registry lock held. It must not add, free or name textures, as the mutex cannot
// be taken twice by one thread.
void gpu_registry_for_each(void (*fn)(GpuTexture*)) {
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    for (GpuTexture* t = gpu_registry_head; t != nullptr; t = t->registry_next) fn(t);
}

// Takes the lock under which gpu_tap_texture reads the name. The caller vouches that t is still
// alive.
void gpu_registry_set_name(GpuTexture* t, const char* name) {
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    t->name = name;
}

// Takes each successor before deleting the entry that holds it. It runs at the end of
// gpu_shutdown, after the executor has been stopped.
static void gpu_registry_free_all() {
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    while (gpu_registry_head != nullptr) {
        GpuTexture* next = gpu_registry_head->registry_next;
        delete gpu_registry_head;
        gpu_registry_head = next;
    }
}

// ---------------------------------------------------------------- live textures

static void gpu_live_clear() {
    // Emptying the set makes every pointer from the previous device unknown, so calls that still
    // name one are refused.
    gpu_live.clear();
    gpu_refused_count = 0;
}

// Expects the stream lock held. It uses t only as an address to print, since the object may
// already be gone.
static void gpu_refuse_texture(const char* call, const GpuTexture* t) {
    ++gpu_refused_count;
    const bool aborts = GPU_REFUSAL_ABORTS && !gpu_refusals_expected;
    // Refusals 1 to 32 are printed in full, the 33rd prints the closing notice, and from the 34th
    // on the call returns here. When the refusal is about to abort, the full line is printed
    // whatever the count.
    if (gpu_refused_count > GPU_REFUSED_REPORTED_MAX + 1 && !aborts) return;
    if (gpu_refused_count > GPU_REFUSED_REPORTED_MAX && !aborts)
        std::fprintf(stderr, "gpu: further calls naming a released texture are not reported\n");
    else
        std::fprintf(stderr, "gpu: %s refused: texture %p was released or never made by this device\n", call,
                     static_cast<const void*>(t));
    if (aborts) {
        std::fprintf(stderr, "gpu: a checked build ends on a refused call\n");
        // Flushed by hand, as abort need not write out buffered streams.
        std::fflush(stderr);
        std::abort();
    }
}

// Whether a call may name t (null, the back buffer or no texture, is for the
// call to judge). A released texture's commands would reach the executor after
// it has freed the object, and write into whatever holds that memory then.
static bool gpu_texture_known(const char* call, const GpuTexture* t) {
    // The lookup compares addresses and never follows the pointer. The caller holds the stream
    // lock.
    if (t == nullptr || gpu_live.contains(t)) return true;
    gpu_refuse_texture(call, t);
    return false;
}

// For code outside the stream lock; a caller already holding it would deadlock here.
bool gpu_stream_texture_known(const char* call, const GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    return gpu_texture_known(call, t);
}

uint32_t gpu_refused_texture_calls() {
    GpuLock lock(gpu_mutex);
    return gpu_refused_count;
}

bool gpu_refusal_aborts() { return GPU_REFUSAL_ABORTS; }

void gpu_expect_refusals(bool expected) {
    GpuLock lock(gpu_mutex);
    gpu_refusals_expected = expected;
}

// ---------------------------------------------------------------- device states

void gpu_states_default(GpuStates& s) {
    // Everything not named below stays zero, which also leaves both texture slots unbound.
    s = GpuStates{};
    s.render[GPU_RS_ZWRITEENABLE] = 1;
    s.render[GPU_RS_SRCBLEND] = GPU_BLEND_ONE;
    s.render[GPU_RS_DESTBLEND] = GPU_BLEND_ZERO;
    s.render[GPU_RS_CULLMODE] = GPU_CULL_CCW;
    s.render[GPU_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    s.render[GPU_RS_LIGHTING] = 1;
    s.render[GPU_RS_COLORVERTEX] = 1;
    s.render[GPU_RS_BLENDOP] = GPU_BLENDOP_ADD;
    // Stage 0 shows its texture modulated by the current colour, with alpha from the texture
    // alone; stage 1 starts switched off.
    for (uint32_t n = 0; n < 2; ++n) {
        uint32_t* st = s.stage[n];
        st[GPU_TSS_COLOROP] = n == 0 ? GPU_TOP_MODULATE : GPU_TOP_DISABLE;
        st[GPU_TSS_COLORARG1] = GPU_TA_TEXTURE;
        st[GPU_TSS_COLORARG2] = GPU_TA_CURRENT;
        st[GPU_TSS_ALPHAOP] = n == 0 ? GPU_TOP_SELECTARG1 : GPU_TOP_DISABLE;
        st[GPU_TSS_ALPHAARG1] = GPU_TA_TEXTURE;
        st[GPU_TSS_ALPHAARG2] = GPU_TA_CURRENT;
        uint32_t* sm = s.sampler[n];
        sm[GPU_SAMP_ADDRESSU] = sm[GPU_SAMP_ADDRESSV] = sm[GPU_SAMP_ADDRESSW] = GPU_TADDRESS_WRAP;
        sm[GPU_SAMP_MAGFILTER] = sm[GPU_SAMP_MINFILTER] = GPU_TEXF_POINT;
        sm[GPU_SAMP_MIPFILTER] = GPU_TEXF_NONE;
        sm[GPU_SAMP_MAXANISOTROPY] = 1;
    }
}

// Shared by the device's copy and the tap's copy, so both follow the same rules. The stage in
// cmd.a is not checked here, because the setters refuse a stage above 1.
void gpu_states_apply(GpuStates& s, const GpuCmd& cmd) {
    switch (cmd.op) {
    case GpuOp::set_render_state:
        // A state number outside the table is left out rather than written past its end; the call
        // that set it still succeeds.
        if (cmd.a < GPU_RS_LIMIT) s.render[cmd.a] = cmd.b;
        break;
    case GpuOp::set_texture_stage_state:
        if (cmd.b < GPU_TSS_LIMIT) s.stage[cmd.a][cmd.b] = cmd.c;
        break;
    case GpuOp::set_sampler_state:
        if (cmd.b < GPU_SAMP_LIMIT) s.sampler[cmd.a][cmd.b] = cmd.c;
        break;
    case GpuOp::set_texture:
        s.texture[cmd.a] = cmd.texture;
        break;
    default:
        break;
    }
}

// Must run on a release, or the copy would go on naming an object that is about to be deleted. One
// texture may be bound to both stages, so both slots are looked at.
void gpu_states_unbind(GpuStates& s, const GpuTexture* t) {
    for (GpuTexture*& bound : s.texture)
        if (bound == t) bound = nullptr;
}

// A state the gl executor would ignore is still set (the call is valid), but
// said once per state and value, so that a picture that differs on screen has
// a reason in the log.
static void gpu_report_unemulated(const GpuCmd& cmd) {
    // A render state has its number in a and its value in b. The other two kinds have the stage in
    // a, which moves number and value to b and c.
    const uint32_t type = cmd.op == GpuOp::set_render_state ? cmd.a : cmd.b;
    const uint32_t value = cmd.op == GpuOp::set_render_state ? cmd.b : cmd.c;
    if (gpu_gl_emulates(cmd.op, type, value)) return;
    for (uint32_t i = 0; i < gpu_reported_count && i < GPU_REPORTED_MAX; ++i)
        if (gpu_reported[i].op == cmd.op && gpu_reported[i].type == type && gpu_reported[i].value == value) return;
    // With 64 entries stored, the next new state prints the notice and moves the count to 65; the
    // test below then keeps it and all later ones out of the table.
    if (gpu_reported_count == GPU_REPORTED_MAX) {
        std::fprintf(stderr, "gpu: further states that the gl executor does not emulate are not reported\n");
        ++gpu_reported_count;
    }
    if (gpu_reported_count > GPU_REPORTED_MAX) return;
    gpu_reported[gpu_reported_count++] = GpuReported{cmd.op, type, value};
    const char* kind = cmd.op == GpuOp::set_render_state          ? "render state"
                       : cmd.op == GpuOp::set_texture_stage_state ? "texture stage state"
                                                                   : "sampler state";
    std::fprintf(stderr, "gpu: %s %u = %u is not emulated by the gl executor\n", kind, type, value);
}

// ---------------------------------------------------------------- the stream

static GpuCmd& gpu_append(GpuOp op) {
    // The reference handed back points into a growing vector: it is good only until the next
    // append or until the batch is run or swapped out.
    gpu_pending.cmds.push_back(GpuCmd{});
    GpuCmd& cmd = gpu_pending.cmds.back();
    cmd.op = op;
    cmd.seq = ++gpu_appended_seq;
    return cmd;
}

// Gives back an offset and not a pointer, since the arena may move when it grows.
static uint32_t gpu_append_words(std::vector<uint32_t>& arena, const uint32_t* src, size_t words) {
    const size_t offset = arena.size();
    arena.insert(arena.end(), src, src + words);
    return uint32_t(offset);
}

// For uploads and effect vertices. The arena is separate from the command list, so a GpuCmd
// reference stays good across this call.
static uint32_t gpu_append_data(const uint32_t* src, size_t words) {
    return gpu_append_words(gpu_pending.data, src, words);
}

// For the vertices and indices of the two plain draw calls; gpu_rec_convert reads those from this
// arena.
static uint32_t gpu_append_draw_data(const uint32_t* src, size_t words) {
    return gpu_append_words(gpu_pending.draw_data, src, words);
}

// A kept frame's opening: the target, the stage-0 texture and the stage,
// factor and blend states that say what a draw shows, as they stand.
static void gpu_tap_open_frame() {
    // One record is reused for all 18 opening entries: target, texture, 2 stages with 6 states
    // each, and 4 render states. Fields left from one kind must therefore be cleared before the
    // next.
    GpuRecordedCommand c{};
    c.op = GpuOp::set_render_target;
    c.texture = gpu_tap_target;
    gpu_tap_current.push_back(c);
    c.op = GpuOp::set_texture;
    c.a = 0;
    c.texture = gpu_tap_states.texture[0];
    gpu_tap_current.push_back(c);
    // State entries name no texture, so the one from the entry before is taken out.
    c.texture = nullptr;
    c.op = GpuOp::set_texture_stage_state;
    for (uint32_t stage : {0u, 1u})
        for (uint32_t type : {GPU_TSS_COLOROP, GPU_TSS_COLORARG1, GPU_TSS_COLORARG2, GPU_TSS_ALPHAOP,
                              GPU_TSS_ALPHAARG1, GPU_TSS_ALPHAARG2}) {
            c.a = stage;
            c.b = type;
            c.c = gpu_tap_states.stage[stage][type];
            gpu_tap_current.push_back(c);
        }
    c.op = GpuOp::set_render_state;
    // c still holds the last stage value, which a render state entry does not use.
    c.c = 0;
    for (uint32_t state : {GPU_RS_TEXTUREFACTOR, GPU_RS_ALPHABLENDENABLE, GPU_RS_SRCBLEND, GPU_RS_DESTBLEND}) {
        c.a = state;
        c.b = gpu_tap_states.render[state];
        gpu_tap_current.push_back(c);
    }
}

// Keeps what the tap needs of the pending commands not yet kept, before they
// run (the batch is about to be handed over or run).
static void gpu_tap_take(const GpuBatch& batch) {
    // Expects the stream lock, and must come before the batch runs or is swapped out: running it
    // empties the arenas and frees released textures.
    if (!gpu_tap_on) return;
    for (size_t i = gpu_tap_taken; i < batch.cmds.size(); ++i) {
        const GpuCmd& cmd = batch.cmds[i];
        gpu_states_apply(gpu_tap_states, cmd);
        // A created or reset device starts from default states and the back buffer, so what the
        // tap carried over no longer holds.
        if (cmd.op == GpuOp::create_device || cmd.op == GpuOp::reset_device) {
            gpu_states_default(gpu_tap_states);
            gpu_tap_target = nullptr;
        }
        if (cmd.op == GpuOp::set_render_target) gpu_tap_target = cmd.texture;
        // From here on the object may be deleted, so neither the bound textures nor the target may
        // keep its address for a later frame's opening.
        if (cmd.op == GpuOp::release_texture) {
            gpu_states_unbind(gpu_tap_states, cmd.texture);
            if (gpu_tap_target == cmd.texture) gpu_tap_target = nullptr;
        }
        switch (cmd.op) {
        // Under gl the upload is also written to the texture's shadow, where gpu_tap_texture reads
        // it. The case then falls through, so the command itself is kept too.
        case GpuOp::update_texture:
            // The recording executor keeps every texture's pixels anyway.
            if (gpu_executor == GpuExecutorKind::gl && !gpu_is_render_target(cmd.texture))
                gpu_rec_shadow_upload(cmd, batch.data.data());
            [[fallthrough]];
        case GpuOp::set_render_target:
        case GpuOp::set_texture:
        case GpuOp::set_texture_stage_state:
        case GpuOp::set_render_state:
        case GpuOp::draw_primitive:
        case GpuOp::draw_indexed_primitive:
        case GpuOp::stretch_rect:
            gpu_tap_current.push_back(gpu_rec_convert(cmd, batch));
            break;
        // The present is not kept. The swap hands over the finished frame, and the next one gets
        // its opening at once from the states as they now stand.
        case GpuOp::present:
            gpu_tap_last.swap(gpu_tap_current);
            gpu_tap_current.clear();
            gpu_tap_open_frame();
            break;
        default:
            break;
        }
    }
    // Commands appended later to the same batch are picked up from this index.
    gpu_tap_taken = batch.cmds.size();
}

// Hands the pending commands to the executor; with wait, returns once the
// last appended command has been executed.
static void gpu_kick(GpuLock& lock, bool wait) {
    // Both executors consume the batch, so the tap has to read it first.
    gpu_tap_take(gpu_pending);
    if (gpu_executor == GpuExecutorKind::recording) {
        // gpu_rec_run empties the batch, so the next command will be at index 0 again.
        gpu_tap_taken = 0;
        const uint64_t last = gpu_rec_run(gpu_pending);
        // 0 means nothing was pending; storing it would turn the executed number back.
        if (last != 0) gpu_executed_seq = last;
        return;
    }
    if (gpu_executor != GpuExecutorKind::gl) return;
    // The batch stays where it is until the render thread takes it, and commands appended before
    // then travel with it.
    gpu_work_cv.notify_one();
    if (!wait) return;
    // Taken before waiting, as the wait gives up the lock: commands that other threads append
    // meanwhile do not lengthen this wait.
    const uint64_t seq = gpu_appended_seq;
    // The second condition lets the caller go when gpu_shutdown ends the executor before the
    // command has run.
    gpu_done_cv.wait(lock, [seq] { return gpu_executed_seq >= seq || gpu_executor != GpuExecutorKind::gl; });
}

// The 1024th pending command starts a hand-over without waiting. The recording executor runs the
// batch right here, so a GpuCmd reference must not be used after this call.
static void gpu_after_append(GpuLock& lock) {
    if (gpu_pending.cmds.size() >= GPU_PENDING_KICK) gpu_kick(lock, false);
}

// Blocks the render thread until there is work. It returns false only when stopping with nothing
// pending, so commands appended before a shutdown are still handed out first.
bool gpu_stream_wait_batch(GpuBatch& batch) {
    GpuLock lock(gpu_mutex);
    gpu_work_cv.wait(lock, [] { return !gpu_pending.cmds.empty() || gpu_stopping; });
    batch.cmds.clear();
    batch.data.clear();
    batch.draw_data.clear();
    if (gpu_pending.cmds.empty()) return false;
    // Picks up commands appended since the last kick, which the tap has not seen yet.
    gpu_tap_take(gpu_pending);
    gpu_tap_taken = 0;
    // The emptied vectors become the new pending batch, so their memory is used again.
    std::swap(batch, gpu_pending);
    return true;
}

// seq must be the number of the last command of a finished batch, as it also marks all earlier
// ones as done. The waiters are woken after the lock is released, since each needs it to go on.
void gpu_stream_batch_done(uint64_t seq) {
    {
        std::lock_guard<std::mutex> lock(gpu_mutex);
        gpu_executed_seq = seq;
    }
    gpu_done_cv.notify_all();
}

// Every call needs an executor; most need a device as well.
static bool gpu_usable(bool need_device) {
    if (gpu_executor == GpuExecutorKind::none) return false;
    return !need_device || gpu_device_created;
}

static uint32_t gpu_max_side() {
    // A gl driver may allow less than the stream does; the smaller limit counts.
    if (gpu_executor == GpuExecutorKind::gl) return std::min(GPU_MAX_TEXTURE_SIDE, gpu_gl_max_texture_size());
    return GPU_MAX_TEXTURE_SIDE;
}

// Gives the sizes as the callers see them, so a call can be checked before the commands that lead
// up to it have run.
static void gpu_target_size(const GpuTexture* t, uint32_t& width, uint32_t& height) {
    width = t != nullptr ? t->width : gpu_params.back_buffer_width;
    height = t != nullptr ? t->height : gpu_params.back_buffer_height;
}

static bool gpu_params_ok(const GpuPresentParams& p) {
    const uint32_t max = gpu_max_side();
    return p.back_buffer_width != 0 && p.back_buffer_height != 0 && p.back_buffer_width <= max &&
           p.back_buffer_height <= max;
}

// ---------------------------------------------------------------- executors

bool gpu_start_recording() {
    // Before the lock is taken, because gpu_shutdown takes the same mutex itself.
    gpu_shutdown();
    GpuLock lock(gpu_mutex);
    gpu_executor = GpuExecutorKind::recording;
    return true;
}

bool gpu_start_gl(bool on_window) {
    gpu_shutdown();
    SDL_Window* window = nullptr;
    if (on_window) {
        window = window_sdl();
        if (window == nullptr) return false;
    }
    {
        GpuLock lock(gpu_mutex);
        // The lock is dropped again before gpu_gl_start, as the render thread needs it in
        // gpu_stream_wait_batch. If the start fails, the kind goes back to none and calls are
        // refused.
        gpu_executor = GpuExecutorKind::gl;
    }
    if (!gpu_gl_start(window)) {
        GpuLock lock(gpu_mutex);
        gpu_executor = GpuExecutorKind::none;
        return false;
    }
    return true;
}

// Works in a fixed order: raise the stop flag, wake and stop the render thread, clear the state,
// and free the textures last, when no executor is left to use them. Without a running executor it
// only clears, so both start functions call it first.
void gpu_shutdown() {
    GpuExecutorKind kind;
    {
        GpuLock lock(gpu_mutex);
        kind = gpu_executor;
        gpu_stopping = true;
    }
    gpu_work_cv.notify_all();
    // Without the lock, since the render thread takes it to fetch and report its last batches.
    if (kind == GpuExecutorKind::gl) gpu_gl_stop();
    {
        GpuLock lock(gpu_mutex);
        gpu_executor = GpuExecutorKind::none;
        gpu_stopping = false;
        gpu_pending.cmds.clear();
        gpu_pending.data.clear();
        gpu_pending.draw_data.clear();
        // Commands dropped here count as executed, so nothing waits for a number that will not
        // come.
        gpu_executed_seq = gpu_appended_seq;
        gpu_device_created = false;
        gpu_params = GpuPresentParams{};
        gpu_in_scene = false;
        gpu_target = nullptr;
        gpu_default_pool_textures = 0;
        gpu_lost = false;
        gpu_needs_reset = false;
        gpu_device_states = GpuStates{};
        gpu_reported_count = 0;
        gpu_rec_reset();
        gpu_tap_on = false;
        gpu_tap_taken = 0;
        gpu_tap_current.clear();
        gpu_tap_last.clear();
        gpu_live_clear();
    }
    // Wakes callers whose commands were dropped; they see that the executor is gone and return.
    gpu_done_cv.notify_all();
    gpu_registry_free_all();
}

bool gpu_running() {
    GpuLock lock(gpu_mutex);
    return gpu_executor != GpuExecutorKind::none;
}

// ---------------------------------------------------------------- device

GpuCaps gpu_caps() {
    GpuLock lock(gpu_mutex);
    return GpuCaps{true, 4, false, gpu_max_side()};
}

// A second device is refused until the first is released. The call waits for the executor, so the
// result is its own answer.
int32_t gpu_create_device(const GpuPresentParams& params) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(false) || gpu_device_created || !gpu_params_ok(params)) return GPU_ERR_INVALIDCALL;
    if (gpu_lost) return GPU_ERR_DEVICELOST;
    gpu_device_created = true;
    gpu_params = params;
    gpu_in_scene = false;
    gpu_target = nullptr;
    gpu_needs_reset = false;
    gpu_states_default(gpu_device_states);
    gpu_live.reserve(GPU_LIVE_RESERVED);
    // Starts as a failure, so that a wait ended by a shutdown does not report success. The command
    // points at this local variable, which is why the call may not return before the wait is over.
    int32_t result = GPU_ERR_FAIL;
    GpuCmd& cmd = gpu_append(GpuOp::create_device);
    cmd.params = params;
    cmd.result = &result;
    gpu_kick(lock, true);
    return result;
}

int32_t gpu_reset_device(const GpuPresentParams& params) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || !gpu_params_ok(params)) return GPU_ERR_INVALIDCALL;
    if (gpu_lost) return GPU_ERR_DEVICELOST;
    // As on Direct3D: every default-pool resource must be gone first.
    if (gpu_default_pool_textures != 0) return GPU_ERR_INVALIDCALL;
    // Set before the command runs, so the next call is already checked against the new back buffer
    // size.
    gpu_params = params;
    gpu_in_scene = false;
    gpu_target = nullptr;
    gpu_needs_reset = false;
    // A reset puts every state back to a fresh device's.
    gpu_states_default(gpu_device_states);
    int32_t result = GPU_ERR_FAIL;
    GpuCmd& cmd = gpu_append(GpuOp::reset_device);
    cmd.params = params;
    cmd.result = &result;
    gpu_kick(lock, true);
    return result;
}

// Textures outlast the device: they stay in the live set and must still be released one by one.
void gpu_release_device() {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return;
    gpu_device_created = false;
    gpu_in_scene = false;
    gpu_target = nullptr;
    gpu_needs_reset = false;
    gpu_append(GpuOp::release_device);
    gpu_after_append(lock);
}

bool gpu_device_exists() {
    GpuLock lock(gpu_mutex);
    return gpu_usable(true);
}

int32_t gpu_test_cooperative_level() {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    // While the device is lost a reset is refused too, so this answer comes first. Only once the
    // loss is over does the caller learn that a reset is due.
    if (gpu_lost) return GPU_ERR_DEVICELOST;
    if (gpu_needs_reset) return GPU_ERR_DEVICENOTRESET;
    return GPU_OK;
}

GpuPresentParams gpu_present_params() {
    GpuLock lock(gpu_mutex);
    return gpu_params;
}

void gpu_recording_set_lost(bool lost) {
    GpuLock lock(gpu_mutex);
    if (gpu_executor != GpuExecutorKind::recording) return;
    // Ending the loss does not make the device usable again: gpu_needs_reset stays set until a
    // creation or a reset clears it.
    gpu_lost = lost;
    if (lost && gpu_device_created) gpu_needs_reset = true;
}

// ---------------------------------------------------------------- textures

GpuTexture* gpu_create_texture(uint32_t width, uint32_t height, uint32_t usage, uint32_t format, uint32_t pool) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return nullptr;
    const uint32_t max = gpu_max_side();
    if (width == 0 || height == 0 || width > max || height > max) return nullptr;
    if (format != GPU_FMT_A8R8G8B8 && format != GPU_FMT_X8R8G8B8) return nullptr;
    if (pool != GPU_POOL_DEFAULT && pool != GPU_POOL_MANAGED) return nullptr;
    // Any usage bit other than the render target one is refused, not ignored.
    if ((usage & ~GPU_USAGE_RENDERTARGET) != 0) return nullptr;
    if ((usage & GPU_USAGE_RENDERTARGET) != 0 && pool != GPU_POOL_DEFAULT) return nullptr;
    // Render targets have no alpha channel: the gl executor keeps alpha 1 in them.
    if ((usage & GPU_USAGE_RENDERTARGET) != 0 && format != GPU_FMT_X8R8G8B8) return nullptr;
    // The object is returned before the executor has made anything for it. Size, usage, format and
    // pool are filled in now, so later calls can be checked against them at once.
    GpuTexture* t = new GpuTexture{};
    t->width = width;
    t->height = height;
    t->usage = usage;
    t->format = format;
    t->pool = pool;
    gpu_registry_add(t);
    // The pointer is live from here on, although its create command may still be pending; the
    // order of the queue puts creation before any use.
    gpu_live.insert(t);
    if (pool == GPU_POOL_DEFAULT) ++gpu_default_pool_textures;
    GpuCmd& cmd = gpu_append(GpuOp::create_texture);
    cmd.texture = t;
    cmd.a = width;
    cmd.b = height;
    cmd.c = usage;
    cmd.d = format;
    cmd.e = pool;
    gpu_after_append(lock);
    return t;
}

void gpu_release_texture(GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    if (t == nullptr || !gpu_usable(false)) return;
    // A second release would free the object twice (and count a default-pool
    // texture twice).
    if (gpu_live.erase(t) == 0) {
        gpu_refuse_texture("gpu_release_texture", t);
        return;
    }
    // The caller-side target falls back to the back buffer, so later viewports are checked against
    // that size.
    if (gpu_target == t) gpu_target = nullptr;
    gpu_states_unbind(gpu_device_states, t);
    // Reading t is still possible here, because the object is deleted only when the release
    // command runs.
    if (t->pool == GPU_POOL_DEFAULT && gpu_default_pool_textures != 0) --gpu_default_pool_textures;
    // The deletion is left to the executor: commands appended earlier may still name the texture.
    GpuCmd& cmd = gpu_append(GpuOp::release_texture);
    cmd.texture = t;
    gpu_after_append(lock);
}

// What was fixed at creation, of a texture still live.
static const GpuTexture* gpu_texture_queried(const char* call, const GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    return gpu_texture_known(call, t) ? t : nullptr;
}

uint32_t gpu_texture_width(const GpuTexture* t) {
    t = gpu_texture_queried("gpu_texture_width", t);
    return t != nullptr ? t->width : 0;
}

uint32_t gpu_texture_height(const GpuTexture* t) {
    t = gpu_texture_queried("gpu_texture_height", t);
    return t != nullptr ? t->height : 0;
}

uint32_t gpu_texture_format(const GpuTexture* t) {
    t = gpu_texture_queried("gpu_texture_format", t);
    return t != nullptr ? t->format : GPU_FMT_UNKNOWN;
}

bool gpu_texture_is_render_target(const GpuTexture* t) {
    return gpu_is_render_target(gpu_texture_queried("gpu_texture_is_render_target", t));
}

int32_t gpu_update_texture(GpuTexture* t, const GpuRect& rect, const uint32_t* pixels, uint32_t pitch_words) {
    GpuLock lock(gpu_mutex);
    // Null is refused here, since gpu_texture_known lets it through as the back buffer.
    if (!gpu_usable(false) || t == nullptr || pixels == nullptr) return GPU_ERR_INVALIDCALL;
    if (!gpu_texture_known("gpu_update_texture", t)) return GPU_ERR_INVALIDCALL;
    if (rect.right < rect.left || rect.bottom < rect.top) return GPU_ERR_INVALIDCALL;
    // The pitch must cover the whole row as given, before clipping, or rows would overlap in the
    // source. The difference is taken in 64 bits, where it cannot overflow.
    if (int64_t(pitch_words) < int64_t(rect.right) - rect.left) return GPU_ERR_INVALIDCALL;
    // Texels outside the texture are dropped rather than refused. For a rectangle from -2 to 6 on
    // a texture 4 wide, left becomes 0 and right 4, and each row starts 2 words into the caller's.
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = int32_t(std::min<int64_t>(rect.right, t->width));
    const int32_t bottom = int32_t(std::min<int64_t>(rect.bottom, t->height));
    // Nothing left after clipping is a success without a command.
    if (left >= right || top >= bottom) return GPU_OK;
    GpuCmd& cmd = gpu_append(GpuOp::update_texture);
    cmd.texture = t;
    cmd.rect = GpuRect{left, top, right, bottom};
    cmd.has_rect = true;
    const size_t w = size_t(right - left);
    // Noted before the rows are appended, so it is the offset of the first one.
    cmd.data_offset = uint32_t(gpu_pending.data.size());
    cmd.data_words = uint32_t(w * size_t(bottom - top));
    for (int32_t y = top; y < bottom; ++y) {
        // Counts from the unclipped corner, which is where the caller's pixels begin. The rows are
        // stored packed, without the rest of the pitch.
        const uint32_t* row = pixels + size_t(y - rect.top) * pitch_words + size_t(left - rect.left);
        gpu_append_data(row, w);
    }
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_read_pixels(GpuTexture* t, uint32_t* out, size_t out_words) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || out == nullptr) return GPU_ERR_INVALIDCALL;
    if (!gpu_texture_known("gpu_read_pixels", t)) return GPU_ERR_INVALIDCALL;
    // Only the back buffer (null) and render targets can be read.
    if (t != nullptr && !gpu_is_render_target(t)) return GPU_ERR_INVALIDCALL;
    uint32_t w, h;
    gpu_target_size(t, w, h);
    if (out_words < size_t(w) * h) return GPU_ERR_INVALIDCALL;
    // Comes after the argument checks, so a wrong call is reported as invalid even while the
    // device is lost.
    if (gpu_lost || gpu_needs_reset) return GPU_ERR_DEVICELOST;
    int32_t result = GPU_ERR_FAIL;
    GpuCmd& cmd = gpu_append(GpuOp::read_pixels);
    cmd.texture = t;
    cmd.out = out;
    cmd.result = &result;
    // The executor writes straight into out, so the call waits until that is done.
    gpu_kick(lock, true);
    return result;
}

// ---------------------------------------------------------------- drawing

int32_t gpu_set_render_target(GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || !gpu_texture_known("gpu_set_render_target", t)) return GPU_ERR_INVALIDCALL;
    if (t != nullptr && !gpu_is_render_target(t)) return GPU_ERR_INVALIDCALL;
    // Changed at once, because gpu_set_viewport checks against this target before the command has
    // run.
    gpu_target = t;
    gpu_append(GpuOp::set_render_target).texture = t;
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_clear(uint32_t flags, uint32_t argb) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::clear);
    cmd.a = flags;
    cmd.b = argb;
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_begin_scene() {
    GpuLock lock(gpu_mutex);
    // Scenes do not nest: a second begin before the end is refused, as is an end without a begin.
    if (!gpu_usable(true) || gpu_in_scene) return GPU_ERR_INVALIDCALL;
    gpu_in_scene = true;
    gpu_append(GpuOp::begin_scene);
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_end_scene() {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || !gpu_in_scene) return GPU_ERR_INVALIDCALL;
    gpu_in_scene = false;
    gpu_append(GpuOp::end_scene);
    gpu_after_append(lock);
    return GPU_OK;
}

// The device keeps what the command sets; the gl executor is checked for it.
static void gpu_after_state(GpuLock& lock, const GpuCmd& cmd) {
    // The command is read here and in the report before gpu_after_append, which may run the batch
    // and leave the reference dangling.
    gpu_states_apply(gpu_device_states, cmd);
    if (cmd.op != GpuOp::set_texture) gpu_report_unemulated(cmd);
    gpu_after_append(lock);
}

int32_t gpu_set_texture(uint32_t stage, GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    // There are two stages, 0 and 1. A null texture is accepted and unbinds the stage.
    if (!gpu_usable(true) || stage > 1 || !gpu_texture_known("gpu_set_texture", t)) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::set_texture);
    cmd.a = stage;
    cmd.texture = t;
    gpu_after_state(lock, cmd);
    return GPU_OK;
}

int32_t gpu_set_render_state(uint32_t state, uint32_t value) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::set_render_state);
    cmd.a = state;
    cmd.b = value;
    gpu_after_state(lock, cmd);
    return GPU_OK;
}

// Stage and sampler states share one layout: stage in a, number in b, value in c. gpu_states_apply
// and gpu_report_unemulated rely on it.
static int32_t gpu_set_stage_value(GpuOp op, uint32_t stage, uint32_t type, uint32_t value) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || stage > 1) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(op);
    cmd.a = stage;
    cmd.b = type;
    cmd.c = value;
    gpu_after_state(lock, cmd);
    return GPU_OK;
}

int32_t gpu_set_texture_stage_state(uint32_t stage, uint32_t type, uint32_t value) {
    return gpu_set_stage_value(GpuOp::set_texture_stage_state, stage, type, value);
}

int32_t gpu_set_sampler_state(uint32_t sampler, uint32_t type, uint32_t value) {
    return gpu_set_stage_value(GpuOp::set_sampler_state, sampler, type, value);
}

int32_t gpu_get_render_state(uint32_t state, uint32_t* value) {
    GpuLock lock(gpu_mutex);
    // Unlike the setter, this refuses a number outside the table, as there is no stored value to
    // give.
    if (!gpu_usable(true) || value == nullptr || state >= GPU_RS_LIMIT) return GPU_ERR_INVALIDCALL;
    *value = gpu_device_states.render[state];
    return GPU_OK;
}

int32_t gpu_get_texture_stage_state(uint32_t stage, uint32_t type, uint32_t* value) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || value == nullptr || stage > 1 || type >= GPU_TSS_LIMIT) return GPU_ERR_INVALIDCALL;
    *value = gpu_device_states.stage[stage][type];
    return GPU_OK;
}

int32_t gpu_get_texture(uint32_t stage, GpuTexture** texture) {
    GpuLock lock(gpu_mutex);
    // Answers null when nothing is bound, which includes a texture that was released while bound.
    if (!gpu_usable(true) || texture == nullptr || stage > 1) return GPU_ERR_INVALIDCALL;
    *texture = gpu_device_states.texture[stage];
    return GPU_OK;
}

int32_t gpu_set_viewport(const GpuViewport& vp) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    uint32_t w, h;
    // Measured against the target as last set by a caller, not as the executor has it.
    gpu_target_size(gpu_target, w, h);
    // Direct3D refuses a viewport that does not fit the render target.
    if (uint64_t(vp.x) + vp.width > w || uint64_t(vp.y) + vp.height > h) return GPU_ERR_INVALIDCALL;
    gpu_append(GpuOp::set_viewport).viewport = vp;
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_set_fvf(uint32_t fvf) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    gpu_append(GpuOp::set_fvf).a = fvf;
    gpu_after_append(lock);
    return GPU_OK;
}

// Vertices (or indices) a primitive count takes; 0 for an unknown type.
static uint64_t gpu_vertices_for(uint32_t type, uint32_t prim_count) {
    const uint64_t n = prim_count;
    switch (type) {
    case GPU_PT_POINTLIST: return n;
    case GPU_PT_LINELIST: return 2 * n;
    case GPU_PT_LINESTRIP: return n + 1;
    case GPU_PT_TRIANGLELIST: return 3 * n;
    case GPU_PT_TRIANGLESTRIP:
    case GPU_PT_TRIANGLEFAN: return n + 2;
    default: return 0;
    }
}

int32_t gpu_draw_primitive_up(uint32_t type, uint32_t prim_count, const void* vertices, uint32_t stride) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || vertices == nullptr || stride != sizeof(GpuVertex) || prim_count == 0)
        return GPU_ERR_INVALIDCALL;
    const uint64_t count = gpu_vertices_for(type, prim_count);
    // Zero means an unknown type, as the primitive count has already been checked.
    if (count == 0 || count > GPU_MAX_DRAW_VERTICES) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::draw_primitive);
    cmd.a = type;
    cmd.b = prim_count;
    cmd.c = uint32_t(count);
    // Two triangles as a list are 6 vertices and 42 words.
    cmd.data_words = uint32_t(count * 7);
    // The vertices are copied now, so the caller may reuse its memory as soon as the call returns.
    cmd.data_offset = gpu_append_draw_data(static_cast<const uint32_t*>(vertices), cmd.data_words);
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_draw_indexed_primitive_up(uint32_t type, uint32_t vertex_count, uint32_t prim_count,
                                      const uint32_t* indices, const void* vertices, uint32_t stride) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || vertices == nullptr || indices == nullptr || stride != sizeof(GpuVertex) ||
        prim_count == 0 || vertex_count == 0 || vertex_count > GPU_MAX_DRAW_VERTICES)
        return GPU_ERR_INVALIDCALL;
    const uint64_t index_count = gpu_vertices_for(type, prim_count);
    // Bounds the loop below, which reads this many indices from the caller.
    if (index_count == 0 || index_count > GPU_MAX_DRAW_VERTICES) return GPU_ERR_INVALIDCALL;
    // Only the given vertices are copied, so an index past them has nothing to read.
    for (uint64_t i = 0; i < index_count; ++i)
        if (indices[i] >= vertex_count) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::draw_indexed_primitive);
    cmd.a = type;
    cmd.b = prim_count;
    cmd.c = vertex_count;
    // With 4 vertices and 6 indices the arena receives 28 words of vertices and then 6 of indices,
    // so index_offset is data_offset + 28.
    cmd.data_words = vertex_count * 7;
    cmd.data_offset = gpu_append_draw_data(static_cast<const uint32_t*>(vertices), cmd.data_words);
    cmd.index_count = uint32_t(index_count);
    cmd.index_offset = gpu_append_draw_data(indices, index_count);
    gpu_after_append(lock);
    return GPU_OK;
}

// Right and bottom are exclusive, so a rectangle may end exactly at the surface's edge. Empty and
// reversed ones are refused, which keeps the scaling in the recording executor from dividing by
// zero.
static bool gpu_rect_inside(const GpuRect& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && int64_t(r.right) <= w &&
           int64_t(r.bottom) <= h;
}

int32_t gpu_stretch_rect(GpuTexture* src, const GpuRect* src_rect, GpuTexture* dst, const GpuRect* dst_rect,
                         uint32_t filter) {
    GpuLock lock(gpu_mutex);
    // Two nulls are equal as well, so copying the back buffer onto itself is refused here.
    if (!gpu_usable(true) || src == dst) return GPU_ERR_INVALIDCALL;
    if (!gpu_texture_known("gpu_stretch_rect", src) || !gpu_texture_known("gpu_stretch_rect", dst))
        return GPU_ERR_INVALIDCALL;
    // As on Direct3D 9 hardware that stretches from textures: the source may be
    // any default-pool surface, the destination must be a render target.
    if ((src != nullptr && src->pool != GPU_POOL_DEFAULT) || (dst != nullptr && !gpu_is_render_target(dst)))
        return GPU_ERR_INVALIDCALL;
    if (filter > GPU_TEXF_LINEAR) return GPU_ERR_INVALIDCALL;
    uint32_t sw, sh, dw, dh;
    gpu_target_size(src, sw, sh);
    gpu_target_size(dst, dw, dh);
    if (src_rect != nullptr && !gpu_rect_inside(*src_rect, sw, sh)) return GPU_ERR_INVALIDCALL;
    if (dst_rect != nullptr && !gpu_rect_inside(*dst_rect, dw, dh)) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::stretch_rect);
    cmd.texture = src;
    cmd.texture2 = dst;
    // A missing rectangle is marked rather than filled in; the recording executor then takes the
    // whole surface.
    cmd.has_rect = src_rect != nullptr;
    cmd.has_rect2 = dst_rect != nullptr;
    if (src_rect != nullptr) cmd.rect = *src_rect;
    if (dst_rect != nullptr) cmd.rect2 = *dst_rect;
    cmd.a = filter;
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_present() {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    // A present during a loss makes a reset due even if the loss ends before the next call.
    if (gpu_lost) gpu_needs_reset = true;
    int32_t result = GPU_OK;
    GpuCmd& cmd = gpu_append(GpuOp::present);
    cmd.result = &result;
    // Waits until the frame has been executed, so a caller cannot run ahead of the executor by
    // whole frames.
    gpu_kick(lock, true);
    // Overrides the executor's answer after the command has run: the frame is still recorded, but
    // the caller is told to reset.
    if (gpu_needs_reset) result = GPU_ERR_DEVICELOST;
    return result;
}

int32_t gpu_stream_effect_draw(uint32_t technique, GpuTexture* source, float width, float height, uint32_t type,
                               uint32_t prim_count, const GpuEffectVertex* vertices) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || vertices == nullptr || prim_count == 0) return GPU_ERR_INVALIDCALL;
    // The effect keeps the source it was given, which may have been released since.
    if (!gpu_texture_known("gpu_effect_draw_primitive_up", source)) return GPU_ERR_INVALIDCALL;
    // A filter pass draws triangles over the screen: one quad is all it needs.
    if (type != GPU_PT_TRIANGLELIST && type != GPU_PT_TRIANGLESTRIP && type != GPU_PT_TRIANGLEFAN)
        return GPU_ERR_INVALIDCALL;
    const uint64_t vertex_count = gpu_vertices_for(type, prim_count);
    // The count is not zero here, as the type was limited to the three triangle kinds above.
    if (vertex_count > GPU_EFFECT_MAX_VERTICES) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::effect_draw);
    cmd.texture = source;
    cmd.a = technique;
    cmd.b = type;
    cmd.c = uint32_t(vertex_count);
    // The fields are whole numbers, so they carry the float's bits unchanged; whoever reads them
    // must copy the bits back and not convert the value.
    std::memcpy(&cmd.d, &width, sizeof width);
    std::memcpy(&cmd.e, &height, sizeof height);
    static_assert(sizeof(GpuEffectVertex) == 6 * 4);
    // A strip of 2 triangles has 4 vertices and so 24 words.
    cmd.data_words = cmd.c * 6;
    cmd.data_offset = gpu_append_data(reinterpret_cast<const uint32_t*>(vertices), cmd.data_words);
    gpu_after_append(lock);
    return GPU_OK;
}

// ---------------------------------------------------------------- recording queries

std::vector<GpuRecordedCommand> gpu_recorded_commands() {
    GpuLock lock(gpu_mutex);
    std::vector<GpuRecordedCommand> all;
    if (gpu_executor != GpuExecutorKind::recording) return all;
    // Runs what is pending, so the answer includes each command appended before this call.
    gpu_kick(lock, true);
    gpu_rec_append_kept(all);
    return all;
}

void gpu_tap_start() {
    GpuLock lock(gpu_mutex);
    if (gpu_tap_on) return;
    // From what the device holds once everything appended so far has run.
    gpu_kick(lock, true);
    gpu_tap_on = true;
    gpu_tap_taken = 0;
    // Nothing is pending after the kick, so the caller-side copy is also what the executor holds
    // and can serve as the starting point.
    gpu_tap_states = gpu_device_states;
    gpu_tap_target = gpu_target;
    gpu_tap_current.clear();
    // The first frame needs its opening too; later ones get theirs when a present is taken.
    gpu_tap_open_frame();
}

// Copies the frame under the lock, so the caller can read it while new ones are taken. It is empty
// until a present has been taken with the tap on.
void gpu_tap_last_frame(std::vector<GpuRecordedCommand>& out) {
    GpuLock lock(gpu_mutex);
    out = gpu_tap_last;
}

bool gpu_tap_texture(const GpuTexture* t, GpuTappedTexture& out, const GpuRect* rect, std::vector<uint32_t>* texels) {
    GpuLock lock(gpu_mutex);
    // Asked of any texture, live or not: no refusal.
    if (t == nullptr || !gpu_live.contains(t)) return false;
    // What is still pending: its uploads into the shadows.
    gpu_kick(lock, gpu_executor == GpuExecutorKind::recording);
    // Held while the name and texels are copied. The stream lock is already held, so this keeps
    // the usual order of the two.
    std::lock_guard<std::mutex> registry(gpu_registry_mutex);
    out.width = t->width;
    out.height = t->height;
    out.render_target = gpu_is_render_target(t);
    out.name = t->name;
    // Without a place for texels only size, kind and name are wanted.
    if (texels == nullptr) return true;
    texels->clear();
    // Success with no texels means that the texture is known but has no kept pixels to give;
    // render targets end here as well.
    if (out.render_target || t->shadow.size() != size_t(t->width) * t->height) return true;
    const GpuRect r = rect != nullptr ? *rect : GpuRect{0, 0, int32_t(t->width), int32_t(t->height)};
    // The rectangle is clipped to the texture: one from -2 to 3 across and 0 to 2 down gives 3
    // words for each of 2 rows, packed without gaps.
    const int32_t left = std::max(r.left, 0), right = std::min(r.right, int32_t(t->width));
    const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, int32_t(t->height));
    // The test left < right keeps a rectangle wholly outside the texture from giving insert a
    // reversed range.
    for (int32_t y = top; y < bottom && left < right; ++y) {
        const uint32_t* row = t->shadow.data() + size_t(y) * t->width;
        texels->insert(texels->end(), row + left, row + right);
    }
    return true;
}

void gpu_recording_clear() {
    GpuLock lock(gpu_mutex);
    if (gpu_executor != GpuExecutorKind::recording) return;
    // Pending commands run first, so they are forgotten with the rest and do not turn up in the
    // next query. Their effect on the surfaces stays.
    gpu_kick(lock, true);
    gpu_rec_forget_kept();
}
