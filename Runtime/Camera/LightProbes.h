// The light probes asset (class 258): the baked spherical-harmonics lighting
// of a scene's probes, their tetrahedralization (inner tetrahedra and open
// cells beyond the hull) and the probe-set bookkeeping of the real-time GI.
// The walk through the cells and the blending of probe lighting at a point
// are in LightProbeInterpolation.cpp. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

class BaseRenderer;

// Three rows by four columns, kept column by column in memory and stored row by row.
struct Matrix3x4f
{
    float m_Data[12];

    Matrix3x4f()
    {
        for (float& value : m_Data)
            value = 0.0f;
    }
    // The nine elements, with a zero fourth column.
    explicit Matrix3x4f(const Matrix3x3f& other)
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = other.m_Data[i];
        m_Data[9] = m_Data[10] = m_Data[11] = 0.0f;
    }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    // The stored order differs from the memory order: never copied as a block.
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = {{"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row][column]);
    }
};

// One cell. indices[3] >= 0: an inner tetrahedron whose matrix maps a point's
// offset from corner 3 to the weights of corners 0..2. indices[3] < 0: an
// outer cell beyond the hull face (0, 1, 2); -1 marks rows that hold a
// cubic's coefficients, any other negative value a quadratic's.
// neighbors[i] is the cell across the face opposite corner i.
struct Tetrahedron
{
    int indices[4] = {0, 0, 0, 0};
    int neighbors[4] = {-1, -1, -1, -1};
    Matrix3x4f matrix;

    bool IsOuter() const { return indices[3] < 0; }

    static const char* GetTypeString() { return "Tetrahedron"; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndices[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighbors[i]);
        transfer.Transfer(matrix, "matrix");
    }
};

// The tetrahedral mesh of one probe set: its cells and, per probe on the
// hull, the direction in which the outer cells extend.
class ProbeSetTetrahedralization
{
public:
    ProbeSetTetrahedralization() : m_Tetrahedra(kMemDynamicArray), m_HullRays(kMemDynamicArray) {}

    void SetTetrahedra(const Tetrahedron* first, const Tetrahedron* last) { m_Tetrahedra.assign(first, last); }
    void SetHullRays(const Vector3f* first, const Vector3f* last) { m_HullRays.assign(first, last); }
    // SpookyHash V2 chained over every cell's 80 bytes, then every ray's 12;
    // zero for an empty tetrahedralization.
    Hash128 GetHash() const;
    // Frees both arrays.
    void Clear();

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
        transfer.Transfer(m_HullRays, "m_HullRays");
    }

    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int m_Offset = 0;
    int m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Hash, "m_Hash");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

class LightProbes : public NamedObject
{
public:
    typedef vector_map<Hash128, int> ProbeSetIndexMap;
    // Sorted by hash; equal hashes all stay.
    typedef std::vector<std::pair<Hash128, ProbeSetIndex>> PendingProbeSetMap;

    class LightProbeData
    {
    public:
        LightProbeData();
        LightProbeData(const LightProbeData& other);
        LightProbeData& operator=(const LightProbeData& other);

        int GetNumProbes() const { return static_cast<int>(m_Positions.size()); }
        // False for an index at or past the probe count.
        bool GetPosition(int index, const Vector3f*& position) const;
        void Clear();

        // The walk from `cellIndex` (read as the start, written with the cell
        // found, or where the walk stopped) to the cell holding `position`.
        void GetLightProbeInterpolationWeights(const Vector3f& position, int& cellIndex, Vector4f& weights, float& t, int& steps) const;

        // Checks every cell's corners against the positions (and an outer
        // cell's against the hull rays); drops the whole tetrahedralization
        // with an error when one fails. True when it was kept.
        bool ValidateTetrahedralization(const char* context);

        static const char* GetTypeString() { return "LightProbeData"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
            transfer.Transfer(m_ProbeSets, "m_ProbeSets");
            transfer.Transfer(m_Positions, "m_Positions");
            transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
        }

        ProbeSetTetrahedralization m_Tetrahedralization;
        dynamic_array<ProbeSetIndex> m_ProbeSets;
        dynamic_array<Vector3f> m_Positions;
        ProbeSetIndexMap m_NonTetrahedralizedProbeSetIndexMap;
    };

    LightProbes(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~LightProbes() override;

    const LightProbeData& GetData() const { return m_Data; }
    int GetNumProbes() const { return m_Data.GetNumProbes(); }
    const dynamic_array<Tetrahedron>& GetTetrahedra() const { return m_Data.m_Tetrahedralization.m_Tetrahedra; }

    // Takes the data and leaves one all-zero baked entry per probe.
    void SetLightProbeData(const LightProbeData& data);
    void ZeroBakedCoefficients();
    void SetBakedCoefficients(const SphericalHarmonicsL2* coefficients, int count);
    void SetBakedCoefficients(const dynamic_array<SphericalHarmonicsL1>& coefficients);
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }

    // Null detaches; an array whose length is not the probe count is ignored.
    // The array stays owned by the caller.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL1>* coefficients);
    const dynamic_array<SphericalHarmonicsL1>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    void ApplyFromSceneLoad() { SetPendingData(m_Data.m_ProbeSets); }
    void SetPendingData(const dynamic_array<ProbeSetIndex>& sets);
    const PendingProbeSetMap& GetPendingData() const { return m_PendingProbeSets; }
    // The offset of the set with that hash, or -1.
    static int GetPendingCoefficientsOffset(const PendingProbeSetMap& map, const Hash128& hash);
    // Offset in the low 32 bits and size in the high 32; (-1, 0) for a miss,
    // a set index past the sets or a range leaving the probe arrays.
    UInt64 GetNonTetrahedralizedProbeSetIndexOffsetAndSize(const Hash128& hash) const;

    // Adds the weighted lighting of the cell's probes to `result`.
    void InterpolateLightProbeCoefficients(int cellIndex, const Vector4f& weights, float realtimeWeight,
                                           SphericalHarmonicsL2& result) const;
    // Overwrites `result` with one probe's lighting (zero past the arrays).
    bool GetCombinedProbe(unsigned int probeIndex, float realtimeWeight, SphericalHarmonicsL2& result) const;
    void GetInterpolatedLightProbe(const Vector3f& position, float realtimeWeight, int& cellIndex, Vector4f& weights, float& t,
                                   SphericalHarmonicsL2& result) const;
    // Starts at the renderer's cached cell (not written back); the real-time
    // weight is the lightmap settings' indirect output scale.
    void GetInterpolatedLightProbe(const Vector3f& position, BaseRenderer* renderer, SphericalHarmonicsL2& result) const;

    int GetClassIDVirtualInternal() const override { return CLASS_LightProbes; }
    static int GetClassIDStatic() { return CLASS_LightProbes; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    LightProbeData m_Data;

private:
    // A probe's baked plus weighted real-time lighting, in the active colour space.
    void GetProbeLighting(unsigned int probe, float realtimeWeight, bool gamma, SphericalHarmonicsL2& out) const;

    // Rebuilds the gamma-space copy of the baked coefficients; every change of
    // them ends with it.
    void UpdateBakedGammaCoefficients();

    PendingProbeSetMap m_PendingProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    // Each baked probe converted to gamma space once, for gamma-space lookups
    // of probes without real-time lighting (a conversion costs two products of
    // the functions per channel, and a lookup needs four probes).
    dynamic_array<SphericalHarmonicsL2> m_BakedGammaCoefficients;
    const dynamic_array<SphericalHarmonicsL1>* m_RealtimeCoefficients;
};

// The weights of a point in an outer cell; `corners` are the positions of
// its corners 0..2. Weights (0, 0, 0, -1) for a point on the inner side.
void GetBarycentricCoordinatesForOuterCell(const Vector3f* corners[], const dynamic_array<Vector3f>& hullRays, const Vector3f& position,
                                           const Tetrahedron& cell, Vector4f& weights, float& t);

// The scene's light probes (through its lightmap settings), or null.
LightProbes* GetLightProbes();
