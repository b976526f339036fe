// "OrvikEngine.Gradient": a managed object that owns a native gradient
// through its pointer field. Key arrays are checked and copied before the
// gradient is touched; bad arrays are logged and change nothing.
#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef ScriptingObjectWithIntPtrField<GradientNEW> GradientArg;

struct ManagedColorKey
{
    ColorRGBAf color;
    float time;
};
static_assert(sizeof(ManagedColorKey) == 20, "GradientColorKey is 20 bytes");

struct ManagedAlphaKey
{
    float alpha;
    float time;
};
static_assert(sizeof(ManagedAlphaKey) == 8, "GradientAlphaKey is 8 bytes");

// False after the logged error; otherwise the keys and their count.
bool CopyColorKeys(MonoArray* array, GradientNEW::ColorKey (&keys)[GradientNEW::kMaxNumKeys], int& count)
{
    if (array == nullptr)
    {
        ErrorString("SetKeys: Invalid input ColorKey array");
        return false;
    }
    count = Scripting::GetArrayLength(array);
    if (count > GradientNEW::kMaxNumKeys)
    {
        ErrorString(Format("Max number of color keys is %d (given %d)", static_cast<int>(GradientNEW::kMaxNumKeys), count));
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        const ManagedColorKey* key = static_cast<const ManagedColorKey*>(scripting_array_element_ptr(array, i, sizeof(ManagedColorKey)));
        keys[i] = GradientNEW::ColorKey(key->color, key->time);
    }
    return true;
}

bool CopyAlphaKeys(MonoArray* array, GradientNEW::AlphaKey (&keys)[GradientNEW::kMaxNumKeys], int& count)
{
    if (array == nullptr)
    {
        ErrorString("SetKeys: Invalid input AlphaKey array");
        return false;
    }
    count = Scripting::GetArrayLength(array);
    if (count > GradientNEW::kMaxNumKeys)
    {
        ErrorString(Format("Max number of alpha keys is %d (given %d)", static_cast<int>(GradientNEW::kMaxNumKeys), count));
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        const ManagedAlphaKey* key = static_cast<const ManagedAlphaKey*>(scripting_array_element_ptr(array, i, sizeof(ManagedAlphaKey)));
        keys[i] = GradientNEW::AlphaKey(key->alpha, key->time);
    }
    return true;
}

void Gradient_CUSTOM_Init(MonoObject* self)
{
    GradientArg(self).SetPtr(ORVIK_NEW(GradientNEW, kMemMono)());
}
void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    GradientArg gradient(self);
    if (GradientNEW* native = gradient.GetPtr())
    {
        ORVIK_DELETE(native, kMemMono);
        gradient.SetPtr(nullptr);
    }
}
ColorRGBAf Gradient_CUSTOM_Evaluate(MonoObject* self, float time)
{
    const ColorRGBA32 color = GradientArg(self).GetRef().Evaluate(std::min(1.0f, std::max(0.0f, time)));
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
MonoArray* Gradient_Get_Custom_PropColorKeys(MonoObject* self)
{
    const GradientNEW& gradient = GradientArg(self).GetRef();
    const int count = gradient.GetNumColorKeys();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().gradientColorKey, sizeof(ManagedColorKey), count);
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA32& key = gradient.GetKey(i);
        ManagedColorKey* out = static_cast<ManagedColorKey*>(scripting_array_element_ptr(array, i, sizeof(ManagedColorKey)));
        out->color = ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, 1.0f);
        out->time = gradient.GetColorTime(i) / 65535.0f;
    }
    return array;
}
MonoArray* Gradient_Get_Custom_PropAlphaKeys(MonoObject* self)
{
    const GradientNEW& gradient = GradientArg(self).GetRef();
    const int count = gradient.GetNumAlphaKeys();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().gradientAlphaKey, sizeof(ManagedAlphaKey), count);
    for (int i = 0; i < count; ++i)
    {
        ManagedAlphaKey* out = static_cast<ManagedAlphaKey*>(scripting_array_element_ptr(array, i, sizeof(ManagedAlphaKey)));
        out->alpha = gradient.GetKey(i).a / 255.0f;
        out->time = gradient.GetAlphaTime(i) / 65535.0f;
    }
    return array;
}
void Gradient_Set_Custom_PropColorKeys(MonoObject* self, MonoArray* value)
{
    GradientNEW::ColorKey keys[GradientNEW::kMaxNumKeys];
    int count = 0;
    if (!CopyColorKeys(value, keys, count))
        return;
    GradientArg(self).GetRef().SetColorKeys(keys, count);
}
void Gradient_Set_Custom_PropAlphaKeys(MonoObject* self, MonoArray* value)
{
    GradientNEW::AlphaKey keys[GradientNEW::kMaxNumKeys];
    int count = 0;
    if (!CopyAlphaKeys(value, keys, count))
        return;
    GradientArg(self).GetRef().SetAlphaKeys(keys, count);
}
void Gradient_CUSTOM_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    GradientNEW::ColorKey colors[GradientNEW::kMaxNumKeys];
    GradientNEW::AlphaKey alphas[GradientNEW::kMaxNumKeys];
    int colorCount = 0;
    int alphaCount = 0;
    if (!CopyColorKeys(colorKeys, colors, colorCount) || !CopyAlphaKeys(alphaKeys, alphas, alphaCount))
        return;
    GradientArg(self).GetRef().SetKeys(colors, colorCount, alphas, alphaCount);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportGradientBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Gradient::Init", ICALL(Gradient_CUSTOM_Init)},
        {"OrvikEngine.Gradient::Cleanup", ICALL(Gradient_CUSTOM_Cleanup)},
        {"OrvikEngine.Gradient::Evaluate", ICALL(Gradient_CUSTOM_Evaluate)},
        {"OrvikEngine.Gradient::get_colorKeys", ICALL(Gradient_Get_Custom_PropColorKeys)},
        {"OrvikEngine.Gradient::set_colorKeys", ICALL(Gradient_Set_Custom_PropColorKeys)},
        {"OrvikEngine.Gradient::get_alphaKeys", ICALL(Gradient_Get_Custom_PropAlphaKeys)},
        {"OrvikEngine.Gradient::set_alphaKeys", ICALL(Gradient_Set_Custom_PropAlphaKeys)},
        {"OrvikEngine.Gradient::SetKeys", ICALL(Gradient_CUSTOM_SetKeys)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
