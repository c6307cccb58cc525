// Between the screen-filter effect, the gpu stream and the gl executor.
#pragma once

#include <cstdint>

#include "platform/gpu_effect.h"

constexpr uint32_t GPU_EFFECT_MAX_VERTICES = 64;

// Appends one effect_draw: a = technique, b = primitive type, c = vertex count,
// d and e = the bits of WIDTH and HEIGHT, texture = "SrcMap", data = the
// vertices as 6 words each. Triangle lists, strips and fans of at most
// GPU_EFFECT_MAX_VERTICES vertices; anything else is refused.
int32_t gpu_stream_effect_draw(uint32_t technique, GpuTexture* source, float width, float height, uint32_t type,
                               uint32_t prim_count, const GpuEffectVertex* vertices);

// Whether call may name texture (null or live), said on stderr and counted when
// not, as every call of the stream that names one.
bool gpu_stream_texture_known(const char* call, const GpuTexture* texture);

struct GpuCmd;
// Render thread: runs an effect_draw into the bound target.
void gpu_gl_effect_draw(const GpuCmd& cmd, const uint32_t* data);
// Render thread: deletes the effect's GL objects (context shutdown).
void gpu_gl_effect_free();
