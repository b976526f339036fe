/*
 * Orders the particles of a draw in place: each particle gets one integer key, the index and key
 * pairs are sorted, and the resulting permutation is applied to one channel after another. Sort
 * drives this and GenerateSortIndices fills the pairs. The pairs live on the stack when few and in
 * temporary memory otherwise; the gather buffer is temporary memory too, and Sort frees both
 * before it returns.
 */
#include "Runtime/ParticleSystem/ParticleSystemSort.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
// One key step is 1/40000 of a unit or second, so 1.5 gives 60000. Past about 53687 either way
// keys clamp and compare equal.
constexpr double kSortKeyScale = 40000.0;
// Entries of small sorts stay on the stack.
constexpr size_t kSortStackBytes = 1999;

int32_t SortKey(double value)
{
    return ClampedFloatToInteger<int32_t>(value * kSortKeyScale);
}
} // namespace

void GenerateSortIndices(ParticleSort* entries, const float axis[3], const ParticleSystemParticles& particles, int mode)
{
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        entries[i].index = static_cast<uint32_t>(i);
        if (mode == 1)
        {
            const Vector3f& p = particles.position[i];
            // The translation of the matrix is left out: it would shift each depth alike and not
            // change the order.
            entries[i].key = SortKey(static_cast<double>(p.x * axis[0] + p.y * axis[1] + p.z * axis[2]));
        }
        else
        {
            // With a start lifetime of 5 and 3 left the age is 2: key 80000 in mode 2, -80000 in
            // mode 3.
            const double age = static_cast<double>(particles.startLifetime[i] - particles.lifetime[i]);
            entries[i].key = SortKey(mode == 3 ? -age : age);
        }
    }
}

void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, int mode, ParticleSystemParticlesTempData* tempData,
          bool withTempData)
{
    const size_t count = particles.array_size();
    if (mode < 1 || mode > 3 || count < 2)
        return;
    alignas(16) unsigned char stack[kSortStackBytes];
    ParticleSort* entries;
    void* allocated = nullptr;
    // Up to 248 pairs of 8 bytes fit: 248 * 8 + 15 = 1999.
    if (count * sizeof(ParticleSort) + 15 <= kSortStackBytes)
        entries = reinterpret_cast<ParticleSort*>(stack);
    else
    {
        allocated = ORVIK_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(ParticleSort), 16);
        entries = static_cast<ParticleSort*>(allocated);
    }
    const float axis[3] = {matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2)};
    GenerateSortIndices(entries, axis, particles, mode);
    // std::sort is not stable: particles with equal keys may swap places.
    std::sort(entries, entries + count, [](const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; });

    // Place k takes particle entries[k].index. Each channel is gathered in
    // that order into scratch memory and copied back over itself, one array
    // at a time: the arrays keep their memory, and the random reads stay
    // within one channel.
    // The widest channel is a Vector3f.
    void* scratch = ORVIK_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(Vector3f), 16);
    auto reorder = [entries, count, scratch](auto* data)
    {
        using T = std::remove_reference_t<decltype(*data)>;
        T* gathered = static_cast<T*>(scratch);
        for (size_t k = 0; k < count; ++k)
            gathered[k] = data[entries[k].index];
        std::copy(gathered, gathered + count, data);
    };
    particles.ForEachChannel([&reorder](auto& array) { reorder(array.data()); });
    if (withTempData && tempData != nullptr)
    {
        reorder(tempData->color);
        reorder(tempData->size);
        if (tempData->sheetIndex != nullptr)
            reorder(tempData->sheetIndex);
    }
    ORVIK_FREE(kMemTempAlloc, scratch);
    if (allocated != nullptr)
        ORVIK_FREE(kMemTempAlloc, allocated);
}
