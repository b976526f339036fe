/*
 * Builds the table service's request messages and hands them to the attached peer. Each of the
 * three public calls writes the shared header and then its own fields into a local bit stream, and
 * passes that to Send. No request state is kept between calls, so a true result means only that
 * the peer took the message for some connection; the answer arrives later as a packet.
 */
#include "External/RakNet/LightweightDatabaseClient.h"

#include <cstring>

#include "External/RakNet/PeerInterface.h"
#include "External/RakNet/StringCompressor.h"

namespace RakNet
{
namespace
{
// A null version leaves the three bytes out, which is how RemoveRow differs from the other two.
// The password flag is a single bit, so the fields after it do not start on a byte boundary.
void WriteHeader(BitStream& out, uint8_t id, const unsigned char* version, const char* tableName, const char* password)
{
    out.Write(id);
    if (version)
        for (int i = 0; i < 3; ++i)
            out.Write(uint8_t(version[i]));
    StringCompressor::EncodeString(tableName ? tableName : "", kMaxTableNameLength, &out);
    const bool hasPassword = password != nullptr && password[0] != '\0';
    out.Write(hasPassword);
    if (hasPassword)
        StringCompressor::EncodeString(password, kMaxTableNameLength, &out);
}

const unsigned char kNoVersion[3] = {0, 0, 0};
} // namespace

bool LightweightDatabaseClient::Send(const BitStream& message, const SystemAddress& to, bool broadcast)
{
    return m_Peer != nullptr && m_Peer->Send(&message, kPriorityHigh, kReliableOrdered, 0, to, broadcast);
}

bool LightweightDatabaseClient::QueryTable(const char* tableName, const unsigned char version[3], const char* password,
                                           const SystemAddress& to, bool broadcast)
{
    BitStream out;
    WriteHeader(out, kIdDatabaseQueryRequest, version ? version : kNoVersion, tableName, password);
    // All columns, no filters, no row IDs.
    out.Write(uint8_t(0));
    out.Write(uint8_t(0));
    out.Write(uint8_t(0));
    return Send(out, to, broadcast);
}

bool LightweightDatabaseClient::UpdateRow(const char* tableName, const unsigned char version[3], const char* password, RowUpdateMode mode,
                                          bool hasRowId, uint32_t rowId, const DatabaseCellUpdate* cells, unsigned char cellCount,
                                          const SystemAddress& to, bool broadcast)
{
    BitStream out;
    WriteHeader(out, kIdDatabaseUpdateRow, version ? version : kNoVersion, tableName, password);
    out.Write(uint8_t(mode));
    out.Write(hasRowId);
    if (hasRowId)
        out.Write(rowId);
    // A null cell array is sent as count 0, whatever cellCount says, so the count matches the
    // cells that follow.
    out.Write(uint8_t(cells ? cellCount : 0));
    for (unsigned i = 0; cells && i < cellCount; ++i)
        cells[i].Serialize(out);
    return Send(out, to, broadcast);
}

bool LightweightDatabaseClient::RemoveRow(const char* tableName, const char* password, uint32_t rowId, const SystemAddress& to,
                                          bool broadcast)
{
    BitStream out;
    WriteHeader(out, kIdDatabaseRemoveRow, nullptr, tableName, password);
    out.Write(rowId);
    return Send(out, to, broadcast);
}
} // namespace RakNet
