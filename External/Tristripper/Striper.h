// The strip builder: strips grown greedily from the least connected faces
// over the adjacency database, each kept in its faces' winding, then joined
// into one strip with degenerate triangles.
#pragma once

#include <cstdint>

#include "External/Tristripper/Adjacency.h"
#include "Runtime/Utilities/dynamic_array.h"

class CustomArray;

struct STRIPERCREATE
{
    uint32_t NbFaces = 0;
    const uint32_t* DFaces = nullptr;
    // Wins over DFaces when both are set.
    const uint16_t* WFaces = nullptr;
};

struct STRIPERRESULT
{
    uint32_t NbStrips = 0;
    uint32_t* StripLengths = nullptr;
    uint32_t* StripRuns = nullptr;
};

// The scratch of the best-strip search, reused from face to face.
struct BestStripCache
{
    BestStripCache();
    dynamic_array<uint32_t> strips[3];
    dynamic_array<uint32_t> faces[3];
    // The global tags with the faces of the current trial tagged too.
    dynamic_array<uint8_t> tags;
};

class Striper
{
public:
    Striper();
    ~Striper();
    Striper(const Striper&) = delete;
    Striper& operator=(const Striper&) = delete;

    bool Init(const STRIPERCREATE& create);
    // The result points into the striper: one strip of SingleStripLength
    // indices, valid until the next Init or the destructor.
    bool Compute(STRIPERRESULT& result);
    void FreeUsedRam();

private:
    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, uint8_t* tags, int parity);
    bool ConnectAllStrips(STRIPERRESULT& result);

    Orvik::Adjacencies* m_Adj;
    uint8_t* m_Tags;
    uint32_t m_NbStrips;
    CustomArray* m_StripLengths;
    CustomArray* m_StripRuns;
    uint32_t m_TotalLength;
    CustomArray* m_SingleStrip;
};
