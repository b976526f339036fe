/*
 * Registers a three-field asset class with the engine and writes files of such assets for the
 * loading benchmarks. The writer builds each object's bytes by hand, so they must agree with what
 * Transfer reads, field for field. InitializeSmallBenchAssetEngine has to run before such a file
 * is loaded, since the engine creates the objects through the registered class.
 */
#include "Benchmarks/SmallBenchAsset.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Misc/RegisterAllClasses.h"

Object* SmallBenchAsset::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SmallBenchAsset, label)(label, mode);
}

void SmallBenchAsset::RegisterClass()
{
    Object::RegisterClass(kSmallBenchAssetClassID, CLASS_EditorExtension, "SmallBenchAsset", sizeof(SmallBenchAsset), &PRODUCE, false,
                          false);
}

// The order of these calls is the byte layout: value at 0, weight at 4, then the reference as file
// index at 8 and local ID at 12. A change here needs the same change in WriteSmallBenchAssetFile
// and kSmallBenchAssetBytes.
template <class TransferFunction> void SmallBenchAsset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Ref, "m_Ref");
}

IMPLEMENT_OBJECT_SERIALIZE(SmallBenchAsset)

void InitializeSmallBenchAssetEngine()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (Object::ClassIDToRTTI(CLASS_EditorExtension) == nullptr)
        RegisterAllClasses();
    // The base class CLASS_EditorExtension is registered by now. The check keeps a second call
    // from registering the asset class twice.
    if (Object::ClassIDToRTTI(kSmallBenchAssetClassID) == nullptr)
    {
        RegisterInitializeClassCallback(kSmallBenchAssetClassID, &SmallBenchAsset::RegisterClass, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
    }
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
}

bool WriteSmallBenchAssetFile(const std::string& path, int count, std::vector<UInt8>* allBytes)
{
    SerializedFileWriter writer(14, false, false);
    if (allBytes != nullptr)
        allBytes->reserve(allBytes->size() + static_cast<size_t>(count) * kSmallBenchAssetBytes);
    for (int i = 1; i <= count; ++i)
    {
        const SInt32 value = i;
        const float weight = i * 0.5f;
        const SInt32 fileIndex = 0;
        // Links the assets in a ring: with a count of 3, asset 1 refers to 2, 2 to 3 and 3 to 1. A
        // count of 0 never gets here, so there is no division by zero.
        const SInt64 localID = i % count + 1;
        std::vector<UInt8> bytes(kSmallBenchAssetBytes);
        std::memcpy(&bytes[0], &value, 4);
        std::memcpy(&bytes[4], &weight, 4);
        std::memcpy(&bytes[8], &fileIndex, 4);
        std::memcpy(&bytes[12], &localID, 8);
        if (allBytes != nullptr)
            allBytes->insert(allBytes->end(), bytes.begin(), bytes.end());
        writer.AddRawObject(i, kSmallBenchAssetClassID, bytes);
    }
    return writer.WriteToFile(path);
}

std::string MakeBenchFolder(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so the pattern must be a writable
    // string. The caller has to remove the folder.
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}
