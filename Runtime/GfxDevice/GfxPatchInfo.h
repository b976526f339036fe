// The values of a recorded display list that came from global shader
// properties or the device's built-in values: what each is, where its current
// value lives and at which byte of the recorded data it was written, so that
// replay can write the fresh value over it. Offsets are from the data start
// the caller passes, so a recording can be moved.
#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxPatchInfo
{
public:
    enum PatchType
    {
        kPatchFloat = 0,
        kPatchVector,
        kPatchMatrix,
        kPatchBuffer,
        kPatchTypeCount
    };

    // A float, vector, matrix or buffer value (source null: not found).
    struct Patch
    {
        int name;
        const void* source;
        size_t patchOffset;
    };
    struct TexEnvPatch
    {
        const Kromel::TexEnv* texEnv;
        TextureDimension texDim;
        size_t patchOffset;
    };

    GfxPatchInfo();

    // Empties every list; the capacity stays.
    void Reset();

    // Writes the value and records it when it is patchable.
    void AddPatchableFloat(const Kromel::FloatVal& value, float& dest, const void* bufferStart, const Kromel::PropertySheet* props,
                           const Kromel::ShaderPassContext& passContext);
    void AddPatchableVector(const Kromel::VectorVal& value, Vector4f& dest, const void* bufferStart, const Kromel::PropertySheet* props,
                            const Kromel::ShaderPassContext& passContext);
    // False when the texture was not found (dest is then an empty binding).
    bool AddPatchableTexEnv(int name, TextureDimension dim, TexEnvData* dest, Vector4f* destScaleOffset, const void* bufferStart,
                            const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext);
    // A value already looked up: recorded when it was found in the global
    // properties or built-in values, or not found (with a null source).
    void AddPatchIfPatchable(PatchType type, int name, const void* source, Kromel::PropertyLocation location, const void* dest,
                             const void* bufferStart);

    // Appends a patch as it is (a copy of another recording's).
    void AddPatch(PatchType type, const Patch& patch) { m_Patches[type].push_back(patch); }
    void AddTexEnvPatch(const TexEnvPatch& patch) { m_TexEnvPatches.push_back(patch); }

    const dynamic_array<Patch>& GetPatches(PatchType type) const { return m_Patches[type]; }
    const dynamic_array<TexEnvPatch>& GetTexEnvPatches() const { return m_TexEnvPatches; }
    size_t GetPatchCount() const;

private:
    dynamic_array<Patch> m_Patches[kPatchTypeCount];
    dynamic_array<TexEnvPatch> m_TexEnvPatches;
};
