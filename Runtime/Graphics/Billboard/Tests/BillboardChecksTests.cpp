// The checksums by which changed billboards are found, and the checks that
// keep malformed billboard data out of a batch.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardChecks.h"
#include "Testing/LogCapture.h"

namespace
{
// Recomputes the two billboard checksums with zlib's crc32 over the same fields laid end to end,
// then runs the batching check over a table of spoiled billboards. The three tests start from
// MakeQuadBillboard, a quad of four vertices and six indices with one rotation flag per image, so
// a test changes just the field it is about. A fresh LogCapture for each table row ties a refusal
// to its own error text.
Billboard MakeQuadBillboard(int images)
{
    Billboard b;
    b.width = 4.0f;
    b.bottom = 1.0f;
    b.height = 2.0f;
    for (int i = 0; i < images; ++i)
    {
        b.imageTexCoords.push_back(Vector4f(i * 0.125f, 0.0f, 0.125f, 0.5f));
        b.rotated.push_back(static_cast<UInt8>(i % 2));
    }
    b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    b.indices = {0, 1, 2, 0, 2, 3};
    return b;
}

// Takes the bytes as they lie in memory, so the expected checksum follows the layout of T; count
// is in elements, not bytes.
template <class T> void AppendBytes(std::vector<unsigned char>& out, const T* data, size_t count)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + count * sizeof(T));
}

uint32_t ZlibCRC(const std::vector<unsigned char>& bytes)
{
    // One pass from 0 over the joined bytes equals a CRC carried from field to field, so it does
    // not matter how the tested code splits its input.
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}
} // namespace

TEST(BillboardChecks, ChecksumsCoverTheirFieldsInOrder)
{
    const Billboard b = MakeQuadBillboard(3);
    std::vector<unsigned char> image;
    AppendBytes(image, &b.width, 1);
    // Height goes in before bottom; a CRC depends on byte order, so swapping these two lines
    // changes the expected value.
    AppendBytes(image, &b.height, 1);
    AppendBytes(image, &b.bottom, 1);
    AppendBytes(image, b.imageTexCoords.data(), b.imageTexCoords.size());
    AppendBytes(image, b.rotated.data(), b.rotated.size());
    EXPECT_EQ(billboard::ComputeImageCRC(b), ZlibCRC(image));

    std::vector<unsigned char> geometry;
    AppendBytes(geometry, b.vertices.data(), b.vertices.size());
    AppendBytes(geometry, b.indices.data(), b.indices.size());
    EXPECT_EQ(billboard::ComputeGeometryCRC(b), ZlibCRC(geometry));
}

TEST(BillboardChecks, AChangeMovesOnlyItsOwnChecksum)
{
    const Billboard base = MakeQuadBillboard(2);
    Billboard wider = base;
    wider.width = 5.0f;
    EXPECT_NE(billboard::ComputeImageCRC(wider), billboard::ComputeImageCRC(base));
    EXPECT_EQ(billboard::ComputeGeometryCRC(wider), billboard::ComputeGeometryCRC(base));
    // Height and bottom swapped are told apart.
    Billboard swapped = base;
    std::swap(swapped.height, swapped.bottom);
    EXPECT_NE(billboard::ComputeImageCRC(swapped), billboard::ComputeImageCRC(base));

    Billboard reshaped = base;
    reshaped.vertices[2] = Vector2f(0.5f, 1.0f);
    EXPECT_EQ(billboard::ComputeImageCRC(reshaped), billboard::ComputeImageCRC(base));
    EXPECT_NE(billboard::ComputeGeometryCRC(reshaped), billboard::ComputeGeometryCRC(base));
}

TEST(BillboardChecks, MalformedDataIsRefusedWithOneErrorNamingTheAsset)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Billboard&);
        const char* error; // null: refused silently; "" accepted
    };
    // Rows spoil a base of 3 images, 4 vertices and 6 indices. A seventh index leaves a partial
    // triangle, and index 4 is one past the last valid index, 3.
    const Case cases[] = {
        {"well formed", [](Billboard&) {}, ""},
        {"32 images", [](Billboard& b) { b = MakeQuadBillboard(32); }, ""},
        {"no images", [](Billboard& b) { b = MakeQuadBillboard(0); }, nullptr},
        {"33 images", [](Billboard& b) { b = MakeQuadBillboard(33); }, "Tree 'Fir' have too many billboard images (max 32)."},
        {"fewer flags", [](Billboard& b) { b.rotated.pop_back(); }, "Billboard 'Fir' has 3 images but 2 rotation flags"},
        {"more flags", [](Billboard& b) { b.rotated.push_back(0); }, "Billboard 'Fir' has 3 images but 4 rotation flags"},
        {"partial triangle", [](Billboard& b) { b.indices.push_back(1); }, "Billboard 'Fir' has 7 outline indices"},
        {"index past the outline", [](Billboard& b) { b.indices[4] = 4; }, "Billboard 'Fir' has an outline index 4 past its 4 vertices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Billboard b = MakeQuadBillboard(3);
        c.spoil(b);
        // Opened after the spoiling, so it holds just what CanBatchBillboard logs for this row.
        LogCapture log;
        const bool accepted = billboard::CanBatchBillboard(b, "Fir");
        const std::vector<std::string> errors = log.Errors();
        // The null test comes first because the silent row has no text to read.
        if (c.error != nullptr && c.error[0] == '\0')
        {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(errors.empty());
            continue;
        }
        EXPECT_FALSE(accepted);
        if (c.error == nullptr)
            EXPECT_TRUE(errors.empty());
        else
        {
            // Stops the test before errors[0] is read from an empty list; later rows then do not
            // run.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        }
    }
}
