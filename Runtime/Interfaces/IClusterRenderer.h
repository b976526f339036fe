// The interface through which core code reaches an optional module; no module
// publishes it yet. Null while the module is absent: callers check first.
#pragma once

class IClusterRenderer
{
public:
    virtual ~IClusterRenderer() {}
    // Whether the frame advances time itself (a cluster node may be driven by its master).
    virtual bool ShouldUpdateTime() { return true; }
};

IClusterRenderer* GetIClusterRenderer();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIClusterRenderer(IClusterRenderer* value);
