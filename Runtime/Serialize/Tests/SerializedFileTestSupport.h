// Objects, files and helpers shared by the serialized-file tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// An asset with ints, floats, strings, arrays and references, reporting a
// class ID of the test's choosing (TextAsset unless told otherwise). Strings
// in the tests have lengths that are multiples of 4, so that files whose
// type trees carry no alignment flags (format 3) still read them.
class FileTestAsset : public NamedObject
{
public:
    FileTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return m_ClassID; }
    void Reset() override { ++resetCount; }

    DECLARE_OBJECT_SERIALIZE()

    int m_ClassID = CLASS_TextAsset;
    SInt32 m_Int = 0;
    float m_Float = 0;
    std::vector<SInt32> m_Values;
    OrvikStr m_Text;
    PPtr<Object> m_Ref;
    std::vector<PPtr<Object>> m_Refs;
    int resetCount = 0;
};

template <class TransferFunction> void FileTestAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_Float, "m_Float");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Ref, "m_Ref");
    transfer.Transfer(m_Refs, "m_Refs");
}

// An older layout of the same class: fewer fields, another order.
class FileTestOldAsset : public NamedObject
{
public:
    FileTestOldAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return CLASS_TextAsset; }

    DECLARE_OBJECT_SERIALIZE()

    OrvikStr m_Text;
    SInt32 m_Int = 0;
    SInt32 m_Dropped = 0;
};

template <class TransferFunction> void FileTestOldAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_Dropped, "m_Dropped");
}

// Reads an array from the resource image "res" and a streamed range of "resS".
class FileTestImageAsset : public NamedObject
{
public:
    FileTestImageAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return CLASS_Texture2D; }

    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<UInt8> m_Pixels;
    StreamedResource m_Stream;
};

template <class TransferFunction> void FileTestImageAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsReading() && !TransferFunction::IsSafeBinaryRead())
        transfer.GetCachedReader().SetActiveResourceImage(kResourceImageNotStreamed);
    transfer.Transfer(m_Pixels, "m_Pixels");
    transfer.Transfer(m_Stream, "m_Stream");
}

// Creates objects and destroys them with the scope.
struct FileTestObjects
{
    std::vector<Object*> objects;

    template <class T> T* Make()
    {
        T* object = ORVIK_NEW(T, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(object);
        objects.push_back(object);
        return object;
    }
    FileTestAsset* MakeAsset(int classID = CLASS_TextAsset)
    {
        FileTestAsset* asset = Make<FileTestAsset>();
        asset->m_ClassID = classID;
        Object::CalculateCachedClassID(asset);
        return asset;
    }
    ~FileTestObjects()
    {
        for (Object* object : objects)
            DestroySingleObject(object);
    }
};

inline std::string FileTestPath(const std::string& name)
{
    return GetTestHome() + "/" + name;
}

inline void SaveBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
    }
    std::fclose(file);
}

inline std::vector<UInt8> LoadBytes(const std::string& path)
{
    std::vector<UInt8> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    UInt8 buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) != 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// Releases the file with the scope.
struct OpenedFile
{
    SerializedFile* file = nullptr;
    bool ok = false;

    OpenedFile(const std::string& path, TransferInstructionFlags options = kNoTransferInstructionFlags, SInt32 readOffset = 0,
               SInt32 readEnd = -1, const ResourceImageGroup& group = ResourceImageGroup())
    {
        file = ORVIK_NEW(SerializedFile, kMemSerialization)();
        ok = file->InitializeRead(path, group, 7168, 2, options, readOffset, readEnd);
    }
    ~OpenedFile() { file->Release(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    SerializedFile* operator->() const { return file; }
};

// Writes the file's bytes to a test path and opens it.
inline std::string WriteTestFile(const SerializedFileWriter& writer, const std::string& name)
{
    const std::string path = FileTestPath(name);
    std::string error;
    if (!writer.WriteToFile(path, &error))
        return std::string();
    return path;
}
