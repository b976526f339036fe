// Class 18: the base of named objects, game objects and components. Adds no
// fields and no virtual operations.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override;

    int GetClassIDVirtualInternal() const override { return CLASS_EditorExtension; }
    static int GetClassIDStatic() { return CLASS_EditorExtension; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Object::Transfer(transfer); }
};
