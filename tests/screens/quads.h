// Quads of a recorded draw turned back into what a drawer asked for: where the
// quad lies (its bounding box, the half-pixel shift undone), which texel
// rectangle of a sheet of the given size it shows (the 0.4-texel inset undone),
// its alpha and whether it is mirrored.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/gpu.h"

struct Quad {
    float x, y, w, h;
    float tx, ty, tw, th;
    uint8_t alpha;
    uint32_t colour;  // of the first corner, ARGB
    bool mirrored;
    float z;
};

inline std::ostream& operator<<(std::ostream& os, const Quad& q)
{
    return os << "(" << q.x << "," << q.y << " " << q.w << "x" << q.h << " from " << q.tx << "," << q.ty << " "
              << q.tw << "x" << q.th << " alpha " << int(q.alpha) << ")";
}

// To a tenth: the decoding goes through single-precision texture coordinates.
inline float quad_tenth(float v)
{
    return std::round(v * 10.0f) / 10.0f;
}

inline std::vector<Quad> quads_of(const GpuRecordedCommand& draw, float sheet_w, float sheet_h)
{
    std::vector<Quad> out;
    for (size_t q = 0; q + 3 < draw.vertices.size(); q += 4) {
        const GpuVertex* v = &draw.vertices[q];
        float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
        float u0 = v[0].u, u1 = v[0].u, t0 = v[0].v, t1 = v[0].v;
        for (int k = 1; k < 4; k++) {
            x0 = std::min(x0, v[k].x);
            x1 = std::max(x1, v[k].x);
            y0 = std::min(y0, v[k].y);
            y1 = std::max(y1, v[k].y);
            u0 = std::min(u0, v[k].u);
            u1 = std::max(u1, v[k].u);
            t0 = std::min(t0, v[k].v);
            t1 = std::max(t1, v[k].v);
        }
        Quad d;
        d.x = quad_tenth(x0 + 0.5f);
        d.y = quad_tenth(y0 + 0.5f);
        d.w = quad_tenth(x1 - x0);
        d.h = quad_tenth(y1 - y0);
        d.tx = quad_tenth(u0 * sheet_w - 0.4f);
        d.ty = quad_tenth(t0 * sheet_h - 0.4f);
        d.tw = quad_tenth((u1 - u0) * sheet_w + 0.8f);
        d.th = quad_tenth((t1 - t0) * sheet_h + 0.8f);
        d.colour = v[0].colour;
        d.alpha = uint8_t(v[0].colour >> 24);
        d.mirrored = v[0].u > v[1].u;
        d.z = v[0].z;
        out.push_back(d);
    }
    return out;
}
