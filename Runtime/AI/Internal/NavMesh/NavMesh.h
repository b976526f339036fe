// The run-time navigation mesh: a sparse grid of square tiles (blobs of
// NavMeshTileFormat.h, pointed into, never copied) joined into one polygon
// graph by links, and a pool of off-mesh connections added and removed while
// the game runs. Polygons and connections are named by salted references
// (NavMeshTypes.h), so a kept reference becomes detectably stale when its
// tile or connection goes.
//
// Tile records, links and connections each live in one growable pool
// addressed by index (4 entries, then doubling); tiles of one data set share
// a layer id and never link across layers; tile neighbours are joined along
// the detail heights of their border edges. Every blob is checked in full
// before anything is linked, so data from an asset or a bundle is never read
// out of its bounds.
//
// No lock: changes are made on the main thread; read-only queries may run on
// several threads at once, never during a change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"

enum dtTileFlags
{
    // The mesh owns the blob and frees it with dtFree when the tile goes.
    kTileFreeData = 1,
};

// How far from the origin in x and z a flat polygon's vertices and the
// points asked about may lie for its flat height to stand: no squared
// distance between them overflows.
const float kFlatHeightReach = 1e18f;

// An entry of a point grid's square: the entry's search bounds, the entry
// (its BV leaf, or its polygon without BV nodes) and its polygon.
struct dtPointGridItem
{
    float bounds[6];
    uint32_t entry;
    int32_t polygon;
};

struct dtMeshTile
{
    int layer;
    // The header's cell, kept beside the record: a cell's tiles are found
    // without reading their blobs.
    int cellX;
    int cellY;
    // 16 significant bits; 1 in a fresh record.
    uint32_t salt;
    dtTileHeader* header;
    // First link of each polygon, -1 for none; owned by the tile.
    int* firstLink;
    // Per polygon, in the same block as firstLink: how many links at the
    // head of its list go to another tile or to a connection. The links
    // across its inside edges follow them in edge order, one per neighbour
    // word, so a search may read those from the polygon itself.
    // kUncountedLinks: the list must be walked in full.
    uint16_t* borderLinks;
    float* vertices;
    dtPoly* polygons;
    dtDetailMesh* detailMeshes;
    float* detailVertices;
    uint16_t* detailTriangles;
    // Null when the blob has no BV nodes.
    dtTileBVNode* bvNodes;
    // What a nearest-polygon search may skip by (six floats, minimum then
    // maximum, each a little wider than what it bounds): the tile's
    // polygons, then one box per BV node (the union of its subtree's
    // polygons) or, without BV nodes, per polygon. Owned by the tile.
    float* searchBounds;
    // The BV nodes nest as a binary tree of bounded depth, so the search may
    // descend it nearest first; otherwise they are walked in order.
    bool bvTreeNests;
    // Where a nearest-polygon search looks first: a grid of pointGridSide
    // squares a side over the tile's bounds in x and z (column
    // (x - origin x) * scale, row likewise in z) that lists for each square,
    // in order, the search entries (BV leaves, or polygons without BV nodes)
    // whose bounds, widened a little, reach into it: side * side + 1 starts
    // into the items, then (at pointGridItems, in the same block) the items.
    // Null when the entries cannot stand alone (BV nodes that do not nest, a
    // leaf not inside a node above it) or would take too much room. Owned by
    // the tile.
    uint32_t* pointGrid;
    const dtPointGridItem* pointGridItems;
    float pointGridOrigin[2];
    float pointGridScale;
    int pointGridSide;
    // Per polygon, in the search bounds' block: the one height of a polygon
    // with detail triangles whose outline and detail vertices all lie at it
    // (not -0) and within kFlatHeightReach in x and z, NaN for the others.
    // The detail surface gives exactly that height at any point within
    // kFlatHeightReach in x and z.
    float* flatHeights;
    // The range query's box in BV units (minimum, then maximum) for any box
    // holding the header's bounds.
    int wholeQuantizedBox[6];
    unsigned char* data;
    int dataSize;
    // The header's polygon count, kept beside the record: reference checks
    // need not read the blob.
    int polygonCount;
    int flags;
    // Next record of the bucket while live, of the free list while free.
    int next;
};

struct dtLink
{
    PolyRef target;
    int next;
    // The polygon edge the link leaves through; for links to or from a
    // connection, the connection endpoint (0 or 1).
    uint8_t edge;
    // kNavMeshInternalSide inside a tile and for connections, else the
    // border side of the edge.
    uint8_t side;
    // The part of the edge the neighbour covers, in 1/255 steps from the
    // edge's first vertex.
    uint8_t rangeMin;
    uint8_t rangeMax;
};

struct dtOffMeshConnectionEndpoint
{
    float requested[3];
    // The nearest point on the mesh found when the endpoint connected.
    float snapped[3];
    // The tile cell of the requested position.
    int cellX;
    int cellY;
    uint8_t connected;
};

struct dtOffMeshConnection
{
    dtOffMeshConnectionEndpoint endpoints[2];
    float radius;
    // -1: the query filter's cost of the connection's area.
    float costModifier;
    // Bit 0: both ways.
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    uint32_t userId;
    int firstLink;
    uint32_t salt;
    // The next live connection, or the next free record.
    int next;
    // Between addOffMeshConnection and its removal.
    bool live;
};

struct dtOffMeshConnectionParams
{
    float start[3];
    float end[3];
    float radius;
    float costModifier;
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    uint32_t userId;
};

enum
{
    kOffMeshConnectionBidirectional = 1,
    // Tiles any lookup that collects the tiles of a cell considers.
    kMaxTilesPerCell = 32,
    // Polygons handed to a query callback at once.
    kQueryPolygonBatch = 32,
    // A polygon's border and connection links no longer counted (too many,
    // or a link across an inside edge could not be made).
    kUncountedLinks = 0xFFFF,
};

class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    // At most kQueryPolygonBatch polygons of one tile.
    virtual void processPolygons(const dtMeshTile* tile, const PolyRef* refs, const dtPoly* const* polys, int count) = 0;
};

// What a nearest-polygon search measures: the squared distance from the
// centre to the polygon's candidate point, written to `point`, or NaN for a
// polygon that does not count. The point must lie within the polygon's
// search bounds: in x and z within its outline's bounds, in y within the
// heights of its detail triangles (any y without them).
class dtNearestPolygonCallback
{
public:
    virtual ~dtNearestPolygonCallback() = default;
    virtual float distanceSqr(const dtMeshTile& tile, const dtPoly& poly, uint32_t polyIndex, float* point) = 0;
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    // Copies the parameters and makes the lookup table. Invalid parameter for
    // a tile size that is not finite and positive or another parameter that
    // is not finite and non-negative; out of memory without the table.
    NavStatus init(const dtNavMeshParams& params);
    const dtNavMeshParams& getParams() const { return m_Params; }

    // Adds a checked blob (CheckNavMeshTileData); `flags` kTileFreeData hands
    // it over. Fails, changing nothing, for a bad blob or a tile already at
    // the cell with the layer.
    NavStatus addTile(unsigned char* data, int dataSize, int flags, int layer, TileRef* result);
    // The blob and size go to the caller unless the tile owned them (then
    // null and 0).
    NavStatus removeTile(TileRef ref, unsigned char** data, int* dataSize);

    void calcTileLoc(const float* position, int* x, int* y) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    // Hands the tiles getTilesAt lists (at most kMaxTilesPerCell) to
    // visit(tile, index in the list) in its order, without the list.
    template <class Visit> void visitTilesAt(int x, int y, Visit&& visit) const;
    int getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const;
    TileRef getTileRefAt(int x, int y, int layer) const;
    TileRef getTileRef(const dtMeshTile* tile) const;
    PolyRef getPolyRefBase(const dtMeshTile* tile) const { return getTileRef(tile); }
    // Null for 0, an index out of range, a salt mismatch or a free record.
    const dtMeshTile* getTileByRef(TileRef ref) const;
    int getMaxTiles() const { return static_cast<int>(m_TileCapacity); }
    const dtMeshTile* getTile(int index) const { return &m_Tiles[index]; }
    int getTileCount() const { return static_cast<int>(m_TileCount); }

    bool isValidPolyRef(PolyRef ref) const;
    // Ground polygons only: callers test the kind first.
    NavStatus getTileAndPolyByRef(PolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    // Without any check: only for references validated before.
    void getTileAndPolyByRefUnsafe(PolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    uint32_t getPolyFlags(PolyRef ref) const;
    uint8_t getPolyArea(PolyRef ref) const;
    NavStatus getPolyFlagsAndArea(PolyRef ref, uint32_t* flags, uint8_t* area) const;
    // Of a polygon or a connection; links are walked by their next index.
    const dtLink* getFirstLink(PolyRef ref) const;
    const dtLink* getLink(int index) const
    {
        return index >= 0 && static_cast<unsigned>(index) < m_LinkCapacity ? &m_Links[index] : nullptr;
    }
    // The vertex count (0 for a connection or an invalid reference); three
    // floats per vertex. With `neighbours`, maxPerEdge slots per edge.
    int getPolyGeometry(PolyRef ref, float* vertices, PolyRef* neighbours, int maxPerEdge) const;

    // Every polygon whose bounds overlap the box, no filter; a box that is
    // not finite visits no tile.
    NavStatus queryPolygons(const float* center, const float* extents, dtQueryCallback& callback) const;
    // Of the polygons queryPolygons would report, the one whose candidate
    // point lies nearest to the centre (the first in queryPolygons' order on
    // ties, none at FLT_MAX or beyond), as a scan of them all would find it:
    // the centre's cell first, with the few neighbours within the tiles'
    // overhang of it when it lies near a border (in each tile the entries of
    // the point grid's square at the centre first), then only the cells,
    // tiles, BV subtrees and polygons whose bounds are not farther than the
    // best found. 0 when there is none; the status is queryPolygons'.
    NavStatus queryNearestPolygon(const float* center, const float* extents, dtNearestPolygonCallback& callback, PolyRef* nearestRef,
                                  float* nearestPoint) const;
    // The polygon whose nearest detail-surface point is closest to the
    // centre in 3D, or 0; no filter.
    PolyRef findNearestPoly(const float* center, const float* extents, float* nearestPoint) const;
    // The nearest point on one polygon's detail surface; false for a polygon
    // without detail triangles.
    bool closestPointOnPolyInTile(const dtMeshTile* tile, int polyIndex, const float* position, float* closest) const;

    // Off-mesh connections: 0 when no tile is loaded, the area is not below
    // 32 or the pool cannot grow.
    PolyRef addOffMeshConnection(const dtOffMeshConnectionParams& params);
    NavStatus removeOffMeshConnection(PolyRef ref);
    // A negative cost stores -1.
    NavStatus setOffMeshConnectionCostModifier(PolyRef ref, float cost);
    NavStatus setOffMeshConnectionFlags(PolyRef ref, uint32_t flags);
    NavStatus getOffMeshConnectionUserId(PolyRef ref, uint32_t* userId) const;
    const dtOffMeshConnection* getOffMeshConnection(PolyRef ref) const;
    NavStatus getOffMeshConnectionEndPoints(PolyRef previous, PolyRef ref, float* start, float* end) const;
    // The live connections, most recently added first; 0 at the end.
    PolyRef getFirstOffMeshConnection() const;
    PolyRef getNextOffMeshConnection(PolyRef ref) const;
    void clearAllOffMeshConnection();
    // Advanced by every change of a connection; never 0.
    uint32_t getOffMeshConnectionChangeCounter() const { return m_ConnectionChangeCounter; }

    // The loaded tile bounds (widened by every added tile, never narrowed).
    void getLoadedTileBounds(int* minX, int* minY, int* maxX, int* maxY) const;

private:
    const dtMeshTile* getLiveTile(uint32_t index, uint32_t salt) const;
    dtOffMeshConnection* getLiveConnection(PolyRef ref) const;
    int findFirstTileInBucket(int x, int y) const;
    bool growTiles();
    bool growLinks();
    bool growConnections();
    int allocLink();
    void freeLink(int index);
    bool pushLink(int* head, PolyRef target, int edge, int side, int rangeMin, int rangeMax);
    // A link that is not read from a neighbour word joined a ground polygon's
    // list, or left it.
    static void countBorderLink(dtMeshTile& tile, uint32_t polyIndex, int change);
    void connectInternalLinks(dtMeshTile& tile);
    void connectExternalLinks(dtMeshTile& tile, const dtMeshTile& target, int side);
    void connectOffMeshConnection(int index);
    void disconnectEndpoint(int connectionIndex, int endpoint);
    void removeLinkBetween(PolyRef from, PolyRef to);
    void unlinkConnection(int index);
    void advanceConnectionChangeCounter();
    void queryPolygonsInTile(const dtMeshTile& tile, const float* qmin, const float* qmax, dtQueryCallback& callback) const;
    // The cells of the loaded tiles within [minX, maxX] x [minY, maxY] into
    // cells (room for m_TileCount), as (y << 32) | unsigned x, in tile order
    // and unsorted; their count.
    size_t listOccupiedCells(int minX, int minY, int maxX, int maxY, int64_t* cells) const;

    int m_TileLookupSize;
    int m_TileLookupMask;
    int* m_TileLookup;
    int m_NextFreeTile;
    uint32_t m_TileCapacity;
    dtMeshTile* m_Tiles;
    uint32_t m_TileCount;
    int m_NextFreeLink;
    uint32_t m_LinkCapacity;
    dtLink* m_Links;
    int m_NextFreeConnection;
    uint32_t m_ConnectionCapacity;
    dtOffMeshConnection* m_Connections;
    int m_FirstActiveConnection;
    uint32_t m_ConnectionChangeCounter;
    int m_MinTileX;
    int m_MinTileY;
    int m_MaxTileX;
    int m_MaxTileY;
    // How far any tile added so far reaches beyond its cell in x or z (never
    // narrowed), so that a cell farther than that cannot hold what is near.
    float m_TileOverhang;
    // 1 / tile size, in double.
    double m_TilesPerUnit;
    // For a tile size that is a power of two, its reciprocal (a quotient by
    // the size is the product by it, bit for bit); else 0.
    float m_ExactTilesPerUnit;
    dtNavMeshParams m_Params;
};

// Through the hooks; null when they are missing or fail.
dtNavMesh* dtAllocNavMesh();
// Frees the blobs of tiles that own them, every first-link array, the lookup
// table, both pools and the tile array. Null is allowed.
void dtFreeNavMesh(dtNavMesh* mesh);

inline void dtNavMesh::getTileAndPolyByRefUnsafe(PolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (IsConnectionRef(ref))
    {
        *tile = nullptr;
        *poly = nullptr;
        return;
    }
    *tile = &m_Tiles[GetPolyRefTile(ref)];
    *poly = &(*tile)->polygons[GetPolyRefIndex(ref)];
}
