// The interface through which core code reaches an optional module; published
// by the real-time global illumination runtime. Null while the module is absent: callers check first.
#pragma once

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
};

IEnlighten* GetIEnlighten();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIEnlighten(IEnlighten* value);
