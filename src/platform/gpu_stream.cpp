// The gpu's command stream: the Direct3D-shaped calls, their checks, and the
// recording executor.
//
// Every call checks itself against the device as the callers see it (device
// created, scene open, current target, default-pool textures alive), then
// appends one command under the stream lock, copying its data. The gl
// executor's render thread takes whole batches; the recording executor runs
// them on the calling thread whenever a call needs its results.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/gpu_effect_internal.h"
#include "platform/gpu_internal.h"
#include "platform/window.h"

namespace {
enum class GpuExecutorKind : uint8_t { none, recording, gl };
}

static constexpr uint32_t GPU_MAX_TEXTURE_SIDE = 8192;
static constexpr uint32_t GPU_MAX_DRAW_VERTICES = 1u << 22;
static constexpr size_t GPU_PENDING_KICK = 1024;  // hand over long batches before a present
static constexpr size_t GPU_REC_KEPT_FRAMES = 3;

static std::mutex gpu_mutex;
static std::condition_variable gpu_work_cv;  // the render thread waits for commands
static std::condition_variable gpu_done_cv;  // callers wait for their command
static GpuBatch gpu_pending;
static GpuBatch gpu_rec_batch;  // recording: the batch being run
static uint64_t gpu_appended_seq = 0;
static uint64_t gpu_executed_seq = 0;
static GpuExecutorKind gpu_executor = GpuExecutorKind::none;
static bool gpu_stopping = false;

// The device as the callers see it.
static bool gpu_device_created = false;
static GpuPresentParams gpu_params{};
static bool gpu_in_scene = false;
static GpuTexture* gpu_target = nullptr;  // null: the back buffer
static uint32_t gpu_default_pool_textures = 0;
static bool gpu_lost = false;         // recording: the device is lost now
static bool gpu_needs_reset = false;  // lost since the last creation or reset

static std::mutex gpu_registry_mutex;
static GpuTexture* gpu_registry_head = nullptr;

// Recording executor.
static std::deque<std::vector<GpuRecordedCommand>> gpu_rec_frames;
static std::vector<GpuRecordedCommand> gpu_rec_current;
static std::vector<uint32_t> gpu_rec_back_buffer;
static uint32_t gpu_rec_bb_width = 0;
static uint32_t gpu_rec_bb_height = 0;
static GpuTexture* gpu_rec_target = nullptr;
static GpuViewport gpu_rec_viewport{};

using GpuLock = std::unique_lock<std::mutex>;

// ---------------------------------------------------------------- registry

static void gpu_registry_add(GpuTexture* t) {
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    t->registry_prev = nullptr;
    t->registry_next = gpu_registry_head;
    if (gpu_registry_head != nullptr) gpu_registry_head->registry_prev = t;
    gpu_registry_head = t;
}

void gpu_registry_free(GpuTexture* t) {
    {
        std::lock_guard<std::mutex> lock(gpu_registry_mutex);
        if (t->registry_prev != nullptr) t->registry_prev->registry_next = t->registry_next;
        else gpu_registry_head = t->registry_next;
        if (t->registry_next != nullptr) t->registry_next->registry_prev = t->registry_prev;
    }
    delete t;
}

void gpu_registry_for_each(void (*fn)(GpuTexture*)) {
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    for (GpuTexture* t = gpu_registry_head; t != nullptr; t = t->registry_next) fn(t);
}

static void gpu_registry_free_all() {
    std::lock_guard<std::mutex> lock(gpu_registry_mutex);
    while (gpu_registry_head != nullptr) {
        GpuTexture* next = gpu_registry_head->registry_next;
        delete gpu_registry_head;
        gpu_registry_head = next;
    }
}

// ---------------------------------------------------------------- recording executor

static std::vector<uint32_t>* gpu_rec_surface(GpuTexture* t, uint32_t& width, uint32_t& height) {
    if (t == nullptr) {
        width = gpu_rec_bb_width;
        height = gpu_rec_bb_height;
        return &gpu_rec_back_buffer;
    }
    width = t->width;
    height = t->height;
    return &t->shadow;
}

static GpuRecordedCommand gpu_rec_convert(const GpuCmd& cmd, const uint32_t* data) {
    GpuRecordedCommand r{};
    r.op = cmd.op;
    r.texture = cmd.texture;
    r.texture2 = cmd.texture2;
    r.a = cmd.a;
    r.b = cmd.b;
    r.c = cmd.c;
    r.d = cmd.d;
    r.e = cmd.e;
    r.rect = cmd.rect;
    r.rect2 = cmd.rect2;
    r.has_rect = cmd.has_rect;
    r.has_rect2 = cmd.has_rect2;
    r.viewport = cmd.viewport;
    r.params = cmd.params;
    if (cmd.op == GpuOp::draw_primitive || cmd.op == GpuOp::draw_indexed_primitive) {
        r.vertices.resize(cmd.data_words / 7);
        std::memcpy(r.vertices.data(), data + cmd.data_offset, size_t(cmd.data_words) * 4);
        r.indices.assign(data + cmd.index_offset, data + cmd.index_offset + cmd.index_count);
    } else if (cmd.data_words != 0) {
        r.data.assign(data + cmd.data_offset, data + cmd.data_offset + cmd.data_words);
    }
    return r;
}

// Runs one command against the pixel model: clears, uploads and copies change
// contents, draws are only kept.
static void gpu_rec_execute(const GpuCmd& cmd, uint32_t* data) {
    switch (cmd.op) {
    case GpuOp::create_device:
    case GpuOp::reset_device:
        gpu_rec_bb_width = cmd.params.back_buffer_width;
        gpu_rec_bb_height = cmd.params.back_buffer_height;
        gpu_rec_back_buffer.assign(size_t(gpu_rec_bb_width) * gpu_rec_bb_height, 0xFF000000u);
        gpu_rec_target = nullptr;
        gpu_rec_viewport = GpuViewport{0, 0, gpu_rec_bb_width, gpu_rec_bb_height, 0.0f, 1.0f};
        break;
    case GpuOp::create_texture: {
        GpuTexture* t = cmd.texture;
        const bool opaque = gpu_is_render_target(t) || t->format == GPU_FMT_X8R8G8B8;
        t->shadow.assign(size_t(t->width) * t->height, opaque ? 0xFF000000u : 0u);
        break;
    }
    case GpuOp::update_texture: {
        GpuTexture* t = cmd.texture;
        const bool opaque = gpu_is_render_target(t) || t->format == GPU_FMT_X8R8G8B8;
        const uint32_t w = uint32_t(cmd.rect.right - cmd.rect.left);
        const uint32_t* src = data + cmd.data_offset;
        for (int32_t y = cmd.rect.top; y < cmd.rect.bottom; ++y) {
            uint32_t* dst = t->shadow.data() + size_t(y) * t->width + cmd.rect.left;
            for (uint32_t x = 0; x < w; ++x) dst[x] = opaque ? (src[x] | 0xFF000000u) : src[x];
            src += w;
        }
        break;
    }
    case GpuOp::release_texture:
        if (gpu_rec_target == cmd.texture) gpu_rec_target = nullptr;
        break;
    case GpuOp::set_render_target: {
        gpu_rec_target = cmd.texture;
        uint32_t w, h;
        gpu_rec_surface(gpu_rec_target, w, h);
        gpu_rec_viewport = GpuViewport{0, 0, w, h, 0.0f, 1.0f};
        break;
    }
    case GpuOp::set_viewport:
        gpu_rec_viewport = cmd.viewport;
        break;
    case GpuOp::clear: {
        if ((cmd.a & GPU_CLEAR_TARGET) == 0) break;
        uint32_t w, h;
        std::vector<uint32_t>* s = gpu_rec_surface(gpu_rec_target, w, h);
        const GpuViewport& vp = gpu_rec_viewport;
        for (uint32_t y = vp.y; y < vp.y + vp.height && y < h; ++y)
            for (uint32_t x = vp.x; x < vp.x + vp.width && x < w; ++x) (*s)[size_t(y) * w + x] = cmd.b | 0xFF000000u;
        break;
    }
    case GpuOp::stretch_rect: {
        uint32_t sw, sh, dw, dh;
        const std::vector<uint32_t>* src = gpu_rec_surface(cmd.texture, sw, sh);
        std::vector<uint32_t>* dst = gpu_rec_surface(cmd.texture2, dw, dh);
        const GpuRect s = cmd.has_rect ? cmd.rect : GpuRect{0, 0, int32_t(sw), int32_t(sh)};
        const GpuRect d = cmd.has_rect2 ? cmd.rect2 : GpuRect{0, 0, int32_t(dw), int32_t(dh)};
        const int64_t srw = s.right - s.left, srh = s.bottom - s.top;
        const int64_t drw = d.right - d.left, drh = d.bottom - d.top;
        // Nearest texel: exact for copies at the same size.
        for (int64_t y = 0; y < drh; ++y) {
            const int64_t sy = s.top + y * srh / drh;
            for (int64_t x = 0; x < drw; ++x) {
                const int64_t sx = s.left + x * srw / drw;
                (*dst)[size_t(d.top + y) * dw + size_t(d.left + x)] = (*src)[size_t(sy) * sw + size_t(sx)];
            }
        }
        break;
    }
    case GpuOp::read_pixels: {
        uint32_t w, h;
        const std::vector<uint32_t>* s = gpu_rec_surface(cmd.texture, w, h);
        std::copy(s->begin(), s->begin() + ptrdiff_t(size_t(w) * h), cmd.out);
        if (cmd.result != nullptr) *cmd.result = GPU_OK;
        break;
    }
    default:
        break;
    }
    if (cmd.result != nullptr && cmd.op != GpuOp::read_pixels && cmd.op != GpuOp::present) *cmd.result = GPU_OK;
}

static void gpu_rec_run_pending() {
    std::swap(gpu_rec_batch, gpu_pending);
    for (const GpuCmd& cmd : gpu_rec_batch.cmds) {
        gpu_rec_execute(cmd, gpu_rec_batch.data.data());
        if (cmd.op == GpuOp::release_texture) {
            // Kept commands may name the texture; only the pointer value stays.
            gpu_registry_free(cmd.texture);
        }
        gpu_rec_current.push_back(gpu_rec_convert(cmd, gpu_rec_batch.data.data()));
        if (cmd.op == GpuOp::present) {
            gpu_rec_frames.push_back(std::move(gpu_rec_current));
            gpu_rec_current.clear();
            while (gpu_rec_frames.size() > GPU_REC_KEPT_FRAMES) gpu_rec_frames.pop_front();
        }
        gpu_executed_seq = cmd.seq;
    }
    gpu_rec_batch.cmds.clear();
    gpu_rec_batch.data.clear();
}

static void gpu_rec_reset() {
    gpu_rec_frames.clear();
    gpu_rec_current.clear();
    gpu_rec_back_buffer.clear();
    gpu_rec_bb_width = gpu_rec_bb_height = 0;
    gpu_rec_target = nullptr;
    gpu_rec_viewport = GpuViewport{};
}

// ---------------------------------------------------------------- the stream

static GpuCmd& gpu_append(GpuOp op) {
    gpu_pending.cmds.push_back(GpuCmd{});
    GpuCmd& cmd = gpu_pending.cmds.back();
    cmd.op = op;
    cmd.seq = ++gpu_appended_seq;
    return cmd;
}

static uint32_t gpu_append_data(const uint32_t* src, size_t words) {
    const size_t offset = gpu_pending.data.size();
    gpu_pending.data.resize(offset + words);
    if (words != 0) std::memcpy(gpu_pending.data.data() + offset, src, words * 4);
    return uint32_t(offset);
}

// Hands the pending commands to the executor; with wait, returns once the
// last appended command has been executed.
static void gpu_kick(GpuLock& lock, bool wait) {
    if (gpu_executor == GpuExecutorKind::recording) {
        gpu_rec_run_pending();
        return;
    }
    if (gpu_executor != GpuExecutorKind::gl) return;
    gpu_work_cv.notify_one();
    if (!wait) return;
    const uint64_t seq = gpu_appended_seq;
    gpu_done_cv.wait(lock, [seq] { return gpu_executed_seq >= seq || gpu_executor != GpuExecutorKind::gl; });
}

static void gpu_after_append(GpuLock& lock) {
    if (gpu_pending.cmds.size() >= GPU_PENDING_KICK) gpu_kick(lock, false);
}

bool gpu_stream_wait_batch(GpuBatch& batch) {
    GpuLock lock(gpu_mutex);
    gpu_work_cv.wait(lock, [] { return !gpu_pending.cmds.empty() || gpu_stopping; });
    batch.cmds.clear();
    batch.data.clear();
    if (gpu_pending.cmds.empty()) return false;
    std::swap(batch, gpu_pending);
    return true;
}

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
    if (gpu_executor == GpuExecutorKind::gl) return std::min(GPU_MAX_TEXTURE_SIDE, gpu_gl_max_texture_size());
    return GPU_MAX_TEXTURE_SIDE;
}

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
        gpu_executor = GpuExecutorKind::gl;
    }
    if (!gpu_gl_start(window)) {
        GpuLock lock(gpu_mutex);
        gpu_executor = GpuExecutorKind::none;
        return false;
    }
    return true;
}

void gpu_shutdown() {
    GpuExecutorKind kind;
    {
        GpuLock lock(gpu_mutex);
        kind = gpu_executor;
        gpu_stopping = true;
    }
    gpu_work_cv.notify_all();
    if (kind == GpuExecutorKind::gl) gpu_gl_stop();
    {
        GpuLock lock(gpu_mutex);
        gpu_executor = GpuExecutorKind::none;
        gpu_stopping = false;
        gpu_pending.cmds.clear();
        gpu_pending.data.clear();
        gpu_rec_batch.cmds.clear();
        gpu_rec_batch.data.clear();
        gpu_executed_seq = gpu_appended_seq;
        gpu_device_created = false;
        gpu_params = GpuPresentParams{};
        gpu_in_scene = false;
        gpu_target = nullptr;
        gpu_default_pool_textures = 0;
        gpu_lost = false;
        gpu_needs_reset = false;
        gpu_rec_reset();
    }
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

int32_t gpu_create_device(const GpuPresentParams& params) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(false) || gpu_device_created || !gpu_params_ok(params)) return GPU_ERR_INVALIDCALL;
    if (gpu_lost) return GPU_ERR_DEVICELOST;
    gpu_device_created = true;
    gpu_params = params;
    gpu_in_scene = false;
    gpu_target = nullptr;
    gpu_needs_reset = false;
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
    gpu_params = params;
    gpu_in_scene = false;
    gpu_target = nullptr;
    gpu_needs_reset = false;
    int32_t result = GPU_ERR_FAIL;
    GpuCmd& cmd = gpu_append(GpuOp::reset_device);
    cmd.params = params;
    cmd.result = &result;
    gpu_kick(lock, true);
    return result;
}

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
    if ((usage & ~GPU_USAGE_RENDERTARGET) != 0) return nullptr;
    if ((usage & GPU_USAGE_RENDERTARGET) != 0 && pool != GPU_POOL_DEFAULT) return nullptr;
    GpuTexture* t = new GpuTexture{};
    t->width = width;
    t->height = height;
    t->usage = usage;
    t->format = format;
    t->pool = pool;
    gpu_registry_add(t);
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
    if (gpu_target == t) gpu_target = nullptr;
    if (t->pool == GPU_POOL_DEFAULT && gpu_default_pool_textures != 0) --gpu_default_pool_textures;
    GpuCmd& cmd = gpu_append(GpuOp::release_texture);
    cmd.texture = t;
    gpu_after_append(lock);
}

uint32_t gpu_texture_width(const GpuTexture* t) { return t != nullptr ? t->width : 0; }
uint32_t gpu_texture_height(const GpuTexture* t) { return t != nullptr ? t->height : 0; }
uint32_t gpu_texture_format(const GpuTexture* t) { return t != nullptr ? t->format : GPU_FMT_UNKNOWN; }
bool gpu_texture_is_render_target(const GpuTexture* t) { return gpu_is_render_target(t); }

int32_t gpu_update_texture(GpuTexture* t, const GpuRect& rect, const uint32_t* pixels, uint32_t pitch_words) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(false) || t == nullptr || pixels == nullptr) return GPU_ERR_INVALIDCALL;
    if (rect.right < rect.left || rect.bottom < rect.top) return GPU_ERR_INVALIDCALL;
    if (int64_t(pitch_words) < int64_t(rect.right) - rect.left) return GPU_ERR_INVALIDCALL;
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = int32_t(std::min<int64_t>(rect.right, t->width));
    const int32_t bottom = int32_t(std::min<int64_t>(rect.bottom, t->height));
    if (left >= right || top >= bottom) return GPU_OK;
    GpuCmd& cmd = gpu_append(GpuOp::update_texture);
    cmd.texture = t;
    cmd.rect = GpuRect{left, top, right, bottom};
    cmd.has_rect = true;
    const size_t w = size_t(right - left);
    cmd.data_offset = uint32_t(gpu_pending.data.size());
    cmd.data_words = uint32_t(w * size_t(bottom - top));
    for (int32_t y = top; y < bottom; ++y) {
        const uint32_t* row = pixels + size_t(y - rect.top) * pitch_words + size_t(left - rect.left);
        gpu_append_data(row, w);
    }
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_read_pixels(GpuTexture* t, uint32_t* out, size_t out_words) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || out == nullptr) return GPU_ERR_INVALIDCALL;
    if (t != nullptr && !gpu_is_render_target(t)) return GPU_ERR_INVALIDCALL;
    uint32_t w, h;
    gpu_target_size(t, w, h);
    if (out_words < size_t(w) * h) return GPU_ERR_INVALIDCALL;
    if (gpu_lost || gpu_needs_reset) return GPU_ERR_DEVICELOST;
    int32_t result = GPU_ERR_FAIL;
    GpuCmd& cmd = gpu_append(GpuOp::read_pixels);
    cmd.texture = t;
    cmd.out = out;
    cmd.result = &result;
    gpu_kick(lock, true);
    return result;
}

// ---------------------------------------------------------------- drawing

int32_t gpu_set_render_target(GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    if (t != nullptr && !gpu_is_render_target(t)) return GPU_ERR_INVALIDCALL;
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

int32_t gpu_set_texture(uint32_t stage, GpuTexture* t) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || stage > 1) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::set_texture);
    cmd.a = stage;
    cmd.texture = t;
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_set_render_state(uint32_t state, uint32_t value) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::set_render_state);
    cmd.a = state;
    cmd.b = value;
    gpu_after_append(lock);
    return GPU_OK;
}

static int32_t gpu_set_stage_value(GpuOp op, uint32_t stage, uint32_t type, uint32_t value) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || stage > 1) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(op);
    cmd.a = stage;
    cmd.b = type;
    cmd.c = value;
    gpu_after_append(lock);
    return GPU_OK;
}

int32_t gpu_set_texture_stage_state(uint32_t stage, uint32_t type, uint32_t value) {
    return gpu_set_stage_value(GpuOp::set_texture_stage_state, stage, type, value);
}

int32_t gpu_set_sampler_state(uint32_t sampler, uint32_t type, uint32_t value) {
    return gpu_set_stage_value(GpuOp::set_sampler_state, sampler, type, value);
}

int32_t gpu_set_viewport(const GpuViewport& vp) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true)) return GPU_ERR_INVALIDCALL;
    uint32_t w, h;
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
    if (count == 0 || count > GPU_MAX_DRAW_VERTICES) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::draw_primitive);
    cmd.a = type;
    cmd.b = prim_count;
    cmd.c = uint32_t(count);
    cmd.data_words = uint32_t(count * 7);
    cmd.data_offset = gpu_append_data(static_cast<const uint32_t*>(vertices), cmd.data_words);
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
    if (index_count == 0 || index_count > GPU_MAX_DRAW_VERTICES) return GPU_ERR_INVALIDCALL;
    // Only the given vertices are copied, so an index past them has nothing to read.
    for (uint64_t i = 0; i < index_count; ++i)
        if (indices[i] >= vertex_count) return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::draw_indexed_primitive);
    cmd.a = type;
    cmd.b = prim_count;
    cmd.c = vertex_count;
    cmd.data_words = vertex_count * 7;
    cmd.data_offset = gpu_append_data(static_cast<const uint32_t*>(vertices), cmd.data_words);
    cmd.index_count = uint32_t(index_count);
    cmd.index_offset = gpu_append_data(indices, index_count);
    gpu_after_append(lock);
    return GPU_OK;
}

static bool gpu_rect_inside(const GpuRect& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && int64_t(r.right) <= w &&
           int64_t(r.bottom) <= h;
}

int32_t gpu_stretch_rect(GpuTexture* src, const GpuRect* src_rect, GpuTexture* dst, const GpuRect* dst_rect,
                         uint32_t filter) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || src == dst) return GPU_ERR_INVALIDCALL;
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
    if (gpu_lost) gpu_needs_reset = true;
    int32_t result = GPU_OK;
    GpuCmd& cmd = gpu_append(GpuOp::present);
    cmd.result = &result;
    gpu_kick(lock, true);
    if (gpu_needs_reset) result = GPU_ERR_DEVICELOST;
    return result;
}

int32_t gpu_stream_effect_draw(uint32_t technique, GpuTexture* source, float width, float height, uint32_t type,
                               uint32_t prim_count, uint32_t vertex_count, const GpuEffectVertex* vertices) {
    GpuLock lock(gpu_mutex);
    if (!gpu_usable(true) || vertices == nullptr || vertex_count == 0 || vertex_count > GPU_EFFECT_MAX_VERTICES)
        return GPU_ERR_INVALIDCALL;
    GpuCmd& cmd = gpu_append(GpuOp::effect_draw);
    cmd.texture = source;
    cmd.a = technique;
    cmd.b = type;
    cmd.c = vertex_count;
    std::memcpy(&cmd.d, &width, sizeof width);
    std::memcpy(&cmd.e, &height, sizeof height);
    (void)prim_count;
    static_assert(sizeof(GpuEffectVertex) == 6 * 4);
    cmd.data_words = vertex_count * 6;
    cmd.data_offset = gpu_append_data(reinterpret_cast<const uint32_t*>(vertices), cmd.data_words);
    gpu_after_append(lock);
    return GPU_OK;
}

// ---------------------------------------------------------------- recording queries

std::vector<GpuRecordedCommand> gpu_recorded_commands() {
    GpuLock lock(gpu_mutex);
    std::vector<GpuRecordedCommand> all;
    if (gpu_executor != GpuExecutorKind::recording) return all;
    gpu_rec_run_pending();
    for (const auto& frame : gpu_rec_frames) all.insert(all.end(), frame.begin(), frame.end());
    all.insert(all.end(), gpu_rec_current.begin(), gpu_rec_current.end());
    return all;
}

void gpu_recording_clear() {
    GpuLock lock(gpu_mutex);
    if (gpu_executor != GpuExecutorKind::recording) return;
    gpu_rec_run_pending();
    gpu_rec_frames.clear();
    gpu_rec_current.clear();
}
