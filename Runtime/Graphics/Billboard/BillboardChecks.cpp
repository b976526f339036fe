/*
 * Feeds a billboard's fields through one running CRC per group, so that a change to the images and
 * a change to the outline show up separately, and turns down data whose arrays do not agree with
 * each other.
 */
#include "Runtime/Graphics/Billboard/BillboardChecks.h"

#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/Utilities/LogAssert.h"

namespace billboard
{
uint32_t ComputeImageCRC(const Billboard& data)
{
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, &data.width, sizeof(float));
    crc = CRCFeed(crc, &data.height, sizeof(float));
    crc = CRCFeed(crc, &data.bottom, sizeof(float));
    // Only the raw bytes go in, without element counts, and in a fixed order: sums can be compared
    // with each other only while that order stays the same.
    crc = CRCFeed(crc, data.imageTexCoords.data(), data.imageTexCoords.size() * sizeof(Vector4f));
    crc = CRCFeed(crc, data.rotated.data(), data.rotated.size());
    return CRCDone(crc);
}

uint32_t ComputeGeometryCRC(const Billboard& data)
{
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, data.vertices.data(), data.vertices.size() * sizeof(Vector2f));
    crc = CRCFeed(crc, data.indices.data(), data.indices.size() * sizeof(UInt16));
    return CRCDone(crc);
}

bool CanBatchBillboard(const Billboard& data, const char* assetName)
{
    const size_t images = data.imageTexCoords.size();
    if (images == 0)
        return false;
    if (images > static_cast<size_t>(kMaxBillboardImages))
    {
        ErrorStringMsg("Tree '%s' have too many billboard images (max %d).", assetName, kMaxBillboardImages);
        return false;
    }
    if (data.rotated.size() != images)
    {
        ErrorStringMsg("Billboard '%s' has %d images but %d rotation flags; it is not drawn.", assetName, static_cast<int>(images),
                       static_cast<int>(data.rotated.size()));
        return false;
    }
    if (data.indices.size() % 3 != 0)
    {
        ErrorStringMsg("Billboard '%s' has %d outline indices, not a whole number of triangles; it is not drawn.", assetName,
                       static_cast<int>(data.indices.size()));
        return false;
    }
    const size_t vertices = data.vertices.size();
    // Valid indices run from 0 to vertices - 1, so with 4 vertices an index of 4 is refused. An
    // outline without indices passes both outline checks; one with indices but no vertices fails
    // at its first index.
    for (UInt16 index : data.indices)
    {
        if (index >= vertices)
        {
            ErrorStringMsg("Billboard '%s' has an outline index %d past its %d vertices; it is not drawn.", assetName,
                           static_cast<int>(index), static_cast<int>(vertices));
            return false;
        }
    }
    return true;
}
} // namespace billboard
