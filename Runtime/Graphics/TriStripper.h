// Triangle lists to one strip and back. A strip of n indices holds n - 2
// triangles; triangle i is degenerate when two of its indices are equal, and
// a non-degenerate one winds (s[i], s[i+1], s[i+2]) at an even position and
// (s[i+1], s[i], s[i+2]) at an odd one.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

// Empties strip, then builds one strip of the n / 3 whole triangles. False
// for n = 0 and when the builder fails (an edge with three triangles, 2^30
// faces or more), with strip empty.
bool Stripify(const uint32_t* triangles, int n, std::vector<uint32_t>& strip);

// Non-degenerate triangles of the strip; 0 below three indices.
template <typename T> int CountTrianglesInStrip(const T* strip, int n);

// Writes the strip's triangles (three indices each) into out, at most
// capacity indices: a triangle that does not fit whole is not written.
// Returns the number of indices written.
template <typename T, typename U> int Destripify(const T* strip, int n, U* out, int capacity);
// Appends the strip's triangles after the vector's content.
template <typename T, typename U> void Destripify(const T* strip, int n, std::vector<U>& out);
template <typename T, typename U> void Destripify(const T* strip, int n, dynamic_array<U>& out);
