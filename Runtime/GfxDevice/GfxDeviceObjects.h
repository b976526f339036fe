// Device buffers as the base device keeps them: every live vertex and index
// buffer is linked into its device's list with its label and size, so the
// device can total them. The implementations derive their own buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A link of a circular list; a lone link points at itself.
struct GfxBufferListNode
{
    GfxBufferListNode() : prev(this), next(this) {}
    GfxBufferListNode(const GfxBufferListNode&) = delete;
    GfxBufferListNode& operator=(const GfxBufferListNode&) = delete;

    bool IsLinked() const { return next != this; }
    void InsertAfter(GfxBufferListNode& head)
    {
        RemoveFromList();
        prev = &head;
        next = head.next;
        head.next->prev = this;
        head.next = this;
    }
    void RemoveFromList()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }

    GfxBufferListNode* prev;
    GfxBufferListNode* next;
};

class GfxBuffer : public GfxBufferListNode
{
public:
    virtual ~GfxBuffer() { RemoveFromList(); }

    GfxBufferLabel GetLabel() const { return m_Label; }
    size_t GetBufferSize() const { return m_BufferSize; }
    void SetLabelAndSize(GfxBufferLabel label, size_t size)
    {
        m_Label = label;
        m_BufferSize = size;
    }

protected:
    GfxBufferLabel m_Label = kGfxBufferLabelDefault;
    size_t m_BufferSize = 0;
};

class VertexBuffer : public GfxBuffer
{
};

class IndexBuffer : public GfxBuffer
{
};

// A vertex layout's device object (see VertexDeclarationCache).
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() {}
};

// A colour or depth surface of a render target or of the back buffer.
class RenderSurfaceBase
{
public:
    virtual ~RenderSurfaceBase() {}
    TextureID textureID;
    int width = 0;
    int height = 0;
    int samples = 1;
    bool colorSurface = true;
    bool backBuffer = false;
    // One-shot load and store actions for the next render-target set-up
    // that uses the surface (0 by default).
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
};
