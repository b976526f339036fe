/*
 * Packs text and integers into an integer stream by copying raw memory; no counts are stored, so a
 * reader must already know them.
 */
#include "Runtime/Profiler/SerializationUtility.h"

#include <cstring>

void WriteString(dynamic_array<int, 4ul>& array, const char* text)
{
    size_t length = std::strlen(text);
    size_t start = array.size();
    // The extra integer makes room for the terminator: 3 characters take one integer, 4 take two.
    size_t count = length / 4 + 1;
    array.resize_initialized(start + count, 0);
    if (array.size() != start + count)
        return; // refused (logged by the array)
    std::memcpy(array.data() + start, text, length + 1);
}

void WriteIntArray(dynamic_array<int, 4ul>& array, const int* values, int count)
{
    if (count <= 0)
        return;
    array.insert(array.end(), values, values + count);
}

void ReadIntArray(const int** cursor, int* destination, int count)
{
    if (count <= 0)
        return;
    std::memcpy(destination, *cursor, static_cast<size_t>(count) * sizeof(int));
    *cursor += count;
}
