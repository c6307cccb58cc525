// Puts the gpu layer and every rendering module back to their start-up state.
#pragma once

#include "core/settings.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/sysfont.h"
#include "render/texture.h"

inline void render_reset_all()
{
    gpu_shutdown();
    gx_reset();
    gx_device_reset();
    gx_compose_reset();
    gx_stereo_reset();
    cfg_reset();
    tex_reset();
    fade_reset();
    sysfont_reset();
    files_reset();
}
