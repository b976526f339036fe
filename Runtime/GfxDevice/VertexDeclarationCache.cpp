/*
 * Looks a layout up in the map and creates its declaration only on a miss; Clear hands each stored
 * pointer to the subclass to destroy, then empties the map.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsInfo& key)
{
    DeclarationMap::iterator it = m_Declarations.find(key);
    if (it != m_Declarations.end())
        return it->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(key);
    m_Declarations.insert(std::make_pair(key, declaration));
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    for (DeclarationMap::iterator it = m_Declarations.begin(); it != m_Declarations.end(); ++it)
        DestroyVertexDeclaration(it->second);
    m_Declarations.clear();
}
