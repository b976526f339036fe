/* The C interface of the Detour peer library (orvik_detour_peer): the
   navigation benchmarks' peer, loaded at run time with
   dlopen(RTLD_LOCAL | RTLD_DEEPBIND), since Detour defines the same names
   as the engine's navigation core. Plain data in, opaque handles out;
   nothing of the engine and nothing of Detour crosses it. */
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct OrvikDetourMeshParams
    {
        float tileSize;
        float cellSize;
        float cellHeight;
        float walkableHeight;
        float walkableRadius;
        float walkableClimb;
        int maxTiles;
        int maxPolygonsPerTile;
    } OrvikDetourMeshParams;

    /* One tile's polygons. Vertices: x, y, z in cells from the tile's corner (y
       in cell heights above boundsMin[1]). Polygons: 6 vertex indices (0xFFFF
       after the last) then 6 edge words per polygon: 0xFFFF for a wall, a
       polygon index of the tile for an internal neighbour, 0x8000 | d for a
       tile border (d: 0 at the least x, 1 at the greatest z, 2 at the greatest
       x, 3 at the least z). */
    typedef struct OrvikDetourTileInput
    {
        int tileX;
        int tileY;
        const unsigned short* vertices;
        int vertexCount;
        const unsigned short* polygons;
        const unsigned short* flags;
        const unsigned char* areas;
        int polygonCount;
        float boundsMin[3];
        float boundsMax[3];
        int buildBVTree;
    } OrvikDetourTileInput;

    typedef struct OrvikDetourMesh OrvikDetourMesh;

    /* The tile blob of Detour's builder; 0 when it refuses. Free it with
       orvik_detour_free_tile unless a mesh owns it. */
    int orvik_detour_build_tile(const OrvikDetourMeshParams* params, const OrvikDetourTileInput* tile, unsigned char** data, int* dataSize);
    void orvik_detour_free_tile(unsigned char* data);

    OrvikDetourMesh* orvik_detour_create_mesh(const OrvikDetourMeshParams* params);
    void orvik_detour_destroy_mesh(OrvikDetourMesh* mesh);
    /* The blob stays the caller's; 0 on failure. */
    unsigned long long orvik_detour_add_tile(OrvikDetourMesh* mesh, unsigned char* data, int dataSize);
    int orvik_detour_remove_tile(OrvikDetourMesh* mesh, unsigned long long ref);
    int orvik_detour_tile_count(const OrvikDetourMesh* mesh);
    /* The links of every polygon of every tile, counted. */
    int orvik_detour_link_count(const OrvikDetourMesh* mesh);

    /* Queries over every polygon (no flags excluded); 0 or a count of 0 when
       nothing is found. */
    unsigned long long orvik_detour_find_nearest(OrvikDetourMesh* mesh, const float* center, const float* extents, float* nearest);
    int orvik_detour_find_path(OrvikDetourMesh* mesh, const float* start, const float* end, const float* extents, unsigned long long* path,
                               int maxPath);
    int orvik_detour_straight_path(OrvikDetourMesh* mesh, const float* start, const float* end, const unsigned long long* path,
                                   int pathCount, float* points, int maxPoints);
    /* The hit fraction along start-end (greater than 1 for no hit); negative
       when the start is off the mesh. */
    float orvik_detour_raycast(OrvikDetourMesh* mesh, const float* start, const float* end, const float* extents);
    /* From a polygon found before: the hit fraction, negative on failure. */
    float orvik_detour_raycast_from(OrvikDetourMesh* mesh, unsigned long long startRef, const float* start, const float* end);
    /* A sliced search between polygons found before, run to completion, and
       its path copied out; the path's length, 0 on failure. */
    int orvik_detour_sliced_path(OrvikDetourMesh* mesh, unsigned long long startRef, unsigned long long endRef, const float* start,
                                 const float* end, unsigned long long* path, int maxPath);

    /* A crowd over the mesh: agents of one radius walking to their targets. */
    typedef struct OrvikDetourCrowd OrvikDetourCrowd;
    OrvikDetourCrowd* orvik_detour_create_crowd(OrvikDetourMesh* mesh, int maxAgents, float agentRadius);
    void orvik_detour_destroy_crowd(OrvikDetourCrowd* crowd);
    /* The agent's index, or -1. */
    int orvik_detour_add_agent(OrvikDetourCrowd* crowd, const float* position, float speed, const float* target);
    void orvik_detour_update_crowd(OrvikDetourCrowd* crowd, float deltaTime);
    int orvik_detour_agent_position(const OrvikDetourCrowd* crowd, int agent, float* position);

#ifdef __cplusplus
}
#endif
