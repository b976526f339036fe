// The two animation bindings every renderer class shares (registered for
// class 25): material slots animated by reference curves
// ("m_Materials.Array.data[N]"), and shader properties animated by float
// curves ("material.<name>" with an optional ".r" ... ".w"), written into the
// renderer's property block so the materials themselves never change.
#pragma once

#include "Runtime/Interfaces/IAnimationBinding.h"

enum
{
    kRendererMaterialSlotBindingType = 21,
    kRendererMaterialPropertyBindingType = 22,
};

// Kinds of a material-property binding (attribute bits 30-31).
enum RendererMaterialPropertyKind
{
    kMaterialPropertyVectorComponent = 0,
    kMaterialPropertyColorComponent = 1,
    kMaterialPropertyFloat = 2,
};

class RendererAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvikEngine::Animation::BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const OrvikEngine::Animation::BoundCurve&, float) const override {}
    void SetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, OrvikEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                  OrvikEngine::Animation::BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const OrvikEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvikEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvikEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, OrvikEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                  OrvikEngine::Animation::BoundCurve& bound) const override;
};

// Called from the renderer's class initialisation and clean-up; without the
// animation module nothing is made.
void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
