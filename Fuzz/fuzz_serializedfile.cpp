// Fuzzes the serialized-file reader: the input is a whole serialized file.
// It is opened (header, metadata, type trees, object table, script types,
// externals) and every object it lists is read into a test asset of the
// record's class and, when the class is producible, into an object of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzSerializedFileClass.h"
#include "Runtime/Serialize/SerializedFile.h"

IMPLEMENT_OBJECT_SERIALIZE(FuzzSerializedAsset)

namespace
{
std::string s_Path;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    const char* tmp = getenv("TMPDIR");
    s_Path = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_serializedfile." + std::to_string(getpid());
}

void ReadInto(SerializedFile& file, SInt64 localID, Object& object)
{
    const TypeTree* stored = nullptr;
    bool didSafeRead = false;
    file.ReadObject(localID, kCreateRegistered, false, &stored, &didSafeRead, object);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    FILE* out = std::fopen(s_Path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written)
        return 0;

    SerializedFile* file = ORVIK_NEW(SerializedFile, kMemSerialization)();
    // The built-in option skips the engine-version check: more of the
    // objects' reading is reached.
    const TransferInstructionFlags options = size % 2 == 0 ? kNoTransferInstructionFlags : kIsBuiltinResourcesFile;
    if (file->InitializeRead(s_Path, ResourceImageGroup(), 7168, 2, options))
    {
        dynamic_array<SInt64> ids(kMemTempAlloc);
        file->GetAllFileIDsUnchecked(&ids);
        for (SInt64 id : ids)
        {
            SInt32 classID = 0;
            LocalSerializedObjectIdentifier script;
            MemLabelId label;
            file->GetProduceData(id, classID, script, label);
            FuzzSerializedAsset* asset = ORVIK_NEW(FuzzSerializedAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
            asset->m_ClassID = classID > 0 && classID < kLargestClassIDBound ? classID : CLASS_TextAsset;
            Object::AllocateAndAssignInstanceID(asset);
            ReadInto(*file, id, *asset);
            DestroySingleObject(asset);

            if (Object* produced = Object::Produce(classID, 0, label, kCreateRegistered))
            {
                ReadInto(*file, id, *produced);
                DestroySingleObject(produced);
            }
        }
    }
    file->Release();
    return 0;
}
