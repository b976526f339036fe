// Class 130: the abstract base of assets that carry a name and nothing else in
// common. The name is a ConstantString, so common names cost no memory.
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/SerializeUtility.h"

class NamedObject : public EditorExtension
{
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Equal names change nothing; a new name is stored under the object's label.
    void SetName(const char* name) override;

    int GetClassIDVirtualInternal() const override { return CLASS_NamedObject; }
    static int GetClassIDStatic() { return CLASS_NamedObject; }
    static void RegisterClass();
    // Null: concrete assets derive from it.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "m_Name" as a string.
    DECLARE_OBJECT_SERIALIZE()

protected:
    ConstantString m_Name;
};
