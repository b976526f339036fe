// Placing a laid-out text block in its rectangle.
#include <gtest/gtest.h>

#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/UIVertex.h"

using TextRenderingPrivate::GetTextOffset;

namespace
{
TEST(TextOffset, AnchorsPlaceTheBlockInTheRectangle)
{
    // A 101 x 50 rectangle with 21 pixels of free height below the text.
    const Vector2f extents(101.0f, 50.0f);
    struct Case
    {
        int anchor;
        Vector2f pivot;
        bool pixelCorrect;
        Vector2f expected;
    } cases[] = {
        {0, Vector2f(0, 1), true, Vector2f(0, 0)},
        {1, Vector2f(0, 1), true, Vector2f(51, 0)}, // 50.5 rounds up
        {1, Vector2f(0, 1), false, Vector2f(50.5f, 0)},
        {2, Vector2f(0, 1), true, Vector2f(101, 0)},
        {3, Vector2f(0, 1), true, Vector2f(0, 11)}, // 10.5 rounds up
        {4, Vector2f(0, 1), false, Vector2f(50.5f, 10.5f)},
        {5, Vector2f(0, 1), true, Vector2f(101, 11)},
        {6, Vector2f(0, 1), true, Vector2f(0, 21)},
        {7, Vector2f(0, 1), true, Vector2f(51, 21)},
        {8, Vector2f(0, 1), true, Vector2f(101, 21)},
        // The pivot moves the block: centred pivot, y measured from the top.
        {0, Vector2f(0.5f, 0.5f), true, Vector2f(-50.5f, -25)},
        {8, Vector2f(1, 0), true, Vector2f(0, -29)},
        // Anchors past the table stay at the upper left.
        {9, Vector2f(0, 1), true, Vector2f(0, 0)},
        {-1, Vector2f(0, 1), true, Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " pivot " << c.pivot.x << "," << c.pivot.y);
        const Vector2f offset = GetTextOffset(extents, 21.0f, c.anchor, c.pivot, c.pixelCorrect);
        EXPECT_FLOAT_EQ(c.expected.x, offset.x);
        EXPECT_FLOAT_EQ(c.expected.y, offset.y);
    }
}
} // namespace

namespace
{
// Vertices the generator adds by growing its output read as a flat, white,
// camera-facing vertex.
TEST(UIVertexRecord, NewVertexIsWhiteAndFacesTheCamera)
{
    const UI::UIVertex vertex;
    EXPECT_EQ(Vector3f(0, 0, 0), vertex.position);
    EXPECT_EQ(Vector3f(0, 0, -1), vertex.normal);
    EXPECT_EQ(0xFFFFFFFFu, vertex.color.AsUInt32());
    EXPECT_EQ(Vector2f(0, 0), vertex.uv0);
    EXPECT_EQ(Vector2f(0, 0), vertex.uv1);
    EXPECT_EQ(Vector4f(1, 0, 0, -1), vertex.tangent);
}
} // namespace
