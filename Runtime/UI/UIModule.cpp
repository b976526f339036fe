#include "Runtime/UI/UIModule.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

void RegisterClass_CanvasRenderer()
{
    RegisterInitializeClassCallback(CLASS_CanvasRenderer, &UI::CanvasRenderer::RegisterClass, &UI::CanvasRenderer::InitializeClass, nullptr,
                                    nullptr);
}

void RegisterClass_CanvasGroup()
{
    RegisterInitializeClassCallback(CLASS_CanvasGroup, &UI::CanvasGroup::RegisterClass, &UI::CanvasGroup::InitializeClass, nullptr,
                                    nullptr);
}

void RegisterClass_Canvas()
{
    RegisterInitializeClassCallback(CLASS_Canvas, &UI::Canvas::RegisterClass, &UI::Canvas::InitializeClass, nullptr,
                                    &UI::Canvas::CleanupClass);
}

namespace
{
UIICallsRegistration* s_ICallsRegistration = nullptr;

void RegisterModuleClasses_UI(ClassRegistrationContext&)
{
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_Canvas();
}

void RegisterModuleICalls_UI()
{
    if (s_ICallsRegistration != nullptr)
        s_ICallsRegistration();
}

// The canvas manager comes and goes with the canvas class.
void InitializeModule_UI() {}
void CleanupModule_UI() {}
} // namespace

void InstallUIModule()
{
    SetUIModuleEntries(RegisterModuleClasses_UI, RegisterModuleICalls_UI, InitializeModule_UI, CleanupModule_UI);
}

void SetUIICallsRegistration(UIICallsRegistration* registration)
{
    s_ICallsRegistration = registration;
}
