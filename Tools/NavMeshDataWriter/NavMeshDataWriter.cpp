/*
 * Turns fixture descriptions into navigation tile blobs and whole NavMeshData objects, byte by
 * byte, through one small append-only buffer that owns the byte order. Writing a tile first
 * derives everything its header must count (world positions, edge owners, detail fans, bounds,
 * bounding-box tree) and only then emits header and arrays in one pass. The object writer embeds
 * those blobs between its other fields, and the type tree builder describes the same fields in the
 * same order. The two must be changed together, since a field added to one alone shifts everything
 * a tree-driven reader finds after it.
 */
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Stored as a number in the tile's byte order, so the file holds the letters as D N A V in a
// big-endian tile and as V A N D in a little-endian one.
const uint32_t kTileMagic = 0x444E4156u;
const uint32_t kTileVersion = 16;
// Top bit of a neighbour word: the low bits are then a border side code instead of a polygon
// number. Polygon numbers therefore have to stay below this bit.
const uint16_t kBorderEdge = 0x8000;

// Append-only output buffer. Every multi-byte value goes through Put, so the byte order is decided
// in one place, and padding is counted from the start of this buffer.
class FixtureBytes
{
public:
    explicit FixtureBytes(bool bigEndian) : m_BigEndian(bigEndian) {}

    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void U16(uint16_t v) { Put(v, 2); }
    void U32(uint32_t v) { Put(v, 4); }
    void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
    void I64(int64_t v) { Put(static_cast<uint64_t>(v), 8); }
    // The bit pattern is copied into an integer so that a float is byte-ordered like any other
    // four-byte value.
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put(bits, 4);
    }
    // Byte by byte: GCC's overflow warning misreads a range insert (or a
    // resize) after a few push_backs at -O3.
    void Bytes(const std::vector<uint8_t>& bytes)
    {
        for (uint8_t byte : bytes)
            m_Bytes.push_back(byte);
    }
    // Zero-pads to the next multiple of four and adds nothing when already there: a size of 5
    // grows to 8, a size of 8 stays.
    void Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    // Mutable on purpose: the writers move the bytes out of it when they are done.
    std::vector<uint8_t>& Get() { return m_Bytes; }

private:
    void Put(uint64_t v, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            // Picks which byte goes out next. For the two-byte value 0x1234, big-endian shifts by
            // 8 and then 0 and gives 12 34; little-endian shifts by 0 and then 8 and gives 34 12.
            const int shift = m_BigEndian ? 8 * (size - 1 - i) : 8 * i;
            m_Bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    }

    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

struct FixturePoint
{
    double x, y, z;
};

// The tile's y counts along world z. With tileSize 4 and cellSize 0.5, i = 3 in tile x = 1 lies at
// world x = 4 + 1.5 = 5.5. The height plane is evaluated in world coordinates, so neighbouring
// tiles with equal base and slopes meet without a step at their common border.
FixturePoint VertexPosition(const NavMeshFixtureTile& tile, const NavMeshFixtureParams& params, const NavMeshFixtureVertex& v)
{
    const double x = static_cast<double>(tile.x) * params.tileSize + static_cast<double>(v.i) * params.cellSize;
    const double z = static_cast<double>(tile.y) * params.tileSize + static_cast<double>(v.j) * params.cellSize;
    return {x, tile.baseHeight + static_cast<double>(tile.slopeX) * x + static_cast<double>(tile.slopeZ) * z, z};
}

// The same plane for points off the cell grid, which keeps the detail vertices level with the
// polygon they refine.
FixturePoint HeightAt(const NavMeshFixtureTile& tile, double x, double z)
{
    return {x, tile.baseHeight + static_cast<double>(tile.slopeX) * x + static_cast<double>(tile.slopeZ) * z, z};
}

// The border side of an edge whose two ends lie on one border of the tile,
// or -1.
int BorderSideOf(const NavMeshFixtureTile& tile, const NavMeshFixtureVertex& a, const NavMeshFixtureVertex& b)
{
    // Both ends have to lie on the same border. An edge cutting a corner, from (n, 2) to (5, n),
    // touches two borders but runs along neither and gives -1.
    const int n = tile.cellsPerSide;
    if (a.i == n && b.i == n)
        return 0;
    if (a.j == n && b.j == n)
        return 2;
    if (a.i == 0 && b.i == 0)
        return 4;
    if (a.j == 0 && b.j == 0)
        return 6;
    return -1;
}

// A polygon's box in whole quantization steps from the tile's minimum corner, low ends rounded
// down and high ends rounded up.
struct PolygonBox
{
    uint16_t lo[3];
    uint16_t hi[3];
};

// Nodes in depth-first order: a leaf per polygon; an internal node holds
// minus its subtree's node count. Split at the middle along the longest
// axis of the boxes' centres (stable order).
void BuildBVTree(std::vector<int>& items, size_t first, size_t last, const std::vector<PolygonBox>& boxes,
                 std::vector<std::pair<PolygonBox, int32_t>>& nodes)
{
    // The range from first up to, but not including, last must hold at least one item, because the
    // box starts from the first one and is then widened over the rest.
    PolygonBox box = boxes[items[first]];
    for (size_t k = first + 1; k < last; ++k)
    {
        for (int a = 0; a < 3; ++a)
        {
            box.lo[a] = std::min(box.lo[a], boxes[items[k]].lo[a]);
            box.hi[a] = std::max(box.hi[a], boxes[items[k]].hi[a]);
        }
    }
    if (last - first == 1)
    {
        // A leaf stores the polygon's index, zero or more, so the sign alone tells it from an
        // internal node.
        nodes.push_back({box, items[first]});
        return;
    }
    // The node is reserved before its children to keep the depth-first order, and its count is
    // filled in afterwards. It is remembered by index because the recursive calls grow the vector
    // and may move its elements.
    const size_t at = nodes.size();
    nodes.push_back({box, 0});
    int axis = 0;
    for (int a = 1; a < 3; ++a)
    {
        // The axis comes from the extent of the joined box. The strict comparison lets a tie keep
        // the lower axis, so the output is repeatable.
        if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis])
            axis = a;
    }
    // Low plus high is twice the centre, which orders the same without a division. The sums are
    // computed as int, so two large 16-bit values do not wrap.
    std::stable_sort(items.begin() + first, items.begin() + last,
                     [&](int p, int q) { return boxes[p].lo[axis] + boxes[p].hi[axis] < boxes[q].lo[axis] + boxes[q].hi[axis]; });
    // With two or more items both halves are non-empty, so the recursion ends; three items split
    // into one and two.
    const size_t middle = first + (last - first) / 2;
    BuildBVTree(items, first, middle, boxes, nodes);
    BuildBVTree(items, middle, last, boxes, nodes);
    // Counts the node itself and everything below it. Two polygons give a root holding -3 followed
    // by two leaves, so a reader that misses the root's box can skip three entries.
    nodes[at].second = -static_cast<int32_t>(nodes.size() - at);
}

// Helpers of the type tree.
size_t AddNode(TypeTree& tree, size_t parent, const char* type, const char* name, int32_t byteSize, uint32_t flags = 0)
{
    // Children have to be added in the order their values are written. A byteSize of -1 marks a
    // type whose size depends on its contents.
    const size_t node = tree.AddChild(parent);
    const TypeTreeIterator it(&tree, node);
    tree.AssignTypeString(it, type);
    tree.AssignNameString(it, name);
    TypeTreeEntry& entry = tree.GetNodeMutable(node);
    entry.m_ByteSize = byteSize;
    entry.m_MetaFlag = flags;
    return node;
}

// Every ancestor of a node that aligns (or holds one that does) is marked.
void MarkChildAligns(TypeTree& tree)
{
    // Works from the flags already set, so it has to run after the last node and flag are in
    // place.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if ((tree.GetNodes()[i].m_MetaFlag & (kMetaAlignAfter | kMetaChildAligns)) == 0)
            continue;
        for (TypeTreeIterator father = TypeTreeIterator(&tree, i).Father(); !father.IsNull(); father = father.Father())
            tree.GetNodeMutable(father).m_MetaFlag |= kMetaChildAligns;
    }
}

// An "Array" node with its "size"; returns the array node.
size_t AddArray(TypeTree& tree, size_t parent, uint32_t flags = 0)
{
    const size_t array = AddNode(tree, parent, "Array", "Array", -1, flags);
    tree.GetNodeMutable(array).m_IsArray = 1;
    AddNode(tree, array, "int", "size", 4, flags);
    return array;
}

void AddVector3(TypeTree& tree, size_t parent, const char* name)
{
    const size_t node = AddNode(tree, parent, "Vector3f", name, 12, kTransferUsingFlowMappingStyle);
    for (const char* axis : {"x", "y", "z"})
        AddNode(tree, node, "float", axis, 4, kTransferUsingFlowMappingStyle);
}

// A "vector" of an element type; returns the element node.
size_t AddVector(TypeTree& tree, size_t parent, const char* name, const char* elementType, int32_t elementSize)
{
    // The vector wraps an array whose children are the count and then one element description.
    // Returning the element lets the caller hang a struct's fields below it.
    const size_t vector = AddNode(tree, parent, "vector", name, -1);
    const size_t array = AddArray(tree, vector);
    return AddNode(tree, array, elementType, "data", elementSize);
}
} // namespace

NavMeshFixtureTile MakeGridTile(int x, int y, int cellsPerSide, int quadsPerSide)
{
    NavMeshFixtureTile tile;
    tile.x = x;
    tile.y = y;
    tile.cellsPerSide = cellsPerSide;
    // cellsPerSide should be a multiple of quadsPerSide. 8 cells in 2 quads give corners at 0, 4
    // and 8, whereas 3 quads would give 0, 2, 4 and 6, and the outer edges would miss the border
    // at 8.
    const int step = cellsPerSide / quadsPerSide;
    const int row = quadsPerSide + 1;
    for (int a = 0; a <= quadsPerSide; ++a)
    {
        for (int b = 0; b <= quadsPerSide; ++b)
            tile.vertices.push_back({a * step, b * step});
    }
    for (int a = 0; a < quadsPerSide; ++a)
    {
        for (int b = 0; b < quadsPerSide; ++b)
        {
            // Vertices were pushed with b running fastest, so corner (a, b) has index a * row + b.
            // In a 2 by 2 grid row is 3, and quad (1, 0) gets the vertices 3, 4, 7, 6.
            const int corner = a * row + b;
            // (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j): clockwise seen
            // from above with x right and z up.
            NavMeshFixturePolygon quad;
            quad.vertices = {corner, corner + 1, corner + row + 1, corner + row};
            tile.polygons.push_back(quad);
        }
    }
    return tile;
}

std::vector<uint8_t> WriteNavMeshTile(const NavMeshFixtureTile& tile, const NavMeshFixtureParams& params, bool bigEndian)
{
    // Raw bytes bypass everything below, so neither the parameters nor the requested byte order
    // affect them.
    if (tile.rawBytes.has_value())
        return *tile.rawBytes;

    std::vector<FixturePoint> vertices;
    for (const NavMeshFixtureVertex& v : tile.vertices)
        vertices.push_back(VertexPosition(tile, params, v));

    // Neighbours: the polygon on the other side of each edge.
    std::map<std::pair<int, int>, int> edgeOwners;
    for (size_t p = 0; p < tile.polygons.size(); ++p)
    {
        const std::vector<int>& vs = tile.polygons[p].vertices;
        // Edges are keyed by direction. As all polygons wind the same way, a shared edge appears
        // once each way and the two entries do not collide; if two polygons list the same
        // direction, the later one wins.
        for (size_t e = 0; e < vs.size(); ++e)
            edgeOwners[{vs[e], vs[(e + 1) % vs.size()]}] = static_cast<int>(p);
    }

    std::vector<FixturePoint> detailVertices;
    struct DetailRecord
    {
        uint32_t firstVertex, firstTriangle;
        uint16_t vertexCount, triangleCount;
    };
    std::vector<DetailRecord> details;
    std::vector<uint16_t> triangles;
    for (const NavMeshFixturePolygon& polygon : tile.polygons)
    {
        const int n = static_cast<int>(polygon.vertices.size());
        // Both starts are taken before this polygon adds anything. A triangle takes four words,
        // hence the division by 4.
        DetailRecord record = {static_cast<uint32_t>(detailVertices.size()), static_cast<uint32_t>(triangles.size() / 4), 0, 0};
        if (tile.detailVertices)
        {
            double cx = 0.0, cz = 0.0;
            for (int k = 0; k < n; ++k)
            {
                const FixturePoint& a = vertices[polygon.vertices[k]];
                const FixturePoint& b = vertices[polygon.vertices[(k + 1) % n]];
                // One vertex per edge, pushed in edge order: the triangle indices below rely on
                // edge k's middle being the k-th of this polygon's detail vertices.
                detailVertices.push_back(HeightAt(tile, (a.x + b.x) / 2.0, (a.z + b.z) / 2.0));
                cx += a.x;
                cz += a.z;
            }
            detailVertices.push_back(HeightAt(tile, cx / n, cz / n));
            record.vertexCount = static_cast<uint16_t>(n + 1);
            for (int k = 0; k < n; ++k)
            {
                // Indices are local to the polygon: 0 to n - 1 are its own corners, n and up are
                // its detail vertices. For a quad the middles are 4 to 7 and the centre is 8, so
                // edge 3 gives the triangles 3, 7, 8 and 7, 0, 8.
                const uint16_t corner = static_cast<uint16_t>(k), middle = static_cast<uint16_t>(n + k),
                               next = static_cast<uint16_t>((k + 1) % n), centre = static_cast<uint16_t>(2 * n);
                triangles.insert(triangles.end(), {corner, middle, centre, 0, middle, next, centre, 0});
            }
            record.triangleCount = static_cast<uint16_t>(2 * n);
        }
        else
        {
            // A fan from corner 0 that needs no detail vertices: a quad gives 0, 1, 2 and 0, 2, 3.
            // The count n - 2 relies on a polygon having at least three vertices.
            for (int k = 1; k + 1 < n; ++k)
                triangles.insert(triangles.end(), {0, static_cast<uint16_t>(k), static_cast<uint16_t>(k + 1), 0});
            record.triangleCount = static_cast<uint16_t>(n - 2);
        }
        details.push_back(record);
    }

    float boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float boundsMax[3] = {0.0f, 0.0f, 0.0f};
    // Shared by both lists, so the bounds start from the very first point and the detail points
    // then widen them. A tile without points keeps all-zero bounds.
    bool first = true;
    for (const std::vector<FixturePoint>* list : {&vertices, &detailVertices})
    {
        for (const FixturePoint& p : *list)
        {
            // Rounded to float before comparing, so the bounds equal the coordinates as they are
            // stored.
            const float c[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
            for (int a = 0; a < 3; ++a)
            {
                boundsMin[a] = first ? c[a] : std::min(boundsMin[a], c[a]);
                boundsMax[a] = first ? c[a] : std::max(boundsMax[a], c[a]);
            }
            first = false;
        }
    }
    const float factor = 1.0f / params.cellSize;

    std::vector<std::pair<PolygonBox, int32_t>> nodes;
    // An empty tile gets no tree even when one is asked for, since the builder needs at least one
    // item.
    if (tile.bvTree && !tile.polygons.empty())
    {
        std::vector<PolygonBox> boxes;
        for (const NavMeshFixturePolygon& polygon : tile.polygons)
        {
            double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
            for (int index : polygon.vertices)
            {
                // Goes through float like the bounds did; otherwise a vertex on the minimum side
                // could come out slightly below the stored minimum.
                const double c[3] = {static_cast<float>(vertices[index].x), static_cast<float>(vertices[index].y),
                                     static_cast<float>(vertices[index].z)};
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], c[a]);
                    hi[a] = std::max(hi[a], c[a]);
                }
            }
            PolygonBox box;
            for (int a = 0; a < 3; ++a)
            {
                // Rounding outwards keeps the quantized box around the polygon. With cellSize 0.5
                // the factor is 2, so heights from 0.3 to 0.7 above the minimum become 0 to 2. The
                // clamp keeps the conversion to 16 bits in range.
                box.lo[a] = static_cast<uint16_t>(std::clamp(std::floor((lo[a] - boundsMin[a]) * factor), 0.0, 65535.0));
                box.hi[a] = static_cast<uint16_t>(std::clamp(std::ceil((hi[a] - boundsMin[a]) * factor), 0.0, 65535.0));
            }
            boxes.push_back(box);
        }
        std::vector<int> items(tile.polygons.size());
        for (size_t p = 0; p < items.size(); ++p)
            items[p] = static_cast<int>(p);
        BuildBVTree(items, 0, items.size(), boxes, nodes);
    }

    FixtureBytes out(bigEndian);
    out.U32(kTileMagic);
    out.U32(kTileVersion);
    out.I32(tile.x);
    out.I32(tile.y);
    out.I32(0);
    // The counts put polygons before vertices, while the arrays further down start with the
    // vertices.
    out.I32(static_cast<int32_t>(tile.polygons.size()));
    out.I32(static_cast<int32_t>(vertices.size()));
    out.I32(static_cast<int32_t>(details.size()));
    out.I32(static_cast<int32_t>(detailVertices.size()));
    out.I32(static_cast<int32_t>(triangles.size() / 4));
    out.I32(static_cast<int32_t>(nodes.size()));
    for (float v : boundsMin)
        out.F32(v);
    for (float v : boundsMax)
        out.F32(v);
    out.F32(factor);
    for (const FixturePoint& p : vertices)
    {
        out.F32(static_cast<float>(p.x));
        out.F32(static_cast<float>(p.y));
        out.F32(static_cast<float>(p.z));
    }
    for (size_t p = 0; p < tile.polygons.size(); ++p)
    {
        const NavMeshFixturePolygon& polygon = tile.polygons[p];
        const size_t n = polygon.vertices.size();
        // Each polygon has six index slots and six neighbour slots whatever its size; the unused
        // ones are zero, and the vertex count written later tells how many are valid.
        for (size_t k = 0; k < 6; ++k)
            out.U16(k < n ? static_cast<uint16_t>(polygon.vertices[k]) : 0);
        for (size_t k = 0; k < 6; ++k)
        {
            // Zero stays for an unused slot and for a wall, an edge with neither neighbour nor
            // border.
            uint16_t word = 0;
            if (k < n)
            {
                const int a = polygon.vertices[k];
                const int b = polygon.vertices[(k + 1) % n];
                // The neighbour walks the shared edge the other way, hence the swapped key. In a 2
                // by 2 grid, quad 0 has the edge 1 to 4 and quad 1 the edge 4 to 1, so quad 0
                // stores 1 + 1 = 2. The added one keeps polygon 0 distinct from a wall.
                const auto other = edgeOwners.find({b, a});
                const int side = BorderSideOf(tile, tile.vertices[a], tile.vertices[b]);
                if (other != edgeOwners.end())
                    word = static_cast<uint16_t>(other->second + 1);
                else if (side >= 0)
                    word = static_cast<uint16_t>(kBorderEdge | side);
            }
            out.U16(word);
        }
        // The mask keeps the shift within 32 bits: area 3 gives 8, and so does area 35.
        out.U32(polygon.flags.value_or(1u << (polygon.area & 31)));
        out.U8(static_cast<uint8_t>(n));
        out.U8(polygon.area);
        out.U8(0);
        out.U8(0);
    }
    for (const DetailRecord& record : details)
    {
        out.U32(record.firstVertex);
        out.U32(record.firstTriangle);
        out.U16(record.vertexCount);
        out.U16(record.triangleCount);
    }
    for (const FixturePoint& p : detailVertices)
    {
        out.F32(static_cast<float>(p.x));
        out.F32(static_cast<float>(p.y));
        out.F32(static_cast<float>(p.z));
    }
    for (uint16_t index : triangles)
        out.U16(index);
    for (const std::pair<PolygonBox, int32_t>& node : nodes)
    {
        for (uint16_t v : node.first.lo)
            out.U16(v);
        for (uint16_t v : node.first.hi)
            out.U16(v);
        out.I32(node.second);
    }
    // The getter returns a reference, so without the move the whole buffer would be copied.
    return std::move(out.Get());
}

std::vector<uint8_t> WriteNavMeshDataObject(const NavMeshFixture& fixture, bool bigEndian)
{
    FixtureBytes out(bigEndian);
    out.I32(static_cast<int32_t>(fixture.name.size()));
    out.Bytes(std::vector<uint8_t>(fixture.name.begin(), fixture.name.end()));
    // Pads after the characters, matching the align flag on the name's array node: the default
    // name has 7 characters, which with the 4-byte length makes 11 and takes one zero.
    out.Align();

    out.I32(static_cast<int32_t>(fixture.tiles.size()));
    for (const NavMeshFixtureTile& tile : fixture.tiles)
    {
        const std::vector<uint8_t> blob = WriteNavMeshTile(tile, fixture.params, bigEndian);
        // The length excludes the padding that follows. Described tiles consist of records that
        // are multiples of four bytes long, so padding occurs only after raw tiles of another
        // length.
        out.I32(static_cast<int32_t>(blob.size()));
        out.Bytes(blob);
        out.Align();
    }

    const NavMeshFixtureParams& p = fixture.params;
    // The order has to match the field names listed for m_NavMeshParams in the type tree.
    for (float v : {p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize})
        out.F32(v);

    out.I32(static_cast<int32_t>(fixture.heightmaps.size()));
    for (const NavMeshFixtureHeightmap& heightmap : fixture.heightmaps)
    {
        for (float v : heightmap.position)
            out.F32(v);
        out.I32(heightmap.fileID);
        out.I64(heightmap.pathID);
    }

    out.I32(static_cast<int32_t>(fixture.heightMeshes.size()));
    for (const NavMeshFixtureHeightMesh& mesh : fixture.heightMeshes)
    {
        // The input is a flat list of floats. One or two left over at the end are dropped by both
        // the count and the loop, so the two agree: 7 floats give two vertices.
        out.I32(static_cast<int32_t>(mesh.vertices.size() / 3));
        for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3)
        {
            out.F32(mesh.vertices[i]);
            out.F32(mesh.vertices[i + 1]);
            out.F32(mesh.vertices[i + 2]);
        }
        out.I32(static_cast<int32_t>(mesh.indices.size()));
        for (int32_t index : mesh.indices)
            out.I32(index);
        for (float v : mesh.boundsCenter)
            out.F32(v);
        for (float v : mesh.boundsExtent)
            out.F32(v);
        out.I32(static_cast<int32_t>(mesh.nodes.size()));
        for (const NavMeshFixtureHeightMeshNode& node : mesh.nodes)
        {
            for (float v : node.min)
                out.F32(v);
            for (float v : node.max)
                out.F32(v);
            out.I32(node.i);
            out.I32(node.n);
        }
    }

    out.I32(static_cast<int32_t>(fixture.links.size()));
    for (const NavMeshFixtureLink& link : fixture.links)
    {
        for (float v : link.start)
            out.F32(v);
        for (float v : link.end)
            out.F32(v);
        // Two points, the radius, a 16-bit value and two bytes make 12 + 12 + 4 + 2 + 1 + 1 = 32
        // bytes, so the next link starts aligned without padding.
        out.F32(link.radius);
        out.U16(link.linkType);
        out.U8(link.area);
        out.U8(link.direction);
    }
    return std::move(out.Get());
}

TypeTree MakeNavMeshDataTypeTree()
{
    TypeTree tree;
    const size_t root = 0;
    tree.AssignTypeString(tree.Root(), "NavMeshData");
    tree.AssignNameString(tree.Root(), "Base");

    const size_t name = AddNode(tree, root, "string", "m_Name", -1);
    const size_t nameArray = AddArray(tree, name, kHideInEditorMask);
    // Added to the flags the array already has, not assigned over them. The padding belongs after
    // the characters, so it sits on the array rather than on a single character.
    tree.GetNodeMutable(nameArray).m_MetaFlag |= kMetaAlignAfter;
    AddNode(tree, nameArray, "char", "data", 1, kHideInEditorMask);

    const size_t tile = AddVector(tree, root, "m_NavMeshTiles", "NavMeshTileData", -1);
    // The align flag here stands for the padding written after each tile blob.
    const size_t bytes = AddNode(tree, tile, "vector", "m_MeshData", -1, kMetaAlignAfter);
    const size_t byteArray = AddArray(tree, bytes);
    AddNode(tree, byteArray, "UInt8", "data", 1);

    const size_t params = AddNode(tree, root, "NavMeshParams", "m_NavMeshParams", 20);
    for (const char* field : {"tileSize", "walkableHeight", "walkableRadius", "walkableClimb", "cellSize"})
        AddNode(tree, params, "float", field, 4);

    const size_t heightmap = AddVector(tree, root, "m_Heightmaps", "HeightmapData", 24);
    AddVector3(tree, heightmap, "position");
    const size_t terrain = AddNode(tree, heightmap, "PPtr<Object>", "terrainData", 12);
    AddNode(tree, terrain, "int", "m_FileID", 4);
    AddNode(tree, terrain, "SInt64", "m_PathID", 8);

    const size_t mesh = AddVector(tree, root, "m_HeightMeshes", "HeightMeshData", -1);
    const size_t vertex = AddVector(tree, mesh, "m_Vertices", "Vector3f", 12);
    // The element is itself the vector type, so its flag is set afterwards and the axes go
    // directly below it; AddVector3 would put one more level in between.
    tree.GetNodeMutable(vertex).m_MetaFlag = kTransferUsingFlowMappingStyle;
    for (const char* axis : {"x", "y", "z"})
        AddNode(tree, vertex, "float", axis, 4, kTransferUsingFlowMappingStyle);
    AddVector(tree, mesh, "m_Indices", "int", 4);
    const size_t bounds = AddNode(tree, mesh, "AABB", "m_Bounds", 24);
    AddVector3(tree, bounds, "m_Center");
    AddVector3(tree, bounds, "m_Extent");
    const size_t node = AddVector(tree, mesh, "m_Nodes", "HeightMeshBVNode", 32);
    AddVector3(tree, node, "min");
    AddVector3(tree, node, "max");
    AddNode(tree, node, "int", "i", 4);
    AddNode(tree, node, "int", "n", 4);

    const size_t link = AddVector(tree, root, "m_OffMeshLinks", "AutoOffMeshLinkData", 32);
    AddVector3(tree, link, "m_Start");
    AddVector3(tree, link, "m_End");
    AddNode(tree, link, "float", "m_Radius", 4);
    AddNode(tree, link, "UInt16", "m_LinkType", 2);
    AddNode(tree, link, "UInt8", "m_Area", 1);
    AddNode(tree, link, "UInt8", "m_LinkDirection", 1);

    // Both passes look at the finished tree, so new fields belong above this point.
    MarkChildAligns(tree);
    int index = 0;
    RecalculateTypeTreeByteSize(tree, tree.Root(), index);
    return tree;
}

void AddNavMeshData(SerializedFileWriter& writer, int64_t localID, const NavMeshFixture& fixture)
{
    // The writer decides the byte order, so the object and its tiles match the file they go into.
    const std::vector<uint8_t> bytes = WriteNavMeshDataObject(fixture, writer.IsBigEndian());
    writer.AddRawObject(localID, kNavMeshDataFixtureClassID, std::vector<UInt8>(bytes.begin(), bytes.end()));
    if (writer.HasTypeTrees())
    {
        const TypeTree tree = MakeNavMeshDataTypeTree();
        writer.SetType(kNavMeshDataFixtureClassID, &tree);
    }
}
