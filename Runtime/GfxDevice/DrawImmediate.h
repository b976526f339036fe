// The immediate-mode vertex collector the device owns. Immediate-mode
// drawing is not built yet: the collector only forgets its state.
#pragma once

class DrawImmediate
{
public:
    // Forgets the cached vertex format (the device's state was invalidated).
    void Invalidate() {}
};
