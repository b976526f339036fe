/*
 * Adds the UI classes to the class registry by handing it, for each class ID, the functions that
 * register and initialise that class. The canvas alone also passes a clean-up function, and the
 * module's own initialise and clean-up entries are empty.
 */
#include "Runtime/UI/UIModule.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

// The UI tests' set-up calls these three functions directly, as it has no registration context to
// pass.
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

void RegisterModuleClasses_UI(ClassRegistrationContext&)
{
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_Canvas();
}

void InitializeModule_UI() {}
void CleanupModule_UI() {}
