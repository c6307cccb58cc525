// The screen-filter effect's caller side: names, parameters, passes and the
// device-loss notifications. Draws go into the gpu stream as effect_draw.
#include "platform/gpu_effect.h"

#include <cstring>

#include "platform/gpu_effect_internal.h"

// Keeps the filter's state on the caller's side and checks the order of calls before any draw
// reaches the gpu stream. A caller looks up handles by name, sets a technique and parameters, then
// nests begin, begin_pass, draws, end_pass and end. The setters only store values; the draw call
// hands the stored values to the stream. Loss closes whatever is open and blocks begin until
// reset.
struct GpuEffect {
    uint32_t technique;  // 0 none
    GpuTexture* source;  // "SrcMap"
    float width;         // "WIDTH"
    float height;        // "HEIGHT"
    bool begun;
    // True only while begun is true: end and device loss clear both together.
    bool in_pass;
    bool lost;
};

GpuEffect* gpu_create_effect(const void*, size_t) {
    if (!gpu_running()) return nullptr;
    // The braces zero every field, so technique starts at 0 and begin refuses until one has been
    // set.
    return new GpuEffect{};
}

// The stream is given the fields and not this pointer, so queued draws do not need the effect to
// stay alive.
void gpu_release_effect(GpuEffect* effect) { delete effect; }

uint32_t gpu_effect_technique(const GpuEffect* effect, const char* name) {
    if (effect == nullptr || name == nullptr) return 0;
    if (std::strcmp(name, "BLUR") == 0) return GPU_EFFECT_TECHNIQUE_BLUR;
    if (std::strcmp(name, "SAL") == 0) return GPU_EFFECT_TECHNIQUE_SAL;
    return 0;
}

uint32_t gpu_effect_parameter(const GpuEffect* effect, const char* name) {
    if (effect == nullptr || name == nullptr) return 0;
    // Parameter and technique handles overlap: 1 is both SrcMap and BLUR.
    if (std::strcmp(name, "SrcMap") == 0) return GPU_EFFECT_PARAM_SRCMAP;
    if (std::strcmp(name, "WIDTH") == 0) return GPU_EFFECT_PARAM_WIDTH;
    if (std::strcmp(name, "HEIGHT") == 0) return GPU_EFFECT_PARAM_HEIGHT;
    return 0;
}

int32_t gpu_effect_set_technique(GpuEffect* effect, uint32_t technique) {
    // The range test relies on the technique handles being consecutive. It refuses 0, so a chosen
    // technique can be changed but not cleared.
    if (effect == nullptr || technique < GPU_EFFECT_TECHNIQUE_BLUR || technique > GPU_EFFECT_TECHNIQUE_SAL)
        return GPU_ERR_INVALIDCALL;
    effect->technique = technique;
    return GPU_OK;
}

uint32_t gpu_effect_current_technique(const GpuEffect* effect) { return effect != nullptr ? effect->technique : 0; }

int32_t gpu_effect_set_texture(GpuEffect* effect, uint32_t parameter, GpuTexture* texture) {
    if (effect == nullptr || parameter != GPU_EFFECT_PARAM_SRCMAP) return GPU_ERR_INVALIDCALL;
    if (!gpu_stream_texture_known("gpu_effect_set_texture", texture)) return GPU_ERR_INVALIDCALL;
    effect->source = texture;
    return GPU_OK;
}

int32_t gpu_effect_set_float(GpuEffect* effect, uint32_t parameter, float value) {
    if (effect == nullptr) return GPU_ERR_INVALIDCALL;
    // Any value is stored. If either size is not above zero, the gl draw uses the texture's own
    // width and height for both.
    if (parameter == GPU_EFFECT_PARAM_WIDTH) effect->width = value;
    else if (parameter == GPU_EFFECT_PARAM_HEIGHT) effect->height = value;
    else return GPU_ERR_INVALIDCALL;
    return GPU_OK;
}

float gpu_effect_get_float(const GpuEffect* effect, uint32_t parameter) {
    if (effect == nullptr) return 0.0f;
    if (parameter == GPU_EFFECT_PARAM_WIDTH) return effect->width;
    if (parameter == GPU_EFFECT_PARAM_HEIGHT) return effect->height;
    return 0.0f;
}

int32_t gpu_effect_begin(GpuEffect* effect, uint32_t* passes, uint32_t) {
    if (effect == nullptr || effect->begun || effect->lost || effect->technique == 0) return GPU_ERR_INVALIDCALL;
    effect->begun = true;
    if (passes != nullptr) *passes = 1;
    return GPU_OK;
}

int32_t gpu_effect_begin_pass(GpuEffect* effect, uint32_t pass) {
    if (effect == nullptr || !effect->begun || effect->in_pass || pass != 0) return GPU_ERR_INVALIDCALL;
    effect->in_pass = true;
    return GPU_OK;
}

int32_t gpu_effect_end_pass(GpuEffect* effect) {
    if (effect == nullptr || !effect->in_pass) return GPU_ERR_INVALIDCALL;
    effect->in_pass = false;
    return GPU_OK;
}

int32_t gpu_effect_end(GpuEffect* effect) {
    if (effect == nullptr || !effect->begun) return GPU_ERR_INVALIDCALL;
    effect->begun = false;
    // Ending with a pass still open closes that pass too.
    effect->in_pass = false;
    return GPU_OK;
}

int32_t gpu_effect_draw_primitive_up(GpuEffect* effect, uint32_t type, uint32_t prim_count, const void* vertices,
                                     uint32_t stride) {
    // in_pass alone is enough here: it implies begun, not lost and a nonzero technique. The stride
    // must be 24 because the data is read as GpuEffectVertex.
    if (effect == nullptr || !effect->in_pass || stride != sizeof(GpuEffectVertex)) return GPU_ERR_INVALIDCALL;
    return gpu_stream_effect_draw(effect->technique, effect->source, effect->width, effect->height, type, prim_count,
                                  static_cast<const GpuEffectVertex*>(vertices));
}

int32_t gpu_effect_on_lost_device(GpuEffect* effect) {
    if (effect == nullptr) return GPU_ERR_INVALIDCALL;
    effect->lost = true;
    effect->begun = false;
    effect->in_pass = false;
    return GPU_OK;
}

int32_t gpu_effect_on_reset_device(GpuEffect* effect) {
    if (effect == nullptr) return GPU_ERR_INVALIDCALL;
    // Technique, texture and sizes survive the loss, but an interrupted begin does not resume; the
    // caller must begin again.
    effect->lost = false;
    return GPU_OK;
}

bool gpu_effect_is_lost(const GpuEffect* effect) { return effect != nullptr && effect->lost; }
