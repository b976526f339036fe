/*
 * Holds the light probe asset's data and keeps its derived parts consistent with it. Data arrives
 * through SetLightProbeData or a reading Transfer, and both validate the tetrahedralization before
 * the gamma copy of the baked coefficients is rebuilt. The baked setters also end with that
 * rebuild, so both arrays keep the same length and order. Probe sets are found by hash in two
 * ways: through a sorted pending list, and through a map whose stored indices and ranges are
 * checked before use.
 */
#include "Runtime/Camera/LightProbes.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SpookyV2.h"

// GetHash reads cells as raw memory: 16 bytes of indices, 16 of neighbors and 48 of matrix. A new
// field or padding would change the hashes.
static_assert(sizeof(Tetrahedron) == 80, "a cell hashes as its 80 bytes");
static_assert(sizeof(ProbeSetIndex) == 24, "probe sets are stored without padding");

// The tetrahedralization.

Hash128 ProbeSetTetrahedralization::GetHash() const
{
    // The two halves are both seed and result, so each call continues from the one before and the
    // order of cells and rays affects the hash.
    uint64_t h1 = 0, h2 = 0;
    for (const Tetrahedron& cell : m_Tetrahedra)
        SpookyHash::Hash128(&cell, sizeof(cell), &h1, &h2);
    for (const Vector3f& ray : m_HullRays)
        SpookyHash::Hash128(&ray, sizeof(ray), &h1, &h2);
    Hash128 hash;
    hash.hashData.u64[0] = h1;
    hash.hashData.u64[1] = h2;
    return hash;
}

void ProbeSetTetrahedralization::Clear()
{
    m_Tetrahedra.clear_dealloc();
    m_HullRays.clear_dealloc();
}

// The probe data.

LightProbes::LightProbeData::LightProbeData() : m_ProbeSets(kMemGI), m_Positions(kMemGI) {}

// Delegating first gives the arrays their memory label before the assignment fills them.
LightProbes::LightProbeData::LightProbeData(const LightProbeData& other) : LightProbeData()
{
    *this = other;
}

LightProbes::LightProbeData& LightProbes::LightProbeData::operator=(const LightProbeData& other)
{
    // Without this guard the arrays below would be assigned from their own ranges.
    if (this == &other)
        return *this;
    m_Tetrahedralization.m_Tetrahedra.assign(other.m_Tetrahedralization.m_Tetrahedra.begin(),
                                             other.m_Tetrahedralization.m_Tetrahedra.end());
    m_Tetrahedralization.m_HullRays.assign(other.m_Tetrahedralization.m_HullRays.begin(), other.m_Tetrahedralization.m_HullRays.end());
    m_ProbeSets.assign(other.m_ProbeSets.begin(), other.m_ProbeSets.end());
    m_Positions.assign(other.m_Positions.begin(), other.m_Positions.end());
    m_NonTetrahedralizedProbeSetIndexMap = other.m_NonTetrahedralizedProbeSetIndexMap;
    return *this;
}

bool LightProbes::LightProbeData::GetPosition(int index, const Vector3f*& position) const
{
    if (index < 0 || index >= GetNumProbes())
        return false;
    // The pointer refers into m_Positions, so it is good only until that array is changed or
    // freed. On failure the caller's pointer is left as it was.
    position = &m_Positions[index];
    return true;
}

void LightProbes::LightProbeData::Clear()
{
    m_Tetrahedralization.Clear();
    m_ProbeSets.clear_dealloc();
    m_Positions.clear_dealloc();
}

bool LightProbes::LightProbeData::ValidateTetrahedralization(const char* context)
{
    const dynamic_array<Tetrahedron>& cells = m_Tetrahedralization.m_Tetrahedra;
    const size_t positions = m_Positions.size();
    const size_t rays = m_Tetrahedralization.m_HullRays.size();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Tetrahedron& cell = cells[i];
        const bool outer = cell.IsOuter();
        bool valid = true;
        // An outer cell has three real corners, because its fourth index is only a negative
        // marker.
        for (int corner = 0; corner < (outer ? 3 : 4); ++corner)
        {
            // Unsigned: a negative index fails too.
            const size_t index = static_cast<size_t>(static_cast<unsigned int>(cell.indices[corner]));
            // Outer corners index the hull rays too: with 10 positions and 6 rays, corner 7 passes
            // in an inner cell and fails in an outer one. An index of -1 becomes 4294967295 and
            // fails either way.
            valid = valid && index < positions && (!outer || index < rays);
        }
        if (!valid)
        {
            ErrorStringMsg("The light probes '%s' hold a tetrahedralization whose cell %d names a probe or hull ray that does not exist "
                           "(%d probes, %d hull rays); the tetrahedralization is dropped and gives no probe lighting.",
                           context, static_cast<int>(i), static_cast<int>(positions), static_cast<int>(rays));
            // This empties the array that `cells` refers to, so the loop must not go on; the
            // message has already used the counts taken at the start.
            m_Tetrahedralization.Clear();
            return false;
        }
    }
    return true;
}

// The asset.

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_BakedCoefficients(kMemDynamicArray), m_BakedGammaCoefficients(kMemDynamicArray),
      m_RealtimeCoefficients(nullptr)
{
}

LightProbes::~LightProbes() {}

void LightProbes::SetLightProbeData(const LightProbeData& data)
{
    m_Data = data;
    m_Data.ValidateTetrahedralization(GetName());
    // The new entries hold no defined values until ZeroBakedCoefficients fills them, so the two
    // calls belong together.
    m_BakedCoefficients.resize_uninitialized(m_Data.m_Positions.size());
    ZeroBakedCoefficients();
}

void LightProbes::ZeroBakedCoefficients()
{
    // The loop below writes in place, so an array that does not own its memory is first reassigned
    // from its own contents.
    if (!m_BakedCoefficients.owns_data())
        m_BakedCoefficients.assign(m_BakedCoefficients.begin(), m_BakedCoefficients.end());
    for (SphericalHarmonicsL2& sh : m_BakedCoefficients)
        sh.SetZero();
    UpdateBakedGammaCoefficients();
}

void LightProbes::UpdateBakedGammaCoefficients()
{
    m_BakedGammaCoefficients.assign(m_BakedCoefficients.begin(), m_BakedCoefficients.end());
    for (SphericalHarmonicsL2& sh : m_BakedGammaCoefficients)
        sh.LinearToGammaSpace();
}

void LightProbes::SetBakedCoefficients(const SphericalHarmonicsL2* coefficients, int count)
{
    // A negative count is treated as zero and empties both the baked and the gamma array.
    m_BakedCoefficients.assign(coefficients, coefficients + std::max(count, 0));
    UpdateBakedGammaCoefficients();
}

void LightProbes::SetBakedCoefficients(const dynamic_array<SphericalHarmonicsL1>& coefficients)
{
    m_BakedCoefficients.resize_uninitialized(coefficients.size());
    for (size_t i = 0; i < coefficients.size(); ++i)
        m_BakedCoefficients[i].Expand(coefficients[i]);
    UpdateBakedGammaCoefficients();
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL1>* coefficients)
{
    // Only the pointer is kept, so the array must outlive its use here or be detached with null. A
    // length mismatch leaves the previously attached array in place.
    if (coefficients == nullptr)
        m_RealtimeCoefficients = nullptr;
    else if (coefficients->size() == m_Data.m_Positions.size())
        m_RealtimeCoefficients = coefficients;
}

void LightProbes::SetPendingData(const dynamic_array<ProbeSetIndex>& sets)
{
    m_PendingProbeSets.clear();
    m_PendingProbeSets.reserve(sets.size());
    for (const ProbeSetIndex& set : sets)
        m_PendingProbeSets.push_back(std::make_pair(set.m_Hash, set));
    // The binary search in GetPendingCoefficientsOffset relies on this order. Being stable, the
    // sort keeps sets with equal hashes in input order, so the search returns the first one given.
    std::stable_sort(m_PendingProbeSets.begin(), m_PendingProbeSets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

int LightProbes::GetPendingCoefficientsOffset(const PendingProbeSetMap& map, const Hash128& hash)
{
    auto found = std::lower_bound(map.begin(), map.end(), hash, [](const auto& entry, const Hash128& key) { return entry.first < key; });
    // lower_bound gives the first entry not less than the hash, which may belong to a different
    // set, so equality still has to be checked.
    if (found == map.end() || found->first != hash)
        return -1;
    return found->second.m_Offset;
}

UInt64 LightProbes::GetNonTetrahedralizedProbeSetIndexOffsetAndSize(const Hash128& hash) const
{
    SInt32 offset = -1;
    SInt32 size = 0;
    const ProbeSetIndexMap& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    auto found = map.lower_bound(hash);
    if (found != map.end() && found->first == hash)
    {
        // The index and the set's range come from data: a miss unless both fit.
        const SInt64 index = found->second;
        if (index >= 0 && index < static_cast<SInt64>(m_Data.m_ProbeSets.size()))
        {
            const ProbeSetIndex& set = m_Data.m_ProbeSets[index];
            // The sum is taken in 64 bits so that a large offset plus size cannot overflow. With
            // 10 positions, offset 6 and size 4 fit exactly, while size 5 is a miss.
            if (set.m_Offset >= 0 && set.m_Size >= 0 &&
                static_cast<SInt64>(set.m_Offset) + set.m_Size <= static_cast<SInt64>(m_Data.m_Positions.size()))
            {
                offset = set.m_Offset;
                size = set.m_Size;
            }
        }
    }
    // Going through UInt32 stops the -1 offset from sign-extending into the size half: a miss
    // packs to 0x00000000FFFFFFFF, and offset 6 with size 4 to 0x0000000400000006.
    return static_cast<UInt64>(static_cast<UInt32>(offset)) | (static_cast<UInt64>(static_cast<UInt32>(size)) << 32);
}

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    if constexpr (TransferFunction::IsReading())
    {
        // The gamma copy is not transferred, so it is rebuilt after each read. Validation runs
        // here as well because read data does not pass through SetLightProbeData.
        m_Data.ValidateTetrahedralization(GetName());
        UpdateBakedGammaCoefficients();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

Object* LightProbes::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LightProbes, label)(label, mode);
}

void LightProbes::RegisterClass()
{
    // The base class is registered first, and only if it has no type information yet.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_LightProbes, CLASS_NamedObject, "LightProbes", sizeof(LightProbes), PRODUCE, false, false);
}

void RegisterClass_LightProbes()
{
    // This only hands over the callback; the class itself is registered when
    // LightProbes::RegisterClass runs.
    RegisterInitializeClassCallback(CLASS_LightProbes, LightProbes::RegisterClass, nullptr, nullptr, nullptr);
}

LightProbes* GetLightProbes()
{
    // The settings are looked up on each call, so the result follows whichever asset they
    // currently hold.
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}
