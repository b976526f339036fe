// The crowd's neighbourhood lookup: a hashed 2D grid of 16-bit ids over
// rectangles of the x-z plane, rebuilt every update on the main thread and
// read by the jobs. At most 65535 items.
#pragma once

#include <cstdint>

class dtProximityGrid
{
public:
    enum : uint16_t
    {
        kNullItem = 0xFFFF,
    };
    enum
    {
        kMaxItems = 65535,
        // A query of more spiral steps than this collects by one pass over
        // the items instead.
        kMaxSpiralSteps = 65536,
    };

    dtProximityGrid();
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    bool init(int maxItems);
    void clear();
    void resetCellSize(float cellSizeX, float cellSizeZ);
    // bounds: min x, min z, max x, max z.
    void addItem(int id, const float* bounds);
    int queryItems(const float* bounds, uint16_t* ids, int maxIds) const;
    void getCellSize(float* size) const;
    // min x, min z, max x, max z of the cells holding items.
    void getBounds(int* bounds) const;
    int getItemCountAt(int x, int z) const;
    int getItemCount() const { return m_ItemCount; }
    int getCapacity() const { return m_Capacity; }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };

    int bucketOf(int x, int z) const;
    // Adds the ids of one cell's items not yet in ids; false once full.
    bool collectCell(int x, int z, uint16_t* ids, int& count, int maxIds) const;

    float m_InverseCellSizeX;
    float m_InverseCellSizeZ;
    Item* m_Items;
    int m_ItemCount;
    int m_Capacity;
    uint16_t* m_Buckets;
    int m_BucketCount;
    int m_Bounds[4];
};

dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);
