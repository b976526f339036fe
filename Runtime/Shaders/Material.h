// The material (class 21). The shader and material subsystem is not built
// yet: the class is a row of the placeholder class table, and there is no
// default diffuse material to hand out.
#pragma once

#include <cstdint>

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

    // What shaders ask of materials. A material holds no shader, sheet or
    // recorded passes yet: none refers to a shader and there is nothing to
    // reset or hash.
    static void ResetAllMaterialsCachedPasses() {}
    int GetShaderInstanceID() const { return 0; }
    void BuildProperties() {}
    uint32_t GetStateKeyHash() const { return 0; }
    uint32_t GetShadowCasterHash() const { return 0; }
    void UpdateHashes() {}
};
