#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"

namespace
{
// Robert Jenkins' 32-bit integer hash.
struct TextureIDHash
{
    size_t operator()(int key) const
    {
        uint32_t a = static_cast<uint32_t>(key);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

typedef google::dense_hash_map<int, intptr_t, TextureIDHash, std::equal_to<int>,
                               stl_allocator<std::pair<const int, intptr_t>, kMemGfxDeviceId>>
    TextureMap;

TextureMap& GetTextures()
{
    static TextureMap s_Textures(32);
    return s_Textures;
}

bool s_Initialized = false;
} // namespace

void TextureIdMap::Initialize()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    GetTextures().set_empty_key(-1);
    GetTextures().set_deleted_key(-2);
}

void TextureIdMap::UpdateTexture(TextureID texture, intptr_t nativeHandle)
{
    Initialize();
    GetTextures()[texture.m_ID] = nativeHandle;
}

void TextureIdMap::RemoveTexture(TextureID texture)
{
    Initialize();
    GetTextures().erase(texture.m_ID);
}

intptr_t TextureIdMap::QueryNativeTexture(TextureID texture)
{
    Initialize();
    TextureMap::const_iterator it = GetTextures().find(texture.m_ID);
    return it == GetTextures().end() ? 0 : it->second;
}
