/*
 * Triangulates a set of contours with GLU's tessellator and returns a flat list of corners, three
 * per triangle, without indices. Input points are copied into a context that GLU hands back to the
 * callbacks, which append corner pointers, add points at crossings and record errors. Once the
 * polygon is ended, the pointers are resolved into positions.
 */
#include "Runtime/Graphics/Sprites/Tessellate2D.h"

#include <GL/glu.h>

#include <array>
#include <deque>

namespace
{
struct TessContext2D
{
    std::deque<std::array<GLdouble, 3>> storage; // addresses stay put as it grows
    std::vector<const GLdouble*> corners;
    bool failed = false;
};

// z is 0 because the input is flat. GLU holds on to the returned pointer, so the context must
// outlive the polygon.
GLdouble* NewTessVertex2D(TessContext2D& ctx, double x, double y)
{
    ctx.storage.push_back({x, y, 0.0});
    return ctx.storage.back().data();
}

void TessBegin2D(GLenum, void*) {}
// An edge-flag callback makes the tessellator give independent triangles.
void TessEdgeFlag2D(GLboolean, void*) {}
void TessEnd2D(void*) {}
void TessVertex2D(void* data, void* user)
{
    static_cast<TessContext2D*>(user)->corners.push_back(static_cast<const GLdouble*>(data));
}
// GLU calls this where edges cross or points merge. The blend weights are ignored, as a corner
// carries nothing but its position.
void TessCombine2D(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user)
{
    *out = NewTessVertex2D(*static_cast<TessContext2D*>(user), coords[0], coords[1]);
}
void TessError2D(GLenum, void* user)
{
    static_cast<TessContext2D*>(user)->failed = true;
}

typedef void(GLAPIENTRY* TessCallback2D)();
} // namespace

// On failure corners is left empty; input without points gives no corners either.
bool Tessellate2D(const TessellationContours2D& contours, TessellationWinding2D winding, std::vector<Vector2f>& corners)
{
    corners.clear();
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    TessContext2D ctx;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, winding == kTessellateOdd2D ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    // Fixes the projection plane, so GLU doesn't have to estimate a normal from the points.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback2D>(&TessBegin2D));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback2D>(&TessEdgeFlag2D));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback2D>(&TessVertex2D));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TessCallback2D>(&TessEnd2D));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback2D>(&TessCombine2D));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback2D>(&TessError2D));

    gluTessBeginPolygon(tess, &ctx);
    for (int c = 0; c < contours.GetContourCount(); ++c)
    {
        const int count = contours.GetPointCount(c);
        if (count <= 0)
            continue;
        gluTessBeginContour(tess);
        for (int i = 0; i < count; ++i)
        {
            const Vector2f p = contours.GetPoint(c, i);
            GLdouble* v = NewTessVertex2D(ctx, p.x, p.y);
            // The first v is the position, the second the data passed back to TessVertex2D.
            gluTessVertex(tess, v, v);
        }
        gluTessEndContour(tess);
    }
    // Errors can still arise in this call, so the flag is read after it, and after the tessellator
    // is deleted, so neither outcome leaks it.
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (ctx.failed)
        return false;
    // Drops an incomplete last triangle: 8 corners would give 6.
    const size_t count = ctx.corners.size() - ctx.corners.size() % 3;
    corners.reserve(count);
    for (size_t i = 0; i < count; ++i)
        corners.push_back(Vector2f(float(ctx.corners[i][0]), float(ctx.corners[i][1])));
    return true;
}
