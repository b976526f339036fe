#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"

#include <cmath>
#include <cstring>

namespace
{
void SwapWord(unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

void SwapHalf(unsigned char* p)
{
    const unsigned char first = p[0];
    p[0] = p[1];
    p[1] = first;
}

void SwapWords(unsigned char*& p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, p += 4)
        SwapWord(p);
}

void SwapHalves(unsigned char*& p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, p += 2)
        SwapHalf(p);
}

int32_t ReadWord(const unsigned char* data, int index)
{
    int32_t v;
    std::memcpy(&v, data + 4 * index, 4);
    return v;
}

bool AllFinite(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

bool IsValidNeighbourWord(uint16_t word, int polygonCount)
{
    if (word == 0)
        return true;
    if ((word & kNavMeshExternalEdge) != 0)
        return (word & ~kNavMeshExternalEdge) <= kNavMeshSidePosXNegZ;
    return word <= polygonCount;
}

// Finite bounds with the maximum not below the minimum, and a factor that
// quantizes the extent into 16 bits.
bool AreBoundsQuantizable(const dtTileHeader& header)
{
    const float factor = header.quantizationFactor;
    if (!std::isfinite(factor) || factor < 0.0f)
        return false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = header.boundsMin[axis];
        const float hi = header.boundsMax[axis];
        if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
            return false;
        if ((static_cast<double>(hi) - lo) * factor > 65535.0)
            return false;
    }
    return true;
}
} // namespace

int64_t NavMeshTileDataSize(const dtTileHeader& header)
{
    const int32_t counts[] = {header.vertexCount,       header.polygonCount,        header.detailMeshCount,
                              header.detailVertexCount, header.detailTriangleCount, header.bvNodeCount};
    for (int32_t count : counts)
    {
        if (count < 0)
            return -1;
    }
    return static_cast<int64_t>(sizeof(dtTileHeader)) + 12 * static_cast<int64_t>(header.vertexCount) +
           32 * static_cast<int64_t>(header.polygonCount) + 12 * static_cast<int64_t>(header.detailMeshCount) +
           12 * static_cast<int64_t>(header.detailVertexCount) + 8 * static_cast<int64_t>(header.detailTriangleCount) +
           16 * static_cast<int64_t>(header.bvNodeCount);
}

bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < static_cast<int>(sizeof(dtTileHeader)))
        return false;
    const int32_t magic = ReadWord(data, 0);
    const int32_t version = ReadWord(data, 1);
    const bool native = magic == kNavMeshTileMagic && version == kNavMeshTileVersion;
    const bool other = magic == kNavMeshTileMagicSwapped && version == kNavMeshTileVersionSwapped;
    if (!native && !other)
        return false;
    unsigned char* p = data;
    SwapWords(p, sizeof(dtTileHeader) / 4);
    return true;
}

bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < static_cast<int>(sizeof(dtTileHeader)))
        return false;
    dtTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshTileMagic || header.version != kNavMeshTileVersion)
        return false;
    // The size first: counts that describe more than the blob holds must
    // never lead the swap past its end.
    if (NavMeshTileDataSize(header) != dataSize)
        return false;

    unsigned char* p = data + sizeof(dtTileHeader);
    SwapWords(p, 3 * static_cast<int64_t>(header.vertexCount));
    for (int32_t i = 0; i < header.polygonCount; ++i)
    {
        SwapHalves(p, 2 * kNavMeshMaxPolygonVertices);
        SwapWords(p, 1);
        // Vertex count, area and the two unused bytes are single bytes.
        p += 4;
    }
    for (int32_t i = 0; i < header.detailMeshCount; ++i)
    {
        SwapWords(p, 2);
        SwapHalves(p, 2);
    }
    SwapWords(p, 3 * static_cast<int64_t>(header.detailVertexCount));
    SwapHalves(p, kDetailTriangleWords * static_cast<int64_t>(header.detailTriangleCount));
    for (int32_t i = 0; i < header.bvNodeCount; ++i)
    {
        SwapHalves(p, 6);
        SwapWords(p, 1);
    }
    return true;
}

NavStatus CheckNavMeshTileHeader(const unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < static_cast<int>(sizeof(dtTileHeader)) || reinterpret_cast<uintptr_t>(data) % 4 != 0)
        return kNavFailure | kNavInvalidParam;
    const dtTileHeader* header = reinterpret_cast<const dtTileHeader*>(data);
    if (header->magic != kNavMeshTileMagic)
        return kNavFailure | kNavWrongMagic;
    if (header->version != kNavMeshTileVersion)
        return kNavFailure | kNavWrongVersion;
    if (NavMeshTileDataSize(*header) < 0)
        return kNavFailure | kNavInvalidParam;
    return kNavSuccess;
}

NavStatus CheckNavMeshTileData(unsigned char* data, int dataSize, NavMeshTileSections& sections)
{
    const NavStatus headerStatus = CheckNavMeshTileHeader(data, dataSize);
    if (NavStatusFailed(headerStatus))
        return headerStatus;
    dtTileHeader* header = reinterpret_cast<dtTileHeader*>(data);
    if (NavMeshTileDataSize(*header) != dataSize)
        return kNavFailure;

    const NavStatus invalid = kNavFailure | kNavInvalidParam;
    const int polygonCount = header->polygonCount;
    const int vertexCount = header->vertexCount;
    if (header->detailMeshCount != polygonCount || static_cast<uint64_t>(polygonCount) > kMaxPolyRefIndex)
        return invalid;
    if (header->cellX < -kNavMeshMaxTileCell || header->cellX > kNavMeshMaxTileCell || header->cellY < -kNavMeshMaxTileCell ||
        header->cellY > kNavMeshMaxTileCell)
        return invalid;
    if (!AreBoundsQuantizable(*header))
        return invalid;

    unsigned char* p = data + sizeof(dtTileHeader);
    NavMeshTileSections s;
    s.header = header;
    s.vertices = reinterpret_cast<float*>(p);
    p += 12 * static_cast<size_t>(vertexCount);
    s.polygons = reinterpret_cast<dtPoly*>(p);
    p += 32 * static_cast<size_t>(polygonCount);
    s.detailMeshes = reinterpret_cast<dtDetailMesh*>(p);
    p += 12 * static_cast<size_t>(header->detailMeshCount);
    s.detailVertices = reinterpret_cast<float*>(p);
    p += 12 * static_cast<size_t>(header->detailVertexCount);
    s.detailTriangles = reinterpret_cast<uint16_t*>(p);
    p += 8 * static_cast<size_t>(header->detailTriangleCount);
    s.bvNodes = header->bvNodeCount > 0 ? reinterpret_cast<dtTileBVNode*>(p) : nullptr;

    if (!AllFinite(s.vertices, 3 * static_cast<int64_t>(vertexCount)) ||
        !AllFinite(s.detailVertices, 3 * static_cast<int64_t>(header->detailVertexCount)))
        return invalid;

    for (int i = 0; i < polygonCount; ++i)
    {
        const dtPoly& poly = s.polygons[i];
        if (poly.vertexCount < 3 || poly.vertexCount > kNavMeshMaxPolygonVertices || poly.area >= 32)
            return invalid;
        // Only the used entries: nothing reads the others, and writers may
        // leave anything there.
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            if (poly.vertices[k] >= vertexCount || !IsValidNeighbourWord(poly.neighbours[k], polygonCount))
                return invalid;
        }
        const dtDetailMesh& detail = s.detailMeshes[i];
        if (static_cast<uint64_t>(detail.firstVertex) + detail.vertexCount > static_cast<uint64_t>(header->detailVertexCount) ||
            static_cast<uint64_t>(detail.firstTriangle) + detail.triangleCount > static_cast<uint64_t>(header->detailTriangleCount))
            return invalid;
        const int indexLimit = poly.vertexCount + detail.vertexCount;
        for (int t = 0; t < detail.triangleCount; ++t)
        {
            const uint16_t* triangle = s.detailTriangles + kDetailTriangleWords * (static_cast<size_t>(detail.firstTriangle) + t);
            if (triangle[0] >= indexLimit || triangle[1] >= indexLimit || triangle[2] >= indexLimit)
                return invalid;
        }
    }

    for (int i = 0; i < header->bvNodeCount; ++i)
    {
        const int32_t index = s.bvNodes[i].index;
        if (index >= 0 ? index >= polygonCount : i - static_cast<int64_t>(index) > header->bvNodeCount)
            return invalid;
    }
    sections = s;
    return kNavSuccess;
}
