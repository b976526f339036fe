// The small asset the loading benchmarks read: an int, a float and a
// reference, written to a serialized file without type trees so every object
// is read streamed.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeUtility.h"

const int kSmallBenchAssetClassID = 296;
// m_Value, m_Weight, m_Ref (file index, local ID).
const size_t kSmallBenchAssetBytes = 4 + 4 + 4 + 8;

class SmallBenchAsset : public EditorExtension
{
public:
    SmallBenchAsset(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kSmallBenchAssetClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    SInt32 m_Value = 0;
    float m_Weight = 0;
    PPtr<Object> m_Ref;
};

// Registers the engine's classes (once) and the benchmark asset class, and
// starts the persistent manager when none runs yet.
void InitializeSmallBenchAssetEngine();

// Writes `count` assets with local IDs 1..count, each referring to the next
// (the last to the first). Appends every object's bytes to `allBytes` when
// given. False when the file could not be written.
bool WriteSmallBenchAssetFile(const std::string& path, int count, std::vector<UInt8>* allBytes);

// A new temporary folder "/tmp/<prefix>-XXXXXX"; empty on failure.
std::string MakeBenchFolder(const std::string& prefix);
