// What the animation module's binding cache hands to the bindings other
// subsystems register with it (through IAnimation): a curve's generic binding,
// the curve once bound to one object, and the interface of a custom binding.
// They sit here, below the renderers that implement bindings.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"

class Object;
class IAnimationBinding;

namespace OrvikEngine
{
namespace Animation
{
// One animated property of a clip.
struct GenericBinding
{
    // CRC-32 of the transform path below the animated root.
    uint32_t path = 0;
    // CRC-32 of the property path, or a value a custom binding chose.
    uint32_t attribute = 0;
    // The script class of a script component (instance ID); 0 otherwise.
    int32_t script = 0;
    uint16_t classID = 0;
    // 0, or the custom binding slot that resolves the property.
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    // Stored as 24 bytes: the script as an object reference.
    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr size_t MinimumStreamedSize() { return 24; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        PPtr<Object> scriptReference(script);
        transfer.Transfer(scriptReference, "script");
        script = scriptReference.GetInstanceID();
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// A binding resolved against one object; zero means unbound.
struct BoundCurve
{
    // The bound value, or an integer of the custom binding's own (a channel
    // index) in its first 32 bits.
    void* targetPtr = nullptr;
    int32_t bindType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};
} // namespace Animation
} // namespace OrvikEngine

// Value types a bind returns: -1 not bound; these two; a class ID for object
// references.
enum AnimationBindingValueType
{
    kAnimationBindingNotBound = -1,
    kAnimationBindingBool = 100001,
    kAnimationBindingFloat = 100002
};

// A binding a subsystem registers for one class and custom type. Without data
// and without a virtual destructor: implementations are freed as themselves.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const OrvikEngine::Animation::BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound) const = 0;
    // Accepts or refuses an attribute; may rewrite the binding's attribute.
    virtual bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, OrvikEngine::Animation::GenericBinding& binding) const = 0;
    // The value type, or -1 when the target cannot be bound.
    virtual int BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                          OrvikEngine::Animation::BoundCurve& bound) const = 0;
    virtual OrvikStr SerializedPropertyPathToCurveAttribute(Object&, const char*) const { return OrvikStr(); }
    virtual OrvikStr CurveAttributeToSerializedPath(const OrvikEngine::Animation::BoundCurve&) const { return OrvikStr(); }

protected:
    ~IAnimationBinding() = default;
};
