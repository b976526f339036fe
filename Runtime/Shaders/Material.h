// The material (class 21). The shader and material subsystem is not built
// yet: the class is a row of the placeholder class table, and there is no
// default diffuse material to hand out.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class Material : public NamedObject
{
public:
    Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    static int GetClassIDStatic() { return CLASS_Material; }
    int GetClassIDVirtualInternal() const override { return CLASS_Material; }

    // The shared default diffuse material, made on first use; none until
    // shaders can be loaded.
    static Material* GetDefaultDiffuseMaterial() { return nullptr; }
    // Drops the property values (final teardown); a material holds none yet.
    void ClearProperties() {}
};
