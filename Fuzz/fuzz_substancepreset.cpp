// Fuzzes procedural presets: the input is preset text, applied to a material
// with an input of every kit type (and the two inputs presets never set),
// whose preset is then written again. Values apply at once: the material has
// no kit handle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"

namespace
{
SubstanceSystem* s_System = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    // A system without worker in place of the class's own.
    s_System = new SubstanceSystem(false);
    SubstanceArchive::g_SubstanceSystem = s_System;
}

void AddInput(ProceduralMaterial& material, const std::string& name, int kitType, uint32_t uid)
{
    SubstanceInput input;
    input.name = name.c_str();
    input.internalType = kitType;
    input.internalIdentifier = uid;
    if (kitType == 5)
        input.type = kSubstanceInputTypeTexture;
    material.GetSubstanceInputs().push_back(input);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    ProceduralMaterial* material =
        static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
    for (int type = 0; type <= 11; ++type)
        AddInput(*material, "in" + std::to_string(type), type, static_cast<uint32_t>(type));
    AddInput(*material, "$outputsize", 8, 100);
    AddInput(*material, "$normalformat", 4, 101);
    const std::string text(reinterpret_cast<const char*>(data), size);
    material->SetPreset(text);
    const std::string written = material->GetPreset();
    material->SetPreset(written);
    DestroySingleObject(material);
    return 0;
}
