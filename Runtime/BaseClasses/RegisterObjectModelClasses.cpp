#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/PlaceholderClasses.h"

void RegisterObjectModelClasses()
{
    // The order only fills the callback table; records are built in class-ID
    // order by Object::InitializeAllClasses.
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_RectTransform();
    RegisterClass_GlobalGameManager();
    RegisterClass_Behaviour();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClass_TagManager();
    RegisterClass_NamedObject();
    RegisterPlaceholderClasses();
}
