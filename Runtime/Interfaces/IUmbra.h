// The interface through which core code reaches an optional module; published
// by the occlusion module. Null while the module is absent: callers check first.
#pragma once

class IUmbra
{
public:
    virtual ~IUmbra() {}
};

IUmbra* GetIUmbra();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIUmbra(IUmbra* value);
