#include "Runtime/TextRendering/TextGenerator.h"

#include <cmath>

namespace TextRenderingPrivate
{
namespace
{
float PixelCorrectRound(float value, bool pixelCorrect)
{
    return pixelCorrect ? std::floor(value + 0.5f) : value;
}
} // namespace

Vector2f GetTextOffset(const Vector2f& extents, float freeHeight, int anchor, const Vector2f& pivot, bool pixelCorrect)
{
    float x = 0.0f;
    if (anchor == 1 || anchor == 4 || anchor == 7)
        x = PixelCorrectRound(extents.x * 0.5f, pixelCorrect);
    else if (anchor == 2 || anchor == 5 || anchor == 8)
        x = PixelCorrectRound(extents.x, pixelCorrect);
    x -= extents.x * pivot.x;

    float y = 0.0f;
    if (anchor == 6 || anchor == 7 || anchor == 8)
        y = PixelCorrectRound(freeHeight, pixelCorrect);
    else if (anchor == 3 || anchor == 4 || anchor == 5)
        y = PixelCorrectRound(freeHeight * 0.5f, pixelCorrect);
    y -= (1.0f - pivot.y) * extents.y;
    return Vector2f(x, y);
}
} // namespace TextRenderingPrivate
