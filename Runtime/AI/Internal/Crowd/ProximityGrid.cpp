/*
 * Files ids under the grid cells their rectangles cover and finds the ids near a query rectangle.
 * A covered cell takes one item from a fixed pool, chained by index from a hashed bucket head, so
 * adding allocates nothing. init sets up pool and buckets, resetCellSize empties the grid and sets
 * the scale, addItem fills it and queryItems reads it. The scale must be set after init, which
 * puts it back to 1, and before items are added.
 */
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

namespace
{
// The empty bounds are inside out and lie beyond any 16-bit cell: the first item replaces all
// four, and a query clipped to them comes out empty.
const int kEmptyGridMin = 65535;
const int kEmptyGridMax = -65535;
const int kItemCellMin = INT16_MIN;
const int kItemCellMax = INT16_MAX;

// floor(v), or INT_MIN when it does not fit an int (NaN included).
int GridCellOf(float v)
{
    const float f = std::floor(v);
    // INT_MAX rounds up to 2^31 as a float, so the upper test is strict; written as a negation,
    // the condition also catches NaN, whose cast would be undefined.
    if (!(f >= static_cast<float>(INT_MIN) && f < static_cast<float>(INT_MAX)))
        return INT_MIN;
    return static_cast<int>(f);
}

// floor(v) clamped to the 16-bit cells of the items; false for NaN.
bool ItemCellOf(float v, int& cell)
{
    if (std::isnan(v))
        return false;
    // Compared as floats before the cast, so infinities and huge values clamp: 40000.5 gives
    // 32767.
    const float f = std::floor(v);
    cell =
        f <= static_cast<float>(kItemCellMin) ? kItemCellMin : (f >= static_cast<float>(kItemCellMax) ? kItemCellMax : static_cast<int>(f));
    return true;
}
} // namespace

dtProximityGrid::dtProximityGrid()
    : m_InverseCellSizeX(1.0f), m_InverseCellSizeZ(1.0f), m_Items(nullptr), m_ItemCount(0), m_Capacity(0), m_Buckets(nullptr),
      m_BucketCount(0), m_Bounds{kEmptyGridMin, kEmptyGridMin, kEmptyGridMax, kEmptyGridMax}
{
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_Buckets);
    dtFree(m_Items);
}

bool dtProximityGrid::init(int maxItems)
{
    // With at most 65535 items the last index is 65534, which never collides with kNullItem.
    const int capacity = std::clamp(maxItems, 1, static_cast<int>(kMaxItems));
    // A power of two, so that bucketOf can mask instead of divide: 100 items get 128 buckets.
    int buckets = 1;
    while (buckets < capacity)
        buckets <<= 1;
    Item* items = static_cast<Item*>(dtAlloc(sizeof(Item) * static_cast<size_t>(capacity)));
    uint16_t* heads = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(buckets)));
    // The old blocks are still in place here, so a failed init leaves the grid as it was.
    if (items == nullptr || heads == nullptr)
    {
        dtFree(items);
        dtFree(heads);
        return false;
    }
    dtFree(m_Items);
    dtFree(m_Buckets);
    m_Items = items;
    m_Buckets = heads;
    m_Capacity = capacity;
    m_BucketCount = buckets;
    clear();
    m_InverseCellSizeX = 1.0f;
    m_InverseCellSizeZ = 1.0f;
    return true;
}

void dtProximityGrid::clear()
{
    if (m_Buckets != nullptr)
        std::fill(m_Buckets, m_Buckets + m_BucketCount, static_cast<uint16_t>(kNullItem));
    m_ItemCount = 0;
    m_Bounds[0] = kEmptyGridMin;
    m_Bounds[1] = kEmptyGridMin;
    m_Bounds[2] = kEmptyGridMax;
    m_Bounds[3] = kEmptyGridMax;
}

void dtProximityGrid::resetCellSize(float cellSizeX, float cellSizeZ)
{
    // Items hold cell numbers, which mean nothing at another cell size.
    clear();
    m_InverseCellSizeX = 1.0f / cellSizeX;
    m_InverseCellSizeZ = 1.0f / cellSizeZ;
}

void dtProximityGrid::getCellSize(float* size) const
{
    size[0] = 1.0f / m_InverseCellSizeX;
    size[1] = 1.0f / m_InverseCellSizeZ;
}

void dtProximityGrid::getBounds(int* bounds) const
{
    std::copy(m_Bounds, m_Bounds + 4, bounds);
}

int dtProximityGrid::bucketOf(int x, int z) const
{
    // Unsigned, so that negative cells wrap without overflow. With 128 buckets cell (1, 0) goes to
    // bucket 93 and (0, 1) to 31; different cells can share a bucket, so readers compare x and z
    // too.
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
    return static_cast<int>(h & static_cast<uint32_t>(m_BucketCount - 1));
}

void dtProximityGrid::addItem(int id, const float* bounds)
{
    if (m_Items == nullptr)
        return;
    // Items keep 16-bit cells: the range is clamped to them, so a huge
    // rectangle fills the pool at most and never wraps.
    int minX;
    int minZ;
    int maxX;
    int maxZ;
    if (!ItemCellOf(bounds[0] * m_InverseCellSizeX, minX) || !ItemCellOf(bounds[1] * m_InverseCellSizeZ, minZ) ||
        !ItemCellOf(bounds[2] * m_InverseCellSizeX, maxX) || !ItemCellOf(bounds[3] * m_InverseCellSizeZ, maxZ))
        return;
    if (minX > maxX || minZ > maxZ)
        return;
    m_Bounds[0] = std::min(m_Bounds[0], minX);
    m_Bounds[1] = std::min(m_Bounds[1], minZ);
    m_Bounds[2] = std::max(m_Bounds[2], maxX);
    m_Bounds[3] = std::max(m_Bounds[3], maxZ);
    // At cell size 1 a rectangle from 0.5 to 2.5 on both axes covers cells 0 to 2 and takes nine
    // items.
    for (int z = minZ; z <= maxZ; ++z)
    {
        for (int x = minX; x <= maxX; ++x)
        {
            if (m_ItemCount >= m_Capacity)
                return;
            const int bucket = bucketOf(x, z);
            const uint16_t index = static_cast<uint16_t>(m_ItemCount++);
            Item& item = m_Items[index];
            item.id = static_cast<uint16_t>(id);
            item.x = static_cast<int16_t>(x);
            item.z = static_cast<int16_t>(z);
            item.next = m_Buckets[bucket];
            m_Buckets[bucket] = index;
        }
    }
}

bool dtProximityGrid::collectCell(int x, int z, uint16_t* ids, int& count, int maxIds) const
{
    for (uint16_t i = m_Buckets[bucketOf(x, z)]; i != kNullItem; i = m_Items[i].next)
    {
        const Item& item = m_Items[i];
        if (item.x != x || item.z != z)
            continue;
        // A rectangle over several cells has an item in each, so an id may have been collected
        // already.
        if (std::find(ids, ids + count, item.id) != ids + count)
            continue;
        if (count >= maxIds)
            return false;
        ids[count++] = item.id;
    }
    return count < maxIds;
}

int dtProximityGrid::queryItems(const float* bounds, uint16_t* ids, int maxIds) const
{
    if (m_Items == nullptr || maxIds <= 0)
        return 0;
    const int minX = std::max(GridCellOf(bounds[0] * m_InverseCellSizeX), m_Bounds[0]);
    const int minZ = std::max(GridCellOf(bounds[1] * m_InverseCellSizeZ), m_Bounds[1]);
    const int maxX = std::min(GridCellOf(bounds[2] * m_InverseCellSizeX), m_Bounds[2]);
    const int maxZ = std::min(GridCellOf(bounds[3] * m_InverseCellSizeZ), m_Bounds[3]);
    if (minX > maxX || minZ > maxZ)
        return 0;
    int count = 0;
    // One addItem puts at most one item into a cell, so with each id added once no duplicate check
    // is needed.
    if (minX == maxX && minZ == maxZ)
    {
        for (uint16_t i = m_Buckets[bucketOf(minX, minZ)]; i != kNullItem && count < maxIds; i = m_Items[i].next)
        {
            const Item& item = m_Items[i];
            if (item.x == minX && item.z == minZ)
                ids[count++] = item.id;
        }
        return count;
    }
    const long long width = static_cast<long long>(maxX) - minX + 1;
    const long long height = static_cast<long long>(maxZ) - minZ + 1;
    // The side is made odd so the spiral closes around a centre cell: a range 4 wide and 3 high
    // gives 5, thus 25 steps. Sides up to 255 spiral (65025 steps); 257 passes the limit.
    const long long n = std::max(width | 1, height | 1);
    if (n * n > kMaxSpiralSteps)
    {
        // Too wide to spiral: one pass over the items, in pool order.
        for (int i = 0; i < m_ItemCount && count < maxIds; ++i)
        {
            const Item& item = m_Items[i];
            if (item.x < minX || item.x > maxX || item.z < minZ || item.z > maxZ)
                continue;
            if (std::find(ids, ids + count, item.id) == ids + count)
                ids[count++] = item.id;
        }
        return count;
    }
    // Outward from the centre cell, so that the nearest cells come first.
    const int centerX = static_cast<int>((static_cast<long long>(maxX) + minX) / 2);
    const int centerZ = static_cast<int>((static_cast<long long>(maxZ) + minZ) / 2);
    int x = 0;
    int z = 0;
    int dx = 0;
    int dz = -1;
    for (long long step = 0; step < n * n; ++step)
    {
        const int cx = centerX + x;
        const int cz = centerZ + z;
        if (cx >= minX && cx <= maxX && cz >= minZ && cz <= maxZ)
        {
            if (!collectCell(cx, cz, ids, count, maxIds))
                return count;
        }
        // Turns at the corners of the growing square: the offsets run (0, 0), (1, 0), (1, 1), (0,
        // 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (2, -1).
        if (x == z || (x < 0 && x == -z) || (x > 0 && x == 1 - z))
        {
            const int turned = -dz;
            dz = dx;
            dx = turned;
        }
        x += dx;
        z += dz;
    }
    return count;
}

int dtProximityGrid::getItemCountAt(int x, int z) const
{
    if (m_Items == nullptr)
        return 0;
    int count = 0;
    for (uint16_t i = m_Buckets[bucketOf(x, z)]; i != kNullItem; i = m_Items[i].next)
        if (m_Items[i].x == x && m_Items[i].z == z)
            ++count;
    return count;
}

dtProximityGrid* dtAllocProximityGrid()
{
    void* memory = dtAlloc(sizeof(dtProximityGrid));
    return memory != nullptr ? new (memory) dtProximityGrid() : nullptr;
}

// Pairs with the placement new above: the destructor is run by hand, then dtFree; delete would not
// match dtAlloc.
void dtFreeProximityGrid(dtProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~dtProximityGrid();
    dtFree(grid);
}
