// The interface through which core code reaches an optional module; published
// by the real-time global illumination runtime. Null while the module is absent: callers check first.
#pragma once

class Renderer;
struct ColorRGBAf;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // An animated emission colour of a renderer lit by real-time GI.
    virtual void FastUpdateEmissive(Renderer& renderer, const ColorRGBAf& emission) { (void)renderer, (void)emission; }
};

IEnlighten* GetIEnlighten();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIEnlighten(IEnlighten* value);
