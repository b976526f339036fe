// The particle sort of a draw: by view depth (back to front) or by age, in
// place over every channel of the particles, the draw's temporary colours,
// sizes and sheet positions travelling along when asked.
#pragma once

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleSystemParticles;
struct ParticleSystemParticlesTempData;

// One particle's place in the sort: its index and its key.
struct ParticleSort
{
    uint32_t index;
    int32_t key;
};

// One entry per particle with the key of the sort mode (1 by distance along
// axis, 2 by age, 3 by age reversed); keys beyond the 32-bit range are
// clamped, a NaN key is 0.
void GenerateSortIndices(ParticleSort* entries, const float axis[3], const ParticleSystemParticles& particles, int mode);

// Sorts the particles in place by ascending key of the mode (0 and modes
// outside 1-3 leave them as they are): every channel keeps its memory and is
// put in order through count × 12 bytes of temporary memory, gathered and
// copied back one channel at a time (walking the permutation's cycles with
// swaps of every channel took more than twice as long). matrix maps positions
// to view space; its third row is the depth axis.
void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, int mode, ParticleSystemParticlesTempData* tempData,
          bool withTempData);
