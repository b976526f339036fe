// The older nav mesh asset (class 194): no fields of its own and no
// behaviour, so that scenes that still name it load; their navigation must
// be baked again.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class NavMeshObsolete : public NamedObject
{
public:
    NavMeshObsolete(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~NavMeshObsolete() override;

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshObsolete; }
    static int GetClassIDStatic() { return CLASS_NavMeshObsolete; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};
