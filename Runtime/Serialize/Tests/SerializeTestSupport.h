// Shared helpers of the serialization tests: logged-error capture and short
// ways to write, read and describe a value with each visitor.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

// Collects the errors logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Active() = this;
        RegisterLogCallback(Capture, true);
    }
    ~LogCapture()
    {
        RegisterLogCallback(nullptr, false);
        Active() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Errors() const { return m_Errors; }
    int Count(const std::string& fragment) const
    {
        int count = 0;
        for (const std::string& error : m_Errors)
            count += error.find(fragment) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static LogCapture*& Active()
    {
        static LogCapture* s_Active = nullptr;
        return s_Active;
    }
    static void Capture(const std::string& message, const std::string&, int logType)
    {
        if (Active() != nullptr && (logType == LogType_Error || logType == LogType_Assert))
            Active()->m_Errors.push_back(message);
    }
    std::vector<std::string> m_Errors;
};

inline const char* const kCorruptMessage = "is corrupted! Remove it and launch orvik again!\n[Position out of bounds!]";

template <bool kSwap = false, class T>
dynamic_array<UInt8> WriteToBytes(T& data, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(data, "Base");
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads `data` from the bytes; returns the reader's final position.
template <bool kSwap = false, class T>
size_t ReadFromBytes(T& data, const dynamic_array<UInt8>& bytes, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(flags);
    reader.InitRead(memory, 0, bytes.size());
    read.Transfer(data, "Base");
    return reader.End();
}

template <class T> void GenerateTree(T& data, TypeTree& tree, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    ProxyTransfer proxy(tree, flags, &data, sizeof(T));
    proxy.Transfer(data, "Base");
}

template <class T> std::string DescribeTree(T& data, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    TypeTree tree;
    GenerateTree(data, tree, flags);
    std::string text;
    tree.Root().DebugPrint(text);
    return text;
}

// Reads `data` by name against a stored tree; returns the reader's final position.
template <class T>
size_t SafeReadFromBytes(T& data, const TypeTree& stored, const dynamic_array<UInt8>& bytes,
                         TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), flags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    read.Transfer(data, "Base");
    return reader.End();
}

inline dynamic_array<UInt8> Bytes(std::initializer_list<int> values)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    for (int v : values)
        bytes.push_back(static_cast<UInt8>(v));
    return bytes;
}

template <class T> void AppendRaw(dynamic_array<UInt8>& bytes, const T& value)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}
