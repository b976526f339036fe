/*
 * Moves values between a bit stream and the caller's variables in either direction, optionally
 * against a record of the previous state. With a record, a Serialize call takes the field's old
 * value from the previous record, reads or writes the stream, then adds the resulting value to the
 * new record. Neither stream nor record carries type tags, so both sides must make the same calls
 * in the same order. Changes and read errors gather in two flags that stay set until Init.
 */
#include "Runtime/Network/BitstreamPacker.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/StringCompressor.h"

namespace
{
// The values' full wire forms.
void WireWrite(RakNet::BitStream& stream, unsigned char value)
{
    stream.Write(value);
}
void WireWrite(RakNet::BitStream& stream, short value)
{
    stream.Write(value);
}
void WireWrite(RakNet::BitStream& stream, unsigned int value)
{
    stream.Write(value);
}
void WireWrite(RakNet::BitStream& stream, float value)
{
    stream.Write(value);
}
void WireWrite(RakNet::BitStream& stream, const NetworkViewID& value)
{
    value.Write(stream);
}
bool WireRead(RakNet::BitStream& stream, unsigned char& value)
{
    return stream.Read(value);
}
bool WireRead(RakNet::BitStream& stream, short& value)
{
    return stream.Read(value);
}
bool WireRead(RakNet::BitStream& stream, unsigned int& value)
{
    return stream.Read(value);
}
bool WireRead(RakNet::BitStream& stream, float& value)
{
    return stream.Read(value);
}
bool WireRead(RakNet::BitStream& stream, NetworkViewID& value)
{
    // Decoding goes into a temporary, so a failed read leaves the caller's value as it was.
    NetworkViewID read;
    if (!read.Read(stream))
        return false;
    value = read;
    return true;
}
} // namespace

BitstreamPacker::BitstreamPacker(RakNet::BitStream& stream, std::vector<char>* newRecord, const char* previousRecord, int previousSize,
                                 bool isReading)
{
    Init(stream, newRecord, previousRecord, previousSize, isReading);
}

BitstreamPacker::BitstreamPacker(RakNet::BitStream& stream, bool isReading)
{
    Init(stream, nullptr, nullptr, 0, isReading);
}

void BitstreamPacker::Init(RakNet::BitStream& stream, std::vector<char>* newRecord, const char* previousRecord, int previousSize,
                           bool isReading)
{
    m_BitStream = &stream;
    m_WriteData = newRecord;
    m_ReadData = previousRecord;
    // A null pointer or a size of 0 or less means an empty record: entries then read as their
    // defaults, so a first state is compared with zeros and only its non-zero fields travel in
    // full.
    m_ReadSize = previousRecord != nullptr && previousSize > 0 ? previousSize : 0;
    m_ReadPos = 0;
    m_WritePos = 0;
    m_IsDifferent = false;
    m_IsReading = isReading;
    m_NoErrors = true;
}

// ---- record entries ----

template <typename T> void BitstreamPacker::ReadEntry(T& value)
{
    // The position never passes the size, so the difference is not negative and keeps its value in
    // the cast. An entry is read whole or not at all: with 3 bytes left, a 4-byte value becomes 0
    // and the position moves to the end.
    if (size_t(m_ReadSize - m_ReadPos) >= sizeof(T))
    {
        std::memcpy(&value, m_ReadData + m_ReadPos, sizeof(T));
        m_ReadPos += int(sizeof(T));
    }
    else
    {
        std::memset(&value, 0, sizeof(T));
        // From the end on every entry reads as zero, so the position stops there.
        m_ReadPos = m_ReadSize;
    }
}

void BitstreamPacker::ReadPackState(bool& value)
{
    // Read through a byte because a bool may only hold 0 or 1, while a recorded byte could have
    // another value; non-zero counts as true.
    unsigned char byte = 0;
    ReadEntry(byte);
    value = byte != 0;
}
void BitstreamPacker::ReadPackState(unsigned char& value)
{
    ReadEntry(value);
}
void BitstreamPacker::ReadPackState(short& value)
{
    ReadEntry(value);
}
void BitstreamPacker::ReadPackState(unsigned int& value)
{
    ReadEntry(value);
}
void BitstreamPacker::ReadPackState(float& value)
{
    ReadEntry(value);
}

void BitstreamPacker::ReadPackState(Vector3f& value)
{
    ReadEntry(value.x);
    ReadEntry(value.y);
    ReadEntry(value.z);
}

void BitstreamPacker::ReadPackState(Quaternionf& value)
{
    // Measured before the reads, because they move the position. With 12 bytes left, x, y and z
    // would be read and w would be 0; the result is replaced by the identity rotation instead.
    const bool inside = m_ReadSize - m_ReadPos >= int(4 * sizeof(float));
    ReadEntry(value.x);
    ReadEntry(value.y);
    ReadEntry(value.z);
    ReadEntry(value.w);
    if (!inside)
        value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void BitstreamPacker::ReadPackState(NetworkViewID& value)
{
    // Field by field in the order WritePackState uses, which keeps any padding of the struct out
    // of the record.
    ReadEntry(value.m_LevelPrefix);
    ReadEntry(value.m_ID);
    ReadEntry(value.m_Type);
}

void BitstreamPacker::ReadPackState(std::string& value)
{
    value.clear();
    if (m_ReadSize - m_ReadPos < 4)
        return;
    uint32_t length = 0;
    std::memcpy(&length, m_ReadData + m_ReadPos, 4);
    // Computed in 64 bits so that a huge length cannot wrap. With 10 bytes after the length field,
    // a length of 3 is copied, while 0xFFFFFFFF fails the comparison and ends the record.
    const int64_t bytesAt = int64_t(m_ReadPos) + 4;
    if (uint64_t(length) <= uint64_t(m_ReadSize - bytesAt))
    {
        value.assign(m_ReadData + bytesAt, length);
        m_ReadPos = int(bytesAt + length);
    }
    else
        m_ReadPos = m_ReadSize; // from the end on every entry reads as zero
}

void BitstreamPacker::ReadPackState(std::vector<char>& bytes)
{
    std::string text;
    ReadPackState(text);
    bytes.assign(text.begin(), text.end());
}

void BitstreamPacker::WriteRaw(const void* bytes, size_t size)
{
    // Without a record each WritePackState does nothing, so callers need not test for one.
    if (m_WriteData == nullptr)
        return;
    // Writing starts at the vector's beginning and grows it only when needed. A vector that was
    // longer before keeps its old bytes behind the last entry.
    const size_t end = size_t(m_WritePos) + size;
    if (m_WriteData->size() < end)
        m_WriteData->resize(end, 0);
    // An empty entry may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size != 0)
        std::memcpy(m_WriteData->data() + m_WritePos, bytes, size);
    m_WritePos = int(end);
}

void BitstreamPacker::WritePackState(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    WriteRaw(&byte, 1);
}
void BitstreamPacker::WritePackState(unsigned char value)
{
    WriteRaw(&value, sizeof(value));
}
void BitstreamPacker::WritePackState(short value)
{
    WriteRaw(&value, sizeof(value));
}
void BitstreamPacker::WritePackState(unsigned int value)
{
    WriteRaw(&value, sizeof(value));
}
void BitstreamPacker::WritePackState(float value)
{
    WriteRaw(&value, sizeof(value));
}

void BitstreamPacker::WritePackState(const Vector3f& value)
{
    WritePackState(value.x);
    WritePackState(value.y);
    WritePackState(value.z);
}

void BitstreamPacker::WritePackState(const Quaternionf& value)
{
    WritePackState(value.x);
    WritePackState(value.y);
    WritePackState(value.z);
    WritePackState(value.w);
}

void BitstreamPacker::WritePackState(const NetworkViewID& value)
{
    WriteRaw(&value.m_LevelPrefix, 4);
    WriteRaw(&value.m_ID, 4);
    WriteRaw(&value.m_Type, 4);
}

void BitstreamPacker::WritePackState(const std::string& value)
{
    WritePackState(value.data(), int(value.size()));
}

void BitstreamPacker::WritePackState(const char* bytes, int length)
{
    // A negative length is recorded as 0. The length goes first in the machine's own byte order,
    // so "abc" takes 4 + 3 = 7 bytes.
    const uint32_t size = length > 0 ? uint32_t(length) : 0;
    WriteRaw(&size, 4);
    WriteRaw(bytes, size);
}

// ---- values ----

void BitstreamPacker::Serialize(bool& value)
{
    if (m_WriteData != nullptr)
    {
        // A bool has no change bit, since that would cost as much as the value. The old value
        // serves only to set m_IsDifferent, but it must be read in both directions to keep later
        // entries aligned.
        bool previous = false;
        ReadPackState(previous);
        if (m_IsReading)
        {
            if (!m_BitStream->Read(value))
                m_NoErrors = false;
        }
        else
        {
            m_BitStream->Write(value);
            if (value != previous)
                m_IsDifferent = true;
        }
        WritePackState(value);
        return;
    }
    if (m_IsReading)
    {
        if (!m_BitStream->Read(value))
            m_NoErrors = false;
    }
    else
    {
        m_BitStream->Write(value);
        m_IsDifferent = true;
    }
}

// Sends a 0 bit for a value equal to the recorded one, and a 1 bit followed by the full form
// otherwise. Without a record there is no change bit at all, so both sides must agree on whether
// one is used.
template <typename T> void BitstreamPacker::SerializeWithChangeBit(T& value)
{
    if (m_WriteData == nullptr)
    {
        if (m_IsReading)
        {
            if (!WireRead(*m_BitStream, value))
                m_NoErrors = false;
        }
        else
        {
            WireWrite(*m_BitStream, value);
            m_IsDifferent = true;
        }
        return;
    }
    T previous;
    ReadPackState(previous);
    if (m_IsReading)
    {
        bool changed = false;
        if (!m_BitStream->Read(changed))
        {
            m_NoErrors = false;
            // After a failed read the old value stands in, so that the new record still gets a
            // defined entry; m_NoErrors tells the caller.
            value = previous;
        }
        else if (!changed)
            value = previous;
        else if (!WireRead(*m_BitStream, value))
        {
            m_NoErrors = false;
            value = previous;
        }
        // Recorded even when unchanged, because the next comparison needs every field at its
        // place.
        WritePackState(value);
        return;
    }
    if (value == previous)
    {
        m_BitStream->Write0();
        WritePackState(previous);
    }
    else
    {
        m_BitStream->Write1();
        WireWrite(*m_BitStream, value);
        WritePackState(value);
        m_IsDifferent = true;
    }
}

void BitstreamPacker::Serialize(unsigned char& value)
{
    SerializeWithChangeBit(value);
}
void BitstreamPacker::Serialize(short& value)
{
    SerializeWithChangeBit(value);
}
void BitstreamPacker::Serialize(unsigned int& value)
{
    SerializeWithChangeBit(value);
}
void BitstreamPacker::Serialize(NetworkViewID& value)
{
    SerializeWithChangeBit(value);
}

void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    if (m_WriteData == nullptr || m_IsReading)
    {
        // Reading needs no tolerance: the change bit says it all.
        SerializeWithChangeBit(value);
        return;
    }
    float previous = 0.0f;
    // With a maxDelta of 0.1 and a recorded 1.0, a value of 1.06 goes out as a 0 bit and 1.0 is
    // recorded again; a later 1.12 is 0.12 away and is sent in full.
    ReadPackState(previous);
    // A NaN difference fails the test and counts as changed.
    if (std::fabs(value - previous) <= maxDelta)
    {
        m_BitStream->Write0();
        // The recorded value stays, so slow drift adds up until it passes the tolerance.
        WritePackState(previous);
    }
    else
    {
        m_BitStream->Write1();
        m_BitStream->Write(value);
        WritePackState(value);
        m_IsDifferent = true;
    }
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    // Each component has its own change bit, and the tolerance applies per axis, not to the
    // distance. A move along x alone costs one full float and two 0 bits.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    // Components are handled one by one, so a reader can combine new ones with older ones; nothing
    // here normalises the result.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

bool BitstreamPacker::ReadString(std::string& value)
{
    // The buffer starts as zeros and the assignment below stops at the first NUL, so the string
    // gets only the decoded characters.
    std::vector<char> text(kMaxStringLength, '\0');
    if (!RakNet::StringCompressor::DecodeString(text.data(), kMaxStringLength, m_BitStream, 0))
        return false;
    value.assign(text.data());
    return true;
}

void BitstreamPacker::Serialize(std::string& value)
{
    if (m_WriteData == nullptr)
    {
        if (m_IsReading)
        {
            if (!ReadString(value))
            {
                value.clear();
                m_NoErrors = false;
            }
        }
        else
        {
            RakNet::StringCompressor::EncodeString(value.c_str(), kMaxStringLength, m_BitStream, 0);
            m_IsDifferent = true;
        }
        return;
    }
    std::string previous;
    ReadPackState(previous);
    if (m_IsReading)
    {
        bool changed = false;
        std::string decoded;
        // Text follows only a set change bit, so the order of these tests matters: ReadString
        // after a 0 bit would consume the next field's bits.
        if (m_BitStream->Read(changed) && changed && ReadString(decoded))
            value = decoded;
        else
            value = previous;
    }
    else if (value == previous)
        m_BitStream->Write0();
    else
    {
        m_BitStream->Write1();
        RakNet::StringCompressor::EncodeString(value.c_str(), kMaxStringLength, m_BitStream, 0);
        m_IsDifferent = true;
    }
    WritePackState(value);
}

void BitstreamPacker::Serialize(char* bytes, int& length)
{
    // The clamp is written back through the reference, so the caller sees 0 as well.
    if (length < 0)
        length = 0;
    if (m_WriteData != nullptr)
    {
        // Recorded only to keep the following entries aligned.
        std::vector<char> previous;
        ReadPackState(previous);
    }
    if (m_IsReading)
    {
        // The reader must pass the length the writer used, or the values after it are read from
        // the wrong bit.
        if (!m_BitStream->Read(bytes, unsigned(length)))
            m_NoErrors = false;
    }
    else
    {
        m_BitStream->Write(bytes, unsigned(length));
        // Raw bytes are not compared with the record, so writing them counts as a change each
        // time.
        m_IsDifferent = true;
    }
    WritePackState(bytes, length);
}
