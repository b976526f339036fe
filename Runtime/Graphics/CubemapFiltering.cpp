#include "Runtime/Graphics/CubemapFiltering.h"

#include <algorithm>
#include <cmath>

namespace
{
enum
{
    kEdgeLeft = 0,
    kEdgeRight = 1,
    kEdgeTop = 2,
    kEdgeBottom = 3
};

// Per face: u axis, v axis, normal.
const float sgFace2DMapping[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

// Per face and edge: the neighbouring face and its touching edge.
const int sg_CubeNgh[6][4][2] = {
    {{4, kEdgeRight}, {5, kEdgeLeft}, {2, kEdgeRight}, {3, kEdgeRight}},
    {{5, kEdgeRight}, {4, kEdgeLeft}, {2, kEdgeLeft}, {3, kEdgeLeft}},
    {{1, kEdgeTop}, {0, kEdgeTop}, {5, kEdgeTop}, {4, kEdgeTop}},
    {{1, kEdgeBottom}, {0, kEdgeBottom}, {4, kEdgeBottom}, {5, kEdgeBottom}},
    {{1, kEdgeRight}, {0, kEdgeLeft}, {2, kEdgeBottom}, {3, kEdgeTop}},
    {{0, kEdgeRight}, {1, kEdgeLeft}, {2, kEdgeTop}, {3, kEdgeBottom}},
};

const int sg_CubeEdgeList[12][2] = {{0, kEdgeLeft}, {0, kEdgeRight},  {0, kEdgeTop}, {0, kEdgeBottom}, {1, kEdgeLeft}, {1, kEdgeRight},
                                    {1, kEdgeTop},  {1, kEdgeBottom}, {4, kEdgeTop}, {4, kEdgeBottom}, {5, kEdgeTop},  {5, kEdgeBottom}};

// Per face: the cube corner at its upper-left, upper-right, lower-left and
// lower-right texel.
const int sg_CubeCornerList[6][4] = {{7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0}};

struct EdgeWalk
{
    int x, y;         // first texel
    int stepX, stepY; // along the edge
    int inX, inY;     // inward
};

EdgeWalk FaceWalk(int edge, int size)
{
    switch (edge)
    {
    case kEdgeLeft:
        return {0, 0, 0, 1, 1, 0};
    case kEdgeRight:
        return {size - 1, 0, 0, 1, -1, 0};
    case kEdgeTop:
        return {0, 0, 1, 0, 0, 1};
    default:
        return {0, size - 1, 1, 0, 0, -1};
    }
}

EdgeWalk ReversedWalk(int edge, int size)
{
    switch (edge)
    {
    case kEdgeLeft:
        return {0, size - 1, 0, -1, 1, 0};
    case kEdgeRight:
        return {size - 1, size - 1, 0, -1, -1, 0};
    case kEdgeTop:
        return {size - 1, 0, -1, 0, 0, 1};
    default:
        return {size - 1, size - 1, -1, 0, 0, -1};
    }
}
} // namespace

void TexelCoordToVect(int face, float u, float v, int size, float direction[3], int fixupType)
{
    float U = 2.0f * (u + 0.5f) / static_cast<float>(size) - 1.0f;
    float V = 2.0f * (v + 0.5f) / static_cast<float>(size) - 1.0f;
    if (fixupType == kCubeFixupWarp && size > 1)
    {
        const float n = static_cast<float>(size);
        const float a = n * n / ((n - 1.0f) * (n - 1.0f) * (n - 1.0f));
        U = a * U * U * U + U;
        V = a * V * V * V + V;
    }
    const float(&m)[3][3] = sgFace2DMapping[face];
    float length = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        direction[i] = U * m[0][i] + V * m[1][i] + m[2][i];
        length += direction[i] * direction[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i)
        direction[i] /= length;
}

void VectToTexelCoord(const float direction[3], int size, int& face, int& u, int& v)
{
    const float ax = std::fabs(direction[0]), ay = std::fabs(direction[1]), az = std::fabs(direction[2]);
    float largest = 0.0f;
    if (ax >= ay && ax >= az)
    {
        face = direction[0] < 0.0f ? 1 : 0;
        largest = ax;
    }
    else if (ay >= az)
    {
        face = direction[1] < 0.0f ? 3 : 2;
        largest = ay;
    }
    else
    {
        face = direction[2] < 0.0f ? 5 : 4;
        largest = az;
    }
    const float(&m)[3][3] = sgFace2DMapping[face];
    float du = 0.0f, dv = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        du += direction[i] / largest * m[0][i];
        dv += direction[i] / largest * m[1][i];
    }
    u = static_cast<int>(std::floor((du + 1.0f) * static_cast<float>(size - 1) * 0.5f));
    v = static_cast<int>(std::floor((dv + 1.0f) * static_cast<float>(size - 1) * 0.5f));
}

float TexelCoordSolidAngle(int, float u, float v, int size)
{
    const double U = 2.0 * (u + 0.5) / size - 1.0, V = 2.0 * (v + 0.5) / size - 1.0, d = 1.0 / size;
    auto A = [](double x, double y) { return std::atan2(x * y, std::sqrt(x * x + y * y + 1.0)); };
    return static_cast<float>(A(U - d, V - d) - A(U - d, V + d) - A(U + d, V - d) + A(U + d, V + d));
}

void FixupCubeEdges(CImageSurface cube[6], int fixupType, int fixupWidth)
{
    if (fixupType == kCubeFixupNone || fixupWidth == 0)
        return;
    const int size = cube[0].width;
    const int channels = cube[0].channels;
    for (int face = 1; face < 6; ++face)
        if (cube[face].width != size || cube[face].height != size || cube[face].channels != channels)
            return;
    if (size < 1 || (fixupType == kCubeFixupWarp && size != 1))
        return;
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int face = 0; face < 6; ++face)
                sum += cube[face].data[c];
            for (int face = 0; face < 6; ++face)
                cube[face].data[c] = sum / 6.0f;
        }
        return;
    }

    // Corners: the three texels that meet get their average.
    const int cornerX[4] = {0, size - 1, 0, size - 1};
    const int cornerY[4] = {0, 0, size - 1, size - 1};
    for (int corner = 0; corner < 8; ++corner)
    {
        float* texels[3] = {};
        int found = 0;
        for (int face = 0; face < 6 && found < 3; ++face)
            for (int k = 0; k < 4; ++k)
                if (sg_CubeCornerList[face][k] == corner)
                    texels[found++] = cube[face].GetSurfaceTexelPtr(cornerX[k], cornerY[k]);
        if (found != 3)
            continue;
        for (int c = 0; c < channels; ++c)
        {
            const float mean = (texels[0][c] + texels[1][c] + texels[2][c]) * (1.0f / 3.0f);
            for (float* texel : texels)
                texel[c] = mean;
        }
    }

    const int distance = std::min(fixupWidth, size / 2);
    for (const auto& entry : sg_CubeEdgeList)
    {
        const int face = entry[0], edge = entry[1];
        const int nface = sg_CubeNgh[face][edge][0], nedge = sg_CubeNgh[face][edge][1];
        const EdgeWalk a = FaceWalk(edge, size);
        const EdgeWalk b = (nedge == edge || nedge + edge == 3) ? ReversedWalk(nedge, size) : FaceWalk(nedge, size);
        for (int i = 1; i < size - 1; ++i)
        {
            const int ax = a.x + a.stepX * i, ay = a.y + a.stepY * i;
            const int bx = b.x + b.stepX * i, by = b.y + b.stepY * i;
            float* ta = cube[face].GetSurfaceTexelPtr(ax, ay);
            float* tb = cube[nface].GetSurfaceTexelPtr(bx, by);
            for (int c = 0; c < channels; ++c)
            {
                const float mean = (ta[c] + tb[c]) * 0.5f;
                const float ea = ta[c] - mean, eb = tb[c] - mean;
                ta[c] = tb[c] = mean;
                for (int k = 1; k < distance; ++k)
                {
                    const double f = static_cast<double>(distance - k) / distance;
                    const double w = (3.0 - 2.0 * f) * f * f;
                    cube[face].GetSurfaceTexelPtr(ax + a.inX * k, ay + a.inY * k)[c] -= static_cast<float>(w * ea);
                    cube[nface].GetSurfaceTexelPtr(bx + b.inX * k, by + b.inY * k)[c] -= static_cast<float>(w * eb);
                }
            }
        }
    }
}
