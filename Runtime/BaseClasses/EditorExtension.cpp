#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

EditorExtension::~EditorExtension() {}

void EditorExtension::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Object) == nullptr)
        Object::RegisterClass();
    Object::RegisterClass(CLASS_EditorExtension, CLASS_Object, "EditorExtension", sizeof(EditorExtension), PRODUCE, false, false);
}

Object* EditorExtension::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(EditorExtension, label)(label, mode);
}

void RegisterClass_EditorExtension()
{
    RegisterInitializeClassCallback(CLASS_EditorExtension, EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
}
