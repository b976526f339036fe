/*
 * Turns triangle lists into a single strip through the external Striper, and strips back into
 * lists. The counter and the strip walker apply the same degenerate test and must stay in step:
 * the appending overloads size their output from the count, then let the walker fill it without
 * bounds checks. The fixed-buffer overload checks its capacity instead.
 */
#include "Runtime/Graphics/TriStripper.h"

#include "External/Tristripper/Striper.h"

bool Stripify(const uint32_t* triangles, int n, std::vector<uint32_t>& strip)
{
    // Frees the old storage before the input is read, so triangles must not point into strip.
    std::vector<uint32_t>().swap(strip);
    if (n <= 0 || triangles == nullptr)
        return false;
    STRIPERCREATE create;
    // Whole triangles only: n = 7 gives 2 faces and the seventh index is ignored.
    create.NbFaces = uint32_t(n / 3);
    create.DFaces = triangles;
    Striper striper;
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result))
        return false;
    // Only the first strip's length is read. A null array counts as length 0, which gives an empty
    // strip and still returns true.
    const uint32_t length = result.StripLengths != nullptr ? result.StripLengths[0] : 0;
    std::vector<uint32_t> joined(result.StripRuns, result.StripRuns + (result.StripRuns != nullptr ? length : 0));
    strip.swap(joined);
    return true;
}

template <typename T> int CountTrianglesInStrip(const T* strip, int n)
{
    int count = 0;
    for (int i = 0; i + 2 < n; ++i)
    {
        // Looks at three neighbouring indices at a time: 0 1 2 2 3 counts 1, since (1, 2, 2) and
        // (2, 2, 3) repeat an index.
        const T a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            ++count;
    }
    return count;
}

namespace
{
// Calls emit(a, b, c) for each non-degenerate triangle in its winding; stops
// when emit returns false.
template <typename T, typename Emit> void ForEachStripTriangle(const T* strip, int n, Emit emit)
{
    for (int i = 0; i + 2 < n; ++i)
    {
        const T a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // Parity comes from the position in the strip, so skipped triangles count towards it. The
        // strip 0 1 2 3 gives (0, 1, 2), then (2, 1, 3).
        const bool ok = (i & 1) ? emit(b, a, c) : emit(a, b, c);
        if (!ok)
            return;
    }
}

template <typename T, typename U, typename Vector> void DestripifyAppend(const T* strip, int n, Vector& out)
{
    const int triangles = CountTrianglesInStrip(strip, n);
    if (triangles == 0)
        return;
    size_t at = out.size();
    out.resize(at + size_t(triangles) * 3);
    // Taken after the resize, which may move the storage; for the same reason strip must not point
    // into out.
    U* dest = out.data();
    ForEachStripTriangle(strip, n,
                         [&](T a, T b, T c)
                         {
                             dest[at++] = U(a);
                             dest[at++] = U(b);
                             dest[at++] = U(c);
                             return true;
                         });
}
} // namespace

template <typename T, typename U> int Destripify(const T* strip, int n, U* out, int capacity)
{
    int written = 0;
    ForEachStripTriangle(strip, n,
                         [&](T a, T b, T c)
                         {
                             // Ends the walk before a partial triangle: a capacity of 7 takes 6
                             // indices.
                             if (written + 3 > capacity)
                                 return false;
                             out[written++] = U(a);
                             out[written++] = U(b);
                             out[written++] = U(c);
                             return true;
                         });
    return written;
}

template <typename T, typename U> void Destripify(const T* strip, int n, std::vector<U>& out)
{
    DestripifyAppend<T, U>(strip, n, out);
}

template <typename T, typename U> void Destripify(const T* strip, int n, dynamic_array<U>& out)
{
    const int triangles = CountTrianglesInStrip(strip, n);
    if (triangles == 0)
        return;
    size_t at = out.size();
    // The new elements have no defined values until the walk below has written them.
    out.resize_uninitialized(at + size_t(triangles) * 3);
    U* dest = out.data();
    ForEachStripTriangle(strip, n,
                         [&](T a, T b, T c)
                         {
                             dest[at++] = U(a);
                             dest[at++] = U(b);
                             dest[at++] = U(c);
                             return true;
                         });
}

// The templates are defined here and not in the header, so other sources can link only against
// these combinations; uint32_t to uint16_t is not among them.
template int CountTrianglesInStrip<uint16_t>(const uint16_t*, int);
template int CountTrianglesInStrip<uint32_t>(const uint32_t*, int);
template int Destripify<uint16_t, uint16_t>(const uint16_t*, int, uint16_t*, int);
template int Destripify<uint16_t, uint32_t>(const uint16_t*, int, uint32_t*, int);
template int Destripify<uint32_t, uint32_t>(const uint32_t*, int, uint32_t*, int);
template void Destripify<uint16_t, uint16_t>(const uint16_t*, int, std::vector<uint16_t>&);
template void Destripify<uint16_t, uint32_t>(const uint16_t*, int, std::vector<uint32_t>&);
template void Destripify<uint32_t, uint32_t>(const uint32_t*, int, std::vector<uint32_t>&);
template void Destripify<uint16_t, uint16_t>(const uint16_t*, int, dynamic_array<uint16_t>&);
template void Destripify<uint16_t, uint32_t>(const uint16_t*, int, dynamic_array<uint32_t>&);
template void Destripify<uint32_t, uint32_t>(const uint32_t*, int, dynamic_array<uint32_t>&);
