// The client side of the master server's table service: row updates, table
// queries and row removal, each one message at high priority,
// reliable-ordered, channel 0. Updates (76) and queries (75) carry the
// service's three protocol-version bytes after the identifier; removal (77)
// does not. Answers (78 with a table, 79 unknown table, 80 wrong password)
// are the caller's to read.
#pragma once

#include <cstdint>

#include "External/RakNet/PluginInterface.h"
#include "External/RakNet/RakNetTypes.h"
#include "External/RakNet/TableSerializer.h"

namespace RakNet
{
enum
{
    kIdDatabaseQueryRequest = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryReply = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
    kMaxTableNameLength = 32,
};

// How an update treats an existing row.
enum RowUpdateMode : uint8_t
{
    RUM_UPDATE_EXISTING_ROW = 0,
    RUM_UPDATE_OR_ADD_ROW = 1,
    RUM_ADD_NEW_ROW = 2,
};

class LightweightDatabaseClient : public PluginInterface
{
public:
    // The version bytes go out as given; a null version sends zeros.
    bool QueryTable(const char* tableName, const unsigned char version[3], const char* password, const SystemAddress& to, bool broadcast);
    bool UpdateRow(const char* tableName, const unsigned char version[3], const char* password, RowUpdateMode mode, bool hasRowId,
                   uint32_t rowId, const DatabaseCellUpdate* cells, unsigned char cellCount, const SystemAddress& to, bool broadcast);
    bool RemoveRow(const char* tableName, const char* password, uint32_t rowId, const SystemAddress& to, bool broadcast);

private:
    bool Send(const BitStream& message, const SystemAddress& to, bool broadcast);
};
} // namespace RakNet
