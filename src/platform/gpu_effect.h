// The screen-filter effect: a D3DX-effect-shaped stand-in on the gpu stream.
//
// The game's filter file holds a compiled Direct3D effect, which cannot run
// here. Its interface is kept: two techniques, "BLUR" (a small blur) and "SAL"
// (a saturation and contrast boost), a texture parameter "SrcMap" and the float
// parameters "WIDTH" and "HEIGHT" (the source size in texels); the shaders are
// our own. The effect exists whenever its file could be read, whatever it holds.
//
// Parameters, techniques and passes live on the caller's side; a draw inside a
// pass appends one command that carries them, so the recording executor shows
// each filter pass as one effect_draw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu.h"

struct GpuEffect;

// Handles; 0 is "no such name".
enum : uint32_t {
    GPU_EFFECT_TECHNIQUE_BLUR = 1,
    GPU_EFFECT_TECHNIQUE_SAL = 2,
    GPU_EFFECT_PARAM_SRCMAP = 1,
    GPU_EFFECT_PARAM_WIDTH = 2,
    GPU_EFFECT_PARAM_HEIGHT = 3,
};

// The vertex of an effect draw: clip-space position (x right, y up) and one
// texture coordinate pair; the sixth float is padding (0).
struct GpuEffectVertex {
    float x, y, z;
    float u, v;
    float pad;
};
static_assert(sizeof(GpuEffectVertex) == 24);

// An effect from the file's bytes (not interpreted). Null without an executor.
GpuEffect* gpu_create_effect(const void* data, size_t size);
void gpu_release_effect(GpuEffect* effect);

uint32_t gpu_effect_technique(const GpuEffect* effect, const char* name);
uint32_t gpu_effect_parameter(const GpuEffect* effect, const char* name);
int32_t gpu_effect_set_technique(GpuEffect* effect, uint32_t technique);
uint32_t gpu_effect_current_technique(const GpuEffect* effect);
int32_t gpu_effect_set_texture(GpuEffect* effect, uint32_t parameter, GpuTexture* texture);
int32_t gpu_effect_set_float(GpuEffect* effect, uint32_t parameter, float value);
float gpu_effect_get_float(const GpuEffect* effect, uint32_t parameter);

// passes (may be null) receives 1: every technique has one pass.
int32_t gpu_effect_begin(GpuEffect* effect, uint32_t* passes, uint32_t flags);
int32_t gpu_effect_begin_pass(GpuEffect* effect, uint32_t pass);
int32_t gpu_effect_end_pass(GpuEffect* effect);
int32_t gpu_effect_end(GpuEffect* effect);
// Draws with the pass under way into the current render target: the technique
// reads "SrcMap". vertices are GpuEffectVertex (stride 24).
int32_t gpu_effect_draw_primitive_up(GpuEffect* effect, uint32_t type, uint32_t prim_count, const void* vertices,
                                     uint32_t stride);

// Device loss and reset, as D3DX effects are told of them: while lost the
// effect refuses to begin.
int32_t gpu_effect_on_lost_device(GpuEffect* effect);
int32_t gpu_effect_on_reset_device(GpuEffect* effect);
bool gpu_effect_is_lost(const GpuEffect* effect);
