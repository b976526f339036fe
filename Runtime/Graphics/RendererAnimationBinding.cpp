/*
 * Lets animation curves drive a renderer's material slots and its material properties.
 * GenerateBinding turns an attribute path into one 32-bit number, BindValue stores that number (or
 * a form resolved from it) in the curve's targetPtr, and the getters and setters decode it on each
 * call. Slot curves replace entries of the renderer's material array. Property curves write to the
 * renderer's property block, while reads try that block first and then the materials. The two
 * binding objects are created and registered together, and the bound curve holds the per-curve
 * state.
 */
#include "Runtime/Graphics/RendererAnimationBinding.h"

#include <cstring>

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"

using OrvikEngine::Animation::BoundCurve;
using OrvikEngine::Animation::GenericBinding;

namespace
{
// Both pointers are set in the same call, so this one alone also tells whether registration has
// happened.
RendererAnimationBinding* s_RendererBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;

const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";

// targetPtr carries a plain number here, not an address, so it must not be dereferenced. Copying
// the same leading bytes in and out gives the number back under either byte order.
uint32_t BoundValue(const BoundCurve& bound)
{
    uint32_t value = 0;
    std::memcpy(&value, &bound.targetPtr, sizeof(value));
    return value;
}

void SetBoundValue(BoundCurve& bound, uint32_t value)
{
    // The number fills only four bytes; clearing first leaves no stale bytes in the rest of a
    // 64-bit pointer.
    bound.targetPtr = nullptr;
    std::memcpy(&bound.targetPtr, &value, sizeof(value));
}

// The casts are unchecked, so the curve must have been bound to a Renderer. Renderer has two
// bases, and the step through Component lets the compiler find the right object start.
Renderer& BoundRenderer(const BoundCurve& bound)
{
    return *static_cast<Renderer*>(static_cast<Orvik::Component*>(bound.targetObject));
}

// Takes the index that BindValue already resolved, so no hash lookup runs per sample. The mask
// drops the component and kind bits.
Kromel::FastPropertyName BoundPropertyName(uint32_t value)
{
    Kromel::FastPropertyName name;
    name.index = static_cast<int>(value & 0x0FFFFFFFu);
    return name;
}

int BoundComponent(uint32_t value)
{
    return static_cast<int>((value >> 28) & 3u);
}

int BoundKind(uint32_t value)
{
    return static_cast<int>(value >> 30);
}

// The component must be 0 to 3; the two-bit mask in BoundComponent guarantees that.
float ColorComponent(const ColorRGBAf& color, int component)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    return values[component];
}

const Kromel::FastPropertyName& EmissionColorName()
{
    static const Kromel::FastPropertyName s_Name("_EmissionColor");
    return s_Name;
}
} // namespace

// ---------------------------------------------------------------------------
// Material slots

bool RendererAnimationBinding::GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    if (attribute.empty() || attribute.find('[') == OrvikStr::npos || attribute.find(']') == OrvikStr::npos)
        return false;
    // sizeof counts the terminating zero, which is not part of the prefix.
    const size_t prefixLength = sizeof(kMaterialSlotPrefix) - 1;
    if (attribute.compare(0, prefixLength, kMaterialSlotPrefix) != 0)
        return false;
    // The decimal slot number after the bracket; a sign or a number past
    // 31 bits names no slot.
    const char* digit = attribute.c_str() + prefixLength;
    bool negative = false;
    if (*digit == '-')
    {
        negative = true;
        ++digit;
    }
    // With 64 bits the multiplication cannot wrap before the limit test, since slot is at most
    // 0x7FFFFFFF when a digit is added. "m_Materials.Array.data[12]" goes 0, 1, 12.
    uint64_t slot = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit)
    {
        slot = slot * 10 + static_cast<uint64_t>(*digit - '0');
        if (slot > 0x7FFFFFFFull)
            return false;
    }
    // "-0" still names slot 0. Slots hold object references, so a float curve is refused.
    if ((negative && slot != 0) || !isPPtrCurve)
        return false;
    binding.attribute = static_cast<uint32_t>(slot);
    return true;
}

// The slot is not compared with the material count here. The count can change after binding, so
// the getter and setter test it on every call.
int RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    SetBoundValue(bound, binding.attribute);
    return CLASS_Material;
}

int RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const Renderer& renderer = BoundRenderer(bound);
    const uint32_t slot = BoundValue(bound);
    if (slot >= static_cast<uint32_t>(renderer.GetMaterialCount()))
        return 0;
    return renderer.GetMaterialArray()[slot].GetInstanceID();
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int instanceID) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t slot = BoundValue(bound);
    if (slot >= static_cast<uint32_t>(renderer.GetMaterialCount()))
        return;
    // A curve key that names anything but a material empties the slot.
    Object* object = InstanceIDToObject(instanceID);
    // An ID that resolves to no object is kept as it is; only an object of another class is
    // replaced by 0.
    const bool isMaterial = object == nullptr || object->IsDerivedFrom(CLASS_Material);
    renderer.SetMaterial(PPtr<Material>(isMaterial ? instanceID : 0), static_cast<int>(slot));
}

// ---------------------------------------------------------------------------
// Material properties

bool RendererMaterialAnimationBinding::GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    const size_t prefixLength = sizeof(kMaterialPropertyPrefix) - 1;
    if (isPPtrCurve || attribute.compare(0, prefixLength, kMaterialPropertyPrefix) != 0)
        return false;
    const OrvikStr rest = attribute.substr(prefixLength);
    // The first dot ends the property name, and exactly one letter may follow. "material._Color.b"
    // leaves "_Color.b": the dot is at 6 and the size is 8, so it passes, while "_Color.rg" has
    // size 9 and is refused.
    const size_t dot = rest.find('.');
    if (dot == OrvikStr::npos)
    {
        // A plain float leaves the component bits at zero.
        binding.attribute = Kromel::GenerateFastPropertyName28BitHash(rest.c_str()) | (static_cast<uint32_t>(kMaterialPropertyFloat) << 30);
        return true;
    }
    if (rest.size() != dot + 2)
        return false;
    // The letter set chooses the kind: rgba goes through the block's colour calls, xyzw through
    // its vector calls. Both map to components 0 to 3.
    int component;
    RendererMaterialPropertyKind kind;
    switch (rest[dot + 1])
    {
    case 'r':
        component = 0, kind = kMaterialPropertyColorComponent;
        break;
    case 'g':
        component = 1, kind = kMaterialPropertyColorComponent;
        break;
    case 'b':
        component = 2, kind = kMaterialPropertyColorComponent;
        break;
    case 'a':
        component = 3, kind = kMaterialPropertyColorComponent;
        break;
    case 'x':
        component = 0, kind = kMaterialPropertyVectorComponent;
        break;
    case 'y':
        component = 1, kind = kMaterialPropertyVectorComponent;
        break;
    case 'z':
        component = 2, kind = kMaterialPropertyVectorComponent;
        break;
    case 'w':
        component = 3, kind = kMaterialPropertyVectorComponent;
        break;
    default:
        return false;
    }
    const OrvikStr name = rest.substr(0, dot);
    // Layout: name hash in bits 0 to 27, component in bits 28 and 29, kind in bits 30 and 31. For
    // ".b", component 2 adds 0x20000000.
    binding.attribute = Kromel::GenerateFastPropertyName28BitHash(name.c_str()) | (static_cast<uint32_t>(component) << 28) |
                        (static_cast<uint32_t>(kind) << 30);
    return true;
}

// Swaps the name hash for the property's index and carries the top four bits over unchanged. The
// bound number therefore differs from binding.attribute, and only the bound one suits
// BoundPropertyName.
int RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    Kromel::FastPropertyName name;
    name.InitBy28BitHash(binding.attribute & 0x0FFFFFFFu);
    SetBoundValue(bound, (static_cast<uint32_t>(name.index) & 0x0FFFFFFFu) | (binding.attribute & 0xF0000000u));
    return kAnimationBindingFloat;
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t value = BoundValue(bound);
    const Kromel::FastPropertyName name = BoundPropertyName(value);
    const int component = BoundComponent(value);
    const int kind = BoundKind(value);

    // A property missing from the block falls through to the materials, so a curve can read its
    // starting value before anything was overridden.
    if (const MaterialPropertyBlock* block = renderer.GetCustomProperties())
    {
        if (kind == kMaterialPropertyVectorComponent)
        {
            // Indexes the vector as four consecutive floats starting at x.
            if (const Vector4f* v = block->FindVector(name))
                return (&v->x)[component];
        }
        else if (kind == kMaterialPropertyColorComponent)
        {
            ColorRGBAf color;
            if (block->GetColor(name, color))
                return ColorComponent(color, component);
        }
        else if (const float* f = block->FindFloat(name))
            return *f;
    }
    // The first material in slot order that has the property decides the value; empty slots are
    // skipped.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Material* material = dynamic_pptr_cast<Material*>(renderer.GetMaterialArray()[i]);
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (kind == kMaterialPropertyFloat)
            return material->GetFloat(name);
        // Vector components also come through GetColor here, so x, y, z and w are read as r, g, b
        // and a.
        return ColorComponent(material->GetColor(name), component);
    }
    return 0.0f;
}

// Writes to this renderer's property block and leaves the materials alone, so other renderers
// using the same material keep their look.
void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer& renderer = BoundRenderer(bound);
    const uint32_t bits = BoundValue(bound);
    const Kromel::FastPropertyName name = BoundPropertyName(bits);
    const int component = BoundComponent(bits);
    const int kind = BoundKind(bits);

    MaterialPropertyBlock& block = renderer.GetPropertyBlockRememberToUpdateHash();
    if (kind == kMaterialPropertyVectorComponent)
        block.ReplacePartialFloatProperty(name, value, 4, component);
    else if (kind == kMaterialPropertyColorComponent)
        block.ReplacePartialFloatColorProperty(name, value, 4, component);
    else
        block.ReplacePropertyFloat(name, value);
    // Runs for every curve, so a colour animated by four curves is hashed four times.
    block.ComputeHash();

    // Real-time GI follows an animated emission once per evaluation, after blue.
    if (component == 2 && kind != kMaterialPropertyFloat && name == EmissionColorName() &&
        renderer.GetLightmapIndex(kDynamicLightmap) < 0xFFFE)
    {
        // The whole colour is read back from the block, because this call received only one
        // component. A colour without a blue curve never gets here, and an alpha written after
        // blue waits for the next blue write.
        ColorRGBAf emission;
        IEnlighten* enlighten = GetIEnlighten();
        if (enlighten != nullptr && block.GetColor(name, emission))
            enlighten->FastUpdateEmissive(&renderer, emission);
    }
}

// ---------------------------------------------------------------------------
// Registration

void InitializeRendererAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation interface nothing is created, so a later call can still register. Once
    // registered, further calls do nothing.
    if (animation == nullptr || s_RendererBinding != nullptr)
        return;
    s_RendererBinding = ORVIK_NEW(RendererAnimationBinding, kMemAnimation)();
    animation->RegisterIAnimationBinding(CLASS_Renderer, kRendererMaterialSlotBindingType, s_RendererBinding);
    s_MaterialBinding = ORVIK_NEW(RendererMaterialAnimationBinding, kMemAnimation)();
    animation->RegisterIAnimationBinding(CLASS_Renderer, kRendererMaterialPropertyBindingType, s_MaterialBinding);
}

void CleanupRendererAnimationBindingInterface()
{
    if (s_RendererBinding != nullptr)
        ORVIK_DELETE(s_RendererBinding, kMemAnimation);
    if (s_MaterialBinding != nullptr)
        ORVIK_DELETE(s_MaterialBinding, kMemAnimation);
    // Clearing the pointers makes a second cleanup do nothing and lets initialization create and
    // register new bindings.
    s_RendererBinding = nullptr;
    s_MaterialBinding = nullptr;
}
