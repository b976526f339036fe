// Tables of typed cells as the master server keeps them, and their encoding
// of ours in bit streams. A table is its columns (name and type) and its
// rows (an ID and one cell per column); a cell is set or unset and holds a
// number, text or bytes by its column's type.
//
// Encoding: the column count (16 bits); per column its name (string
// compressor, limit 64) and type (8 bits); the row count (32 bits); per row
// its ID (32 bits) and per column one cell (WriteCell).
// A cell: one bit telling whether it is set; a set numeric cell is a double,
// a text or binary cell a 32-bit length and that many bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "External/RakNet/BitStream.h"

namespace RakNet
{
namespace DataStructures
{
class Table
{
public:
    enum ColumnType : uint8_t
    {
        NUMERIC = 0,
        STRING = 1,
        BINARY = 2,
    };
    enum
    {
        kMaxColumnNameLength = 64,
    };

    struct Cell
    {
        bool isEmpty = true;
        double i = 0;
        // The text or the bytes of a text or binary cell.
        std::string c;

        void Clear()
        {
            isEmpty = true;
            i = 0;
            c.clear();
        }
        void Set(double value)
        {
            isEmpty = false;
            i = value;
            c.clear();
        }
        void Set(const std::string& bytes)
        {
            isEmpty = false;
            i = 0;
            c = bytes;
        }
        void Set(const char* bytes, size_t length) { Set(std::string(bytes, length)); }
        bool operator==(const Cell& o) const { return isEmpty == o.isEmpty && i == o.i && c == o.c; }
    };
    struct ColumnDescriptor
    {
        std::string columnName;
        ColumnType columnType = NUMERIC;
    };
    struct Row
    {
        uint32_t rowID = 0;
        std::vector<Cell> cells;
    };

    void Clear()
    {
        columns.clear();
        rows.clear();
    }

    std::vector<ColumnDescriptor> columns;
    std::vector<Row> rows;
};
} // namespace DataStructures

// One cell of a row update: the column it goes to and its value.
struct DatabaseCellUpdate
{
    char columnName[DataStructures::Table::kMaxColumnNameLength] = {};
    DataStructures::Table::ColumnType columnType = DataStructures::Table::NUMERIC;
    DataStructures::Table::Cell cellValue;

    void SetColumnName(const char* name);
    void Serialize(BitStream& out) const;
    // False for a short stream, an unknown type or a length past the bytes left.
    bool Deserialize(BitStream& in);
};

class TableSerializer
{
public:
    static void SerializeTable(const DataStructures::Table& table, BitStream& out);
    // Every count and length is checked against the bits that remain; a
    // table that does not decode is left empty and false returned.
    static bool DeserializeTable(BitStream& in, DataStructures::Table& table);
    static void SerializeCell(BitStream& out, const DataStructures::Table::Cell& cell, DataStructures::Table::ColumnType type);
    static bool DeserializeCell(BitStream& in, DataStructures::Table::Cell& cell, DataStructures::Table::ColumnType type);
};
} // namespace RakNet
