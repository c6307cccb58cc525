// The recording executor: runs nothing on a graphics device. It keeps the
// commands of the last frames for tests and a pixel model of every surface
// (clears, uploads and copies change contents; draws are only kept), so that
// read-back answers what a device without drawing would hold.
//
// Runs on the calling thread, inside the stream's lock.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/gpu_internal.h"

// Replays a batch on the processor: each command first changes the pixel model, then a copy of it
// joins the frame under way, which a present closes. The pixels of a texture live in its shadow
// and those of the back buffer in a vector here, and one lookup hides the difference from clears,
// copies and read-back. Target and viewport are tracked again on this side, because commands may
// run later than the calls that made them. None of this state has a lock of its own, so callers
// hold the stream lock.
static constexpr size_t GPU_REC_KEPT_FRAMES = 3;

// Presented frames, oldest first. Commands since the last present wait in gpu_rec_current, so a
// fourth present drops the first frame.
static std::deque<std::vector<GpuRecordedCommand>> gpu_rec_frames;
static std::vector<GpuRecordedCommand> gpu_rec_current;
// Rows lie one after another without padding: pixel (x, y) is word y * width + x, as in a
// texture's shadow.
static std::vector<uint32_t> gpu_rec_back_buffer;
static uint32_t gpu_rec_bb_width = 0;
static uint32_t gpu_rec_bb_height = 0;
static GpuTexture* gpu_rec_target = nullptr;
static GpuViewport gpu_rec_viewport{};

// Hands out the live storage, not a copy, so writing through the pointer changes the model. Null
// stands for the back buffer, as it does in the commands.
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

// The copy must stand alone: the batch's arenas are emptied once it has run, so the words an
// offset points at are copied out here.
GpuRecordedCommand gpu_rec_convert(const GpuCmd& cmd, const GpuBatch& batch) {
    const uint32_t* data = batch.data.data();
    const uint32_t* draw_data = batch.draw_data.data();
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
    // Draws keep their words in draw_data and other commands in data; an offset read against the
    // wrong arena would give unrelated words.
    if (cmd.op == GpuOp::draw_primitive || cmd.op == GpuOp::draw_indexed_primitive) {
        // A vertex is 7 words, so a draw with 28 data words gives 4 vertices.
        r.vertices.resize(cmd.data_words / 7);
        std::memcpy(r.vertices.data(), draw_data + cmd.data_offset, size_t(cmd.data_words) * 4);
        r.indices.assign(draw_data + cmd.index_offset, draw_data + cmd.index_offset + cmd.index_count);
    } else if (cmd.data_words != 0) {
        r.data.assign(data + cmd.data_offset, data + cmd.data_offset + cmd.data_words);
    }
    return r;
}

// Surfaces that hold no alpha of their own must read back as opaque, so uploads and fresh contents
// force the top byte to 0xFF.
static bool gpu_rec_opaque(const GpuTexture* t) { return gpu_is_render_target(t) || t->format == GPU_FMT_X8R8G8B8; }

// n copies of a colour from p on: the first one written, then doubled by copies,
// as a clear of a large target runs every frame.
static void gpu_rec_fill(uint32_t* p, size_t n, uint32_t colour) {
    if (n == 0) return;
    p[0] = colour;
    // For n = 5 the copies are 1, 2 and 1 words long. As k never exceeds done, source and
    // destination do not overlap, which memcpy requires.
    for (size_t done = 1; done < n;) {
        const size_t k = std::min(done, n - done);
        std::memcpy(p + done, p, k * sizeof(uint32_t));
        done += k;
    }
}

// Relies on gpu_update_texture having clipped the rectangle to the texture; no bounds are checked
// here.
void gpu_rec_shadow_upload(const GpuCmd& cmd, const uint32_t* data) {
    GpuTexture* t = cmd.texture;
    const bool opaque = gpu_rec_opaque(t);
    // The tap also calls this for textures that had no create_texture run here. Their first upload
    // allocates the whole shadow, and texels outside the rectangle start as opaque black or as
    // zero.
    if (t->shadow.size() != size_t(t->width) * t->height)
        t->shadow.assign(size_t(t->width) * t->height, opaque ? 0xFF000000u : 0u);
    const uint32_t w = uint32_t(cmd.rect.right - cmd.rect.left);
    const uint32_t* src = data + cmd.data_offset;
    for (int32_t y = cmd.rect.top; y < cmd.rect.bottom; ++y) {
        uint32_t* dst = t->shadow.data() + size_t(y) * t->width + cmd.rect.left;
        for (uint32_t x = 0; x < w; ++x) dst[x] = opaque ? (src[x] | 0xFF000000u) : src[x];
        // The source rows are packed to the rectangle's width, so it advances by w and not by the
        // texture's width.
        src += w;
    }
}

static void gpu_rec_execute(const GpuCmd& cmd, const uint32_t* data) {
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
        t->shadow.assign(size_t(t->width) * t->height, gpu_rec_opaque(t) ? 0xFF000000u : 0u);
        break;
    }
    case GpuOp::update_texture:
        gpu_rec_shadow_upload(cmd, data);
        break;
    case GpuOp::release_texture:
        // gpu_rec_run frees the object right after this, so the target must not keep pointing at
        // it; the back buffer takes its place.
        if (gpu_rec_target == cmd.texture) gpu_rec_target = nullptr;
        break;
    case GpuOp::set_render_target: {
        gpu_rec_target = cmd.texture;
        uint32_t w, h;
        gpu_rec_surface(gpu_rec_target, w, h);
        // A new target starts with a viewport over all of it; a smaller one left from the last
        // target would cut off later clears.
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
        // A viewport at x = 600, 100 wide, on a 640 wide surface ends at 640 and fills 40 pixels.
        // The test vp.x < x1 below keeps the unsigned difference from wrapping.
        const uint32_t x1 = std::min(vp.x + vp.width, w);
        for (uint32_t y = vp.y; y < vp.y + vp.height && y < h && vp.x < x1; ++y)
            gpu_rec_fill(s->data() + size_t(y) * w + vp.x, x1 - vp.x, cmd.b | 0xFF000000u);
        break;
    }
    case GpuOp::stretch_rect: {
        uint32_t sw, sh, dw, dh;
        const std::vector<uint32_t>* src = gpu_rec_surface(cmd.texture, sw, sh);
        std::vector<uint32_t>* dst = gpu_rec_surface(cmd.texture2, dw, dh);
        const GpuRect s = cmd.has_rect ? cmd.rect : GpuRect{0, 0, int32_t(sw), int32_t(sh)};
        const GpuRect d = cmd.has_rect2 ? cmd.rect2 : GpuRect{0, 0, int32_t(dw), int32_t(dh)};
        // The spans are 64-bit so that the products below cannot overflow.
        const int64_t srw = s.right - s.left, srh = s.bottom - s.top;
        const int64_t drw = d.right - d.left, drh = d.bottom - d.top;
        // Nearest texel: exact for copies at the same size, which copy whole rows.
        for (int64_t y = 0; y < drh; ++y) {
            // Shrinking 4 rows to 2 reads rows 0 and 2; stretching 2 rows to 4 reads 0, 0, 1, 1.
            const int64_t sy = s.top + y * srh / drh;
            const uint32_t* from = src->data() + size_t(sy) * sw;
            uint32_t* to = dst->data() + size_t(d.top + y) * dw + size_t(d.left);
            if (srw == drw) {
                // The stream refuses a copy from a surface to itself, so the two rows lie in
                // different buffers.
                std::memcpy(to, from + s.left, size_t(drw) * sizeof(uint32_t));
                continue;
            }
            for (int64_t x = 0; x < drw; ++x) to[x] = from[s.left + x * srw / drw];
        }
        break;
    }
    case GpuOp::read_pixels: {
        uint32_t w, h;
        const std::vector<uint32_t>* s = gpu_rec_surface(cmd.texture, w, h);
        std::copy(s->begin(), s->begin() + ptrdiff_t(size_t(w) * h), cmd.out);
        break;
    }
    default:
        break;
    }
    // The stream decides what a present answers (a lost device).
    if (cmd.result != nullptr && cmd.op != GpuOp::present) *cmd.result = GPU_OK;
}

// Returns the number of the last command run. Numbers start at 1, so 0 means that the batch was
// empty.
uint64_t gpu_rec_run(GpuBatch& batch) {
    uint64_t last = 0;
    for (const GpuCmd& cmd : batch.cmds) {
        gpu_rec_execute(cmd, batch.data.data());
        gpu_rec_current.push_back(gpu_rec_convert(cmd, batch));
        // Kept commands may name the texture; only the pointer value stays.
        if (cmd.op == GpuOp::release_texture) gpu_registry_free(cmd.texture);
        // The present was added just above, so it is the last command of the frame it closes.
        if (cmd.op == GpuOp::present) {
            gpu_rec_frames.push_back(std::move(gpu_rec_current));
            gpu_rec_current.clear();
            while (gpu_rec_frames.size() > GPU_REC_KEPT_FRAMES) gpu_rec_frames.pop_front();
        }
        last = cmd.seq;
    }
    batch.cmds.clear();
    batch.data.clear();
    batch.draw_data.clear();
    return last;
}

void gpu_rec_append_kept(std::vector<GpuRecordedCommand>& out) {
    for (const auto& frame : gpu_rec_frames) out.insert(out.end(), frame.begin(), frame.end());
    out.insert(out.end(), gpu_rec_current.begin(), gpu_rec_current.end());
}

// Drops only the history: surfaces, target and viewport stay as the commands left them.
void gpu_rec_forget_kept() {
    gpu_rec_frames.clear();
    gpu_rec_current.clear();
}

void gpu_rec_reset() {
    gpu_rec_forget_kept();
    gpu_rec_back_buffer.clear();
    gpu_rec_bb_width = gpu_rec_bb_height = 0;
    gpu_rec_target = nullptr;
    gpu_rec_viewport = GpuViewport{};
}
