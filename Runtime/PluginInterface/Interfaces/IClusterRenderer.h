// The interface through which core code reaches an optional module; no module
// publishes it yet. Null while the module is absent: callers check first.
#pragma once

class IClusterRenderer
{
public:
    virtual ~IClusterRenderer() {}
};

IClusterRenderer* GetIClusterRenderer();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIClusterRenderer(IClusterRenderer* value);
