// The interface through which core code reaches the text rendering module.
// Null while the module is absent: callers check first.
#pragma once

namespace TextRendering
{
class ITextRendering
{
public:
    virtual ~ITextRendering() {}
    // Releases the glyph geometry generated for text meshes.
    virtual void TMGenFlush() {}
};

ITextRendering* GetITextRendering();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITextRendering(ITextRendering* value);
} // namespace TextRendering
