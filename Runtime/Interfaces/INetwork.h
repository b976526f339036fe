// The interface through which core code reaches an optional module; no module
// publishes it yet. Null while the module is absent: callers check first.
#pragma once

class INetwork
{
public:
    virtual ~INetwork() {}
};

INetwork* GetINetwork();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetINetwork(INetwork* value);
