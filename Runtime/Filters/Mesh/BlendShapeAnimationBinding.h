// The animation binding of skinned mesh renderers' blend-shape weights, found
// by channel name in the renderer's mesh.
#pragma once

#include "Runtime/Interfaces/IAnimationBinding.h"

// "blendShape." followed by a channel name.
extern const char* const kBlendShapePrefix;
// The renderer's weight array as a serialized property path.
extern const char* const kBlendShapeSerializedPropertyPath;

// Binds curves "blendShape.<channel>" of skinned mesh renderers (class 137,
// custom type 20) to the renderer's weight of that channel.
class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const OrvikEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvikEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvikEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, OrvikEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                  OrvikEngine::Animation::BoundCurve& bound) const override;
    OrvikStr SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    OrvikStr CurveAttributeToSerializedPath(const OrvikEngine::Animation::BoundCurve& bound) const override;
};

enum
{
    kBlendShapeWeightAnimationBindingType = 20
};

// Registers the binding with the animation module when it is present (the
// skinned mesh renderer's class initialisation calls it).
void InitializeBlendShapeAnimationBindingInterface();
void CleanupBlendShapeAnimationBindingInterface();
