/*
 * Looks up shader values, writes each into a caller's block and notes those that come from outside
 * the material's sheet, so that they can be written again at the same byte. The float, vector and
 * texture methods do the lookup themselves; a value already looked up enters at
 * AddPatchIfPatchable, which decides by its location whether to keep it. Patches hold addresses of
 * the looked-up storage and do not own it, so that storage has to outlive them.
 */
#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include <cstring>

// With 8-byte pointers a Patch is 4 bytes of name, 4 of padding, 8 of source and 8 of offset. A
// build with 4-byte pointers stops here.
static_assert(sizeof(GfxPatchInfo::Patch) == 24, "24-byte patch entries");
static_assert(sizeof(GfxPatchInfo::TexEnvPatch) == 24, "24-byte texture patch entries");

// One initializer per patch type: a type added to PatchType needs another here, or its array does
// not get the kMemGfxDevice label.
GfxPatchInfo::GfxPatchInfo()
    : m_Patches{dynamic_array<Patch>(kMemGfxDevice), dynamic_array<Patch>(kMemGfxDevice), dynamic_array<Patch>(kMemGfxDevice),
                dynamic_array<Patch>(kMemGfxDevice)},
      m_TexEnvPatches(kMemGfxDevice)
{
}

void GfxPatchInfo::Reset()
{
    for (dynamic_array<Patch>& patches : m_Patches)
        patches.resize_uninitialized(0);
    m_TexEnvPatches.resize_uninitialized(0);
}

size_t GfxPatchInfo::GetPatchCount() const
{
    size_t count = m_TexEnvPatches.size();
    for (const dynamic_array<Patch>& patches : m_Patches)
        count += patches.size();
    return count;
}

void GfxPatchInfo::AddPatchIfPatchable(PatchType type, int name, const void* source, Kromel::PropertyLocation location, const void* dest,
                                       const void* bufferStart)
{
    // Values from the material's own sheet end here, written by the caller but not recorded.
    if (location != Kromel::kGlobalProperty && location != Kromel::kBuiltinProperty && location != Kromel::kNotFoundProperty)
        return;
    Patch patch;
    patch.name = name;
    // A failed lookup still returns a reference to something, so its address is dropped and the
    // name alone identifies the value.
    patch.source = location == Kromel::kNotFoundProperty ? nullptr : source;
    // Both pointers must lie in the same block, dest not before bufferStart: a value 48 bytes in
    // gives 48, while a negative distance would wrap to a huge size_t.
    patch.patchOffset = static_cast<const uint8_t*>(dest) - static_cast<const uint8_t*>(bufferStart);
    m_Patches[type].push_back(patch);
}

void GfxPatchInfo::AddPatchableFloat(const Kromel::FloatVal& value, float& dest, const void* bufferStart,
                                     const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext)
{
    // Name -1 marks a constant, which needs no lookup and no patch.
    if (value.name == -1)
    {
        dest = value.val;
        return;
    }
    Kromel::PropertyLocation location;
    // Kept as a reference because its address becomes the patch source; a local copy would leave
    // the patch pointing at dead stack memory.
    const float& current = Kromel::shaderprops::GetFloat(props, passContext, value.name, location);
    dest = current;
    AddPatchIfPatchable(kPatchFloat, value.name, &current, location, &dest, bufferStart);
}

void GfxPatchInfo::AddPatchableVector(const Kromel::VectorVal& value, Vector4f& dest, const void* bufferStart,
                                      const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext)
{
    if (value.name == -1)
    {
        // A vector without a name can still have named components, so each is treated as a float
        // with its own patch, at offsets 4 bytes apart.
        for (int i = 0; i < 4; ++i)
            AddPatchableFloat(value.val[i], dest[i], bufferStart, props, passContext);
        return;
    }
    Kromel::PropertyLocation location;
    const Vector4f& current = Kromel::shaderprops::GetVector(props, passContext, value.name, location);
    dest = current;
    AddPatchIfPatchable(kPatchVector, value.name, &current, location, &dest, bufferStart);
}

bool GfxPatchInfo::AddPatchableTexEnv(int name, TextureDimension dim, TexEnvData* dest, Vector4f* destScaleOffset, const void* bufferStart,
                                      const Kromel::PropertySheet* props, const Kromel::ShaderPassContext& passContext)
{
    Kromel::PropertyLocation location;
    const Kromel::TexEnv* texEnv = Kromel::shaderprops::GetTexEnv(props, passContext, name, dim, location);
    if (texEnv == nullptr || location == Kromel::kNotFoundProperty)
    {
        // The default slot of the dimension shows the default texture.
        if (texEnv != nullptr)
            texEnv->PrepareData(dest);
        else
            std::memset(static_cast<void*>(dest), 0, sizeof(*dest));
        // destScaleOffset is left untouched on this path, so a caller that reads it must have set
        // it.
        return false;
    }
    texEnv->PrepareData(dest);
    if (destScaleOffset != nullptr)
    {
        *destScaleOffset = texEnv->GetScaleOffsetVector();
    }
    // A texture from the material's sheet is written and reported as found, but not recorded.
    if (location == Kromel::kGlobalProperty || location == Kromel::kBuiltinProperty)
    {
        TexEnvPatch patch;
        patch.texEnv = texEnv;
        patch.texDim = dim;
        patch.patchOffset = reinterpret_cast<const uint8_t*>(dest) - static_cast<const uint8_t*>(bufferStart);
        m_TexEnvPatches.push_back(patch);
    }
    return true;
}
