// One routine describes a state for both directions: each Serialize call reads
// or writes one value on a bit stream. With a state record (the last value of
// every field in call order) an unchanged value travels as a single 0 bit and
// floats count as unchanged while they stay within a tolerance, so reliable
// state updates carry only what moved. The packer owns nothing: the stream,
// the new record and the previous record's bytes belong to the caller.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace RakNet
{
class BitStream;
}

class BitstreamPacker
{
public:
    // Strings travel through the string compressor with this limit (the
    // terminating NUL counted), so at most 4095 characters arrive.
    static const int kMaxStringLength = 4096;

    // `newRecord` null: no record, every value travels in full.
    BitstreamPacker(RakNet::BitStream& stream, std::vector<char>* newRecord, const char* previousRecord, int previousSize, bool isReading);
    BitstreamPacker(RakNet::BitStream& stream, bool isReading);
    void Init(RakNet::BitStream& stream, std::vector<char>* newRecord, const char* previousRecord, int previousSize, bool isReading);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    // Writing: a value was written in full (it changed, or there is no record).
    bool IsDifferent() const { return m_IsDifferent; }
    // Reading: false once a read ran out of bits or a typed read failed.
    bool HasNoErrors() const { return m_NoErrors; }
    // With a record, a missing value reads as its previous one.
    bool HasStateRecord() const { return m_WriteData != nullptr; }
    RakNet::BitStream& GetBitStream() { return *m_BitStream; }

    void Serialize(bool& value);
    void Serialize(unsigned char& value);
    void Serialize(short& value);
    void Serialize(unsigned int& value);
    void Serialize(float& value, float maxDelta = 0.0f);
    void Serialize(Vector3f& value, float maxDelta = 0.0f);
    void Serialize(Quaternionf& value, float maxDelta = 0.0f);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // `length` bytes as they are; the length itself does not travel. With a
    // record the bytes still travel in full and are recorded with their length.
    void Serialize(char* bytes, int& length);

    // Record entries at the read position of the previous record (zero beyond
    // its end, the position advancing by the entry's size) and at the write
    // position of the new one.
    void ReadPackState(bool& value);
    void ReadPackState(unsigned char& value);
    void ReadPackState(short& value);
    void ReadPackState(unsigned int& value);
    void ReadPackState(float& value);
    void ReadPackState(Vector3f& value);
    // (0, 0, 0, 1) when the entry is not wholly inside the record.
    void ReadPackState(Quaternionf& value);
    void ReadPackState(NetworkViewID& value);
    // Empty, the position unchanged, when the length field lies beyond the
    // end; the bytes only when wholly inside; else past 4 + length.
    void ReadPackState(std::string& value);
    void ReadPackState(std::vector<char>& bytes);

    void WritePackState(bool value);
    void WritePackState(unsigned char value);
    void WritePackState(short value);
    void WritePackState(unsigned int value);
    void WritePackState(float value);
    void WritePackState(const Vector3f& value);
    void WritePackState(const Quaternionf& value);
    void WritePackState(const NetworkViewID& value);
    void WritePackState(const std::string& value);
    void WritePackState(const char* bytes, int length);

private:
    template <typename T> void ReadEntry(T& value);
    void WriteRaw(const void* bytes, size_t size);
    template <typename T> void SerializeWithChangeBit(T& value);
    bool ReadString(std::string& value);

    RakNet::BitStream* m_BitStream = nullptr;
    int m_ReadPos = 0;
    const char* m_ReadData = nullptr;
    int m_ReadSize = 0;
    std::vector<char>* m_WriteData = nullptr;
    int m_WritePos = 0;
    bool m_IsDifferent = false;
    bool m_IsReading = false;
    bool m_NoErrors = true;
};
