/*
 * Encodes tables and single-cell updates into bit streams and decodes them again. Both paths share
 * SerializeCell and DeserializeCell, and column names go through StringCompressor. Columns are
 * written before rows because the reader needs each column's type to decode the cells under it.
 * The reader compares every count with the bits left before it sizes a container, and clears the
 * whole table at the first failure, so a caller never sees half a table.
 */
#include "External/RakNet/TableSerializer.h"

#include <cstring>

#include "External/RakNet/StringCompressor.h"

namespace RakNet
{
using DataStructures::Table;

namespace
{
// Checked on the raw byte before the cast to ColumnType, because the cell code treats whatever is
// not NUMERIC as a length and bytes.
bool KnownType(uint8_t type)
{
    return type == Table::NUMERIC || type == Table::STRING || type == Table::BINARY;
}
} // namespace

// The column type, not the cell's content, picks the encoding. Nothing in the bits tells a double
// from a length, so the reader must be given the same type.
void TableSerializer::SerializeCell(BitStream& out, const Table::Cell& cell, Table::ColumnType type)
{
    out.Write(!cell.isEmpty);
    if (cell.isEmpty)
        return;
    if (type == Table::NUMERIC)
        out.Write(cell.i);
    else
    {
        out.Write(uint32_t(cell.c.size()));
        out.Write(cell.c.data(), unsigned(cell.c.size()));
    }
}

bool TableSerializer::DeserializeCell(BitStream& in, Table::Cell& cell, Table::ColumnType type)
{
    cell.Clear();
    bool set = false;
    if (!in.Read(set))
        return false;
    if (!set)
        return true;
    if (type == Table::NUMERIC)
    {
        double value = 0;
        if (!in.Read(value))
            return false;
        cell.Set(value);
        return true;
    }
    uint32_t length = 0;
    // Tested before the string is allocated, so a false length cannot claim memory: with 47 bits
    // left, 5 bytes pass and 6 are refused.
    if (!in.Read(length) || length > in.GetNumberOfUnreadBits() / 8)
        return false;
    std::string bytes(length, '\0');
    if (length && !in.Read(bytes.data(), length))
        return false;
    cell.Set(bytes);
    return true;
}

void TableSerializer::SerializeTable(const Table& table, BitStream& out)
{
    out.Write(uint16_t(table.columns.size()));
    for (const Table::ColumnDescriptor& column : table.columns)
    {
        StringCompressor::EncodeString(column.columnName.c_str(), Table::kMaxColumnNameLength, &out);
        out.Write(uint8_t(column.columnType));
    }
    out.Write(uint32_t(table.rows.size()));
    for (const Table::Row& row : table.rows)
    {
        out.Write(row.rowID);
        for (size_t c = 0; c < table.columns.size(); ++c)
        {
            // A row with fewer cells than columns is filled up with unset cells, one bit each,
            // since the reader expects a cell for each column. Surplus cells are not written.
            static const Table::Cell kUnset;
            SerializeCell(out, c < row.cells.size() ? row.cells[c] : kUnset, table.columns[c].columnType);
        }
    }
}

bool TableSerializer::DeserializeTable(BitStream& in, Table& table)
{
    table.Clear();
    uint16_t columnCount = 0;
    // A column takes at least its name's length and its type: 24 bits.
    if (!in.Read(columnCount) || uint64_t(columnCount) * 24 > in.GetNumberOfUnreadBits())
        return false;
    table.columns.resize(columnCount);
    for (Table::ColumnDescriptor& column : table.columns)
    {
        char name[Table::kMaxColumnNameLength];
        uint8_t type = 0;
        if (!StringCompressor::DecodeString(name, sizeof(name), &in) || !in.Read(type) || !KnownType(type))
        {
            table.Clear();
            return false;
        }
        column.columnName = name;
        column.columnType = Table::ColumnType(type);
    }
    uint32_t rowCount = 0;
    // A row takes at least its ID and one bit per cell.
    if (!in.Read(rowCount) || uint64_t(rowCount) * (32 + uint64_t(columnCount)) > in.GetNumberOfUnreadBits())
    {
        table.Clear();
        return false;
    }
    // With 2 columns a row takes at least 34 bits, so 3 rows got here only if 102 bits remained.
    // The product is 64 bits wide because 32 bits could wrap and let a huge count pass.
    table.rows.resize(rowCount);
    for (Table::Row& row : table.rows)
    {
        if (!in.Read(row.rowID))
        {
            table.Clear();
            return false;
        }
        row.cells.resize(columnCount);
        for (size_t c = 0; c < columnCount; ++c)
            if (!DeserializeCell(in, row.cells[c], table.columns[c].columnType))
            {
                table.Clear();
                return false;
            }
    }
    return true;
}

void DatabaseCellUpdate::SetColumnName(const char* name)
{
    std::strncpy(columnName, name ? name : "", sizeof(columnName) - 1);
    // strncpy adds no terminator when the name fills the space, so longer names are cut to 63
    // characters here.
    columnName[sizeof(columnName) - 1] = '\0';
}

void DatabaseCellUpdate::Serialize(BitStream& out) const
{
    StringCompressor::EncodeString(columnName, Table::kMaxColumnNameLength, &out);
    out.Write(uint8_t(columnType));
    TableSerializer::SerializeCell(out, cellValue, columnType);
}

// Fields are filled as they are read, so after false the name and type may already be overwritten.
bool DatabaseCellUpdate::Deserialize(BitStream& in)
{
    uint8_t type = 0;
    if (!StringCompressor::DecodeString(columnName, sizeof(columnName), &in) || !in.Read(type) || !KnownType(type))
        return false;
    columnType = Table::ColumnType(type);
    return TableSerializer::DeserializeCell(in, cellValue, columnType);
}
} // namespace RakNet
