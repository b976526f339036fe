// A script asset (class 115): names the managed class that script
// components of it run. The scripting host is not built yet: the class is
// not registered (class 115 is still a placeholder row) and no script has a
// compiled class.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript : public NamedObject
{
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~MonoScript() override;

    int GetClassIDVirtualInternal() const override { return CLASS_MonoScript; }
    static int GetClassIDStatic() { return CLASS_MonoScript; }

    // The script's managed class, or null when it has no compiled class.
    MonoClass* GetClass() const;
};
