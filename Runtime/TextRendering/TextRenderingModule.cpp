#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
void RegisterModuleClasses_TextRendering(ClassRegistrationContext&)
{
    RegisterClass_TextMesh();
    RegisterClass_Font();
    RegisterClass_GUIText();
}
} // namespace

void InstallTextRenderingModule()
{
    SetTextRenderingModuleEntries(RegisterModuleClasses_TextRendering, nullptr, nullptr, nullptr);
}
