// One device vertex declaration per distinct vertex layout, made on first
// request. The OpenGL device and the threaded client derive their own caches;
// used on the thread that owns the device, so there is no lock.
#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"

class VertexDeclaration;

class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache() {}

    // The cached declaration of an equal layout, or a new one (a null result
    // is cached too).
    VertexDeclaration* GetVertexDecl(const VertexChannelsInfo& key);
    // Destroys every declaration in map order; the owning device's destructor
    // calls it.
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& key) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    typedef std::map<VertexChannelsInfo, VertexDeclaration*, std::less<VertexChannelsInfo>,
                     stl_allocator<std::pair<const VertexChannelsInfo, VertexDeclaration*>, kMemGfxDeviceId>>
        DeclarationMap;
    DeclarationMap m_Declarations;
};
