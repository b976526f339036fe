// What fuzz_material and its seed writer share: the first input byte chooses
// the reader (and whether the record is a whole material or only its saved
// property sheet), the second the options of the run; the shaders both make
// first, in the same order, so that the seeds' shader references name them.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

enum FuzzMaterialReader : uint8_t
{
    kFuzzMaterialNative = 0,   // StreamedBinaryRead<false> of a material
    kFuzzMaterialSwapped = 1,  // StreamedBinaryRead<true>
    kFuzzMaterialTypeTree = 2, // SafeBinaryRead against the material's tree
    kFuzzMaterialTypeTreeSwapped = 3,
    kFuzzSheetNative = 4,   // a saved property sheet alone, streamed
    kFuzzSheetTypeTree = 5, // a saved property sheet alone, by name
    kFuzzMaterialReaderCount = 6
};

enum FuzzMaterialOptions : uint8_t
{
    kFuzzMaterialSetShader = 1 << 0, // the colour shader set after loading
    kFuzzMaterialRecording = 1 << 1, // passes applied with recording allowed
    kFuzzMaterialLinear = 1 << 2,    // linear colour space
};

struct FuzzMaterialObjects
{
    Shader* errorShader = nullptr;
    Shader* colorShader = nullptr;
    Texture2D* texture = nullptr;
};

// Properties of every kind, a render state read from a property, a texture
// stage, a shadow caster and a grab pass, and a second sub-shader.
inline constexpr const char* kFuzzMaterialColorShader =
    "Shader \"Fuzz/MaterialColor\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _Vec (\"v\", Vector) = (0,0,0,0) "
    "_Gloss (\"g\", Float) = 0.25 _Src (\"s\", Float) = 1 _MainTex (\"t\", 2D) = \"white\" {} } "
    "SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Opaque\" } "
    "Pass { Blend [_Src] Zero Color [_Color] SetTexture [_MainTex] { combine texture * primary } } "
    "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } GrabPass { } } "
    "SubShader { Pass { } Pass { Color [_Vec] } } }";

// Once, after the engine's start-up.
inline FuzzMaterialObjects MakeFuzzMaterialObjects()
{
    FuzzMaterialObjects made;
    gGraphicsCaps.hasRenderToTexture = true;
    Kromel::InitKromel();
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    made.errorShader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    made.errorShader->SetScript("Shader \"Fuzz/MaterialError\" { SubShader { Pass { } } }");
    Shader::SetBuiltinShadersForTesting(made.errorShader, nullptr);
    made.colorShader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    made.colorShader->SetScript(kFuzzMaterialColorShader);
    made.texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    return made;
}
