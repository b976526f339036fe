/*
 * Stores a tree's wind settings as named values and keeps two hashes of them up to date. The
 * asset's transfer hands the name to its base, then walks the nested settings down to single
 * floats and flags, so one set of routines fixes names and order for reading and writing alike. A
 * read only marks the hashes stale; the first hash query afterwards recomputes both, and later
 * queries return the cached values. The order of the transfer calls is the stored layout, so it
 * must match the declared fields.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// The stored names of one curve's ten points: "<name>_0" … "<name>_9".
#define ORVIK_WIND_CURVE_NAMES(NAME)                                                                                                       \
    {                                                                                                                                      \
        NAME "_0", NAME "_1", NAME "_2", NAME "_3", NAME "_4", NAME "_5", NAME "_6", NAME "_7", NAME "_8", NAME "_9"                       \
    }

namespace
{
// The manager starts and ends with the runtime. Registered here, in the file
// every player links with the class, so that it is never left out.
RegisterRuntimeInitializeAndCleanup s_SpeedTreeWindManagerCallbacks(InitializeSpeedTreeWindManager, DestroySpeedTreeWindManager, 0);

// Exactly ten names, a bound that TransferCurve's reference parameter also checks, so a table of
// another size does not compile.
typedef const char* const CurveNames[SpeedTreeWind::kCurvePoints];

// Unlike the other curves, these are stored without the member's name: m_afOscillation[3][7] goes
// by "Oscillation3_7".
const CurveNames kOscillationNames[SpeedTreeWind::kOscillators] = {
    ORVIK_WIND_CURVE_NAMES("Oscillation0"), ORVIK_WIND_CURVE_NAMES("Oscillation1"), ORVIK_WIND_CURVE_NAMES("Oscillation2"),
    ORVIK_WIND_CURVE_NAMES("Oscillation3"), ORVIK_WIND_CURVE_NAMES("Oscillation4"), ORVIK_WIND_CURVE_NAMES("Oscillation5"),
    ORVIK_WIND_CURVE_NAMES("Oscillation6"), ORVIK_WIND_CURVE_NAMES("Oscillation7"), ORVIK_WIND_CURVE_NAMES("Oscillation8"),
    ORVIK_WIND_CURVE_NAMES("Oscillation9"),
};
CurveNames kGlobalDistanceNames = ORVIK_WIND_CURVE_NAMES("m_afGlobalDistance");
CurveNames kGlobalDirectionAdherenceNames = ORVIK_WIND_CURVE_NAMES("m_afGlobalDirectionAdherence");
CurveNames kFrondRippleDistanceNames = ORVIK_WIND_CURVE_NAMES("m_afFrondRippleDistance");
// The tables from here on serve both branch levels or both leaf groups. The names repeat between
// the two, and only the enclosing name, such as "BranchLevel1" or "BranchLevel2", tells them
// apart.
CurveNames kDistanceNames = ORVIK_WIND_CURVE_NAMES("m_afDistance");
CurveNames kDirectionAdherenceNames = ORVIK_WIND_CURVE_NAMES("m_afDirectionAdherence");
CurveNames kWhipNames = ORVIK_WIND_CURVE_NAMES("m_afWhip");
CurveNames kRippleDistanceNames = ORVIK_WIND_CURVE_NAMES("m_afRippleDistance");
CurveNames kTumbleFlipNames = ORVIK_WIND_CURVE_NAMES("m_afTumbleFlip");
CurveNames kTumbleTwistNames = ORVIK_WIND_CURVE_NAMES("m_afTumbleTwist");
CurveNames kTumbleDirectionAdherenceNames = ORVIK_WIND_CURVE_NAMES("m_afTumbleDirectionAdherence");
CurveNames kTwitchThrowNames = ORVIK_WIND_CURVE_NAMES("m_afTwitchThrow");

// A curve is stored point by point, one float each.
template <class TransferFunction> void TransferCurve(TransferFunction& transfer, float* curve, const CurveNames& names)
{
    // Point k is the curve's value at strength k / 9, so the tenth point, k = 9, belongs to full
    // strength 1.
    for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
        transfer.Transfer(curve[k], names[k]);
}
} // namespace

#undef ORVIK_WIND_CURVE_NAMES

// Takes 33 floats, 132 bytes: three curves of ten, then three single values.
template <class TransferFunction> void SpeedTreeWind::SBranchWindLevel::Transfer(TransferFunction& transfer)
{
    TransferCurve(transfer, m_afDistance, kDistanceNames);
    TransferCurve(transfer, m_afDirectionAdherence, kDirectionAdherenceNames);
    TransferCurve(transfer, m_afWhip, kWhipNames);
    transfer.Transfer(m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(m_fTwitch, "m_fTwitch");
    transfer.Transfer(m_fTwitchFreqScale, "m_fTwitchFreqScale");
}

// Takes 56 floats, 224 bytes: five curves of ten, then six single values.
template <class TransferFunction> void SpeedTreeWind::SWindGroup::Transfer(TransferFunction& transfer)
{
    TransferCurve(transfer, m_afRippleDistance, kRippleDistanceNames);
    TransferCurve(transfer, m_afTumbleFlip, kTumbleFlipNames);
    TransferCurve(transfer, m_afTumbleTwist, kTumbleTwistNames);
    TransferCurve(transfer, m_afTumbleDirectionAdherence, kTumbleDirectionAdherenceNames);
    TransferCurve(transfer, m_afTwitchThrow, kTwitchThrowNames);
    transfer.Transfer(m_fTwitchSharpness, "m_fTwitchSharpness");
    // The roll values must stay although the shader table leaves them out: without these four,
    // m_fLeewardScalar and everything stored after it would move 16 bytes forward.
    transfer.Transfer(m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(m_fLeewardScalar, "m_fLeewardScalar");
}

// Takes 333 floats, 1332 bytes, with no padding between them. The byte positions given below count
// from the start of this block.
template <class TransferFunction> void SpeedTreeWind::SParams::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    // Oscillator by oscillator, so point k of oscillator i lies at byte 16 + 40 × i + 4 × k: for i
    // = 2 and k = 5 that is 16 + 80 + 20 = 116.
    for (int i = 0; i < kOscillators; ++i)
        TransferCurve(transfer, m_afOscillation[i], kOscillationNames[i]);
    transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    TransferCurve(transfer, m_afGlobalDistance, kGlobalDistanceNames);
    TransferCurve(transfer, m_afGlobalDirectionAdherence, kGlobalDirectionAdherenceNames);
    // The four nested blocks start at bytes 504, 636, 768 and 992, and the frond curve follows at
    // 1216.
    transfer.Transfer(BranchLevel1, "BranchLevel1");
    transfer.Transfer(BranchLevel2, "BranchLevel2");
    transfer.Transfer(LeafGroup1, "LeafGroup1");
    transfer.Transfer(LeafGroup2, "LeafGroup2");
    TransferCurve(transfer, m_afFrondRippleDistance, kFrondRippleDistanceNames);
    transfer.Transfer(m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    // The ten rolling values take 40 bytes; leaving them out would pull the gust settings from
    // byte 1304 to 1264.
    transfer.Transfer(m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    // SpeedTreeWind::SetGustFrequency writes this stored value, so calling it on an asset's m_Wind
    // must be followed by SetHashesDirty. EnableGusting changes only state, which is not stored.
    transfer.Transfer(m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(m_fGustFallScalar, "m_fGustFallScalar");
}

// Parameters, anchor, length and options add up to 1332 + 12 + 4 + 28 = 1376 bytes, which is
// kSettingsSize. The running state, such as current strength, gust times and phases, is left out,
// so loading does not restore it.
template <class TransferFunction> void SpeedTreeWind::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_sParams, "m_sParams");
    transfer.Transfer(m_afBranchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(m_afBranchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(m_afBranchWindAnchor[2], "BranchWindAnchor2");
    transfer.Transfer(m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    // One byte per option, placed by its enum value. A new option in the middle of EOptions would
    // shift the later ones, and kOptionNames has to keep the same order.
    for (int i = 0; i < NUM_WIND_OPTIONS; ++i)
        transfer.Transfer(m_abOptions[i], kOptionNames[i]);
}

// The zero hashes are never handed out, because the dirty flag makes the first query compute real
// ones.
SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SettingsHash(0), m_GlobalWindHash(0), m_HashesDirty(true)
{
}

SpeedTreeWindAsset::~SpeedTreeWindAsset()
{
    ThreadedCleanup();
}

// The early return for the remapping visitor also leaves the hash flag alone. Writers pass through
// without setting it, since saving changes no settings.
template <class TransferFunction> void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // No references: the remapping visitor sees only the name's part.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Wind, "m_Wind");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Asks about the property transferred just before, so nothing may be transferred between
        // m_Wind and this test. If "m_Wind" was not found, the settings are unchanged and the
        // cached hashes still hold.
        if (transfer.DidReadLastProperty())
            m_HashesDirty = true;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        m_HashesDirty = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SpeedTreeWindAsset)

Object* SpeedTreeWindAsset::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    // The label is used twice, for the allocation and for the object itself.
    return ORVIK_NEW_ALIGNED(SpeedTreeWindAsset, label, 16)(label, mode);
}

void SpeedTreeWindAsset::RegisterClass()
{
    // The base class must be known before a class that names it as parent. The check keeps it from
    // being registered again when another derived class came first.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_SpeedTreeWindAsset, CLASS_NamedObject, "SpeedTreeWindAsset", sizeof(SpeedTreeWindAsset), PRODUCE, false,
                          false);
}

void RegisterClass_SpeedTreeWindAsset()
{
    // Only hands over the functions; the class enters the registry when RegisterClass is called.
    RegisterInitializeClassCallback(CLASS_SpeedTreeWindAsset, SpeedTreeWindAsset::RegisterClass, SpeedTreeWindAsset::InitializeClass,
                                    nullptr, SpeedTreeWindAsset::CleanupClass);
}

// Although const, this writes the mutable cache, so calls from several threads need ordering from
// outside.
void SpeedTreeWindAsset::UpdateHashes() const
{
    if (!m_HashesDirty)
        return;
    // Both hashes are renewed together because they share one flag: clearing it after renewing
    // just one would leave the other stale for good.
    m_SettingsHash = m_Wind.ComputeHash();
    m_GlobalWindHash = m_Wind.ComputeGlobalWindHash();
    m_HashesDirty = false;
}

uint32_t SpeedTreeWindAsset::ComputeHash() const
{
    // Must come before the read. After a load, this call computes both hashes, and a following
    // ComputeGlobalWindHash only returns its cached value until the flag is set again.
    UpdateHashes();
    return m_SettingsHash;
}

uint32_t SpeedTreeWindAsset::ComputeGlobalWindHash() const
{
    UpdateHashes();
    return m_GlobalWindHash;
}
