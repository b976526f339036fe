// Class 150: the object with local file ID 1 of every shared-assets file. It
// lists the assets its scene needs loaded before the scene's own objects, and
// the asset bundles the scene depends on.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData : public NamedObject
{
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode);
    ~PreloadData() override;

    // The unused-asset pass never follows this list: it would keep every
    // asset of the scene alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    int GetClassIDVirtualInternal() const override { return CLASS_PreloadData; }
    static int GetClassIDStatic() { return CLASS_PreloadData; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<ConstantString> m_Dependencies;
};
