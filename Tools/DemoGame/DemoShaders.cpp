#include "Tools/DemoGame/DemoShaders.h"

#include "Tools/DemoGame/DemoFont.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
struct DemoShader
{
    SInt64 localID;
    const char* name;
    const char* source;
};

const DemoShader kDemoShaders[] = {
    {2, "Demo/Unlit Colour", R"(Shader "Demo/Unlit Colour" {
Properties { _Color ("Color", Color) = (0.9, 0.5, 0.1, 1) }
SubShader { Pass {
  Program "vp" {
    SubProgram "opengl " { Bind "vertex" Vertex Vector 0 [_Color] "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
" }
    SubProgram "opengl " { Keywords { "DEMO_TINT" } Bind "vertex" Vertex Vector 0 [_Color] "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = vec4 (_Color.rgb * 0.5, 1.0); }
#endif
" }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } SubProgram "opengl " { Keywords { "DEMO_TINT" } "!!GLSL" } }
} }
})"},
    {3, "Demo/Lost Fallback", R"(Shader "Demo/Lost Fallback" {
SubShader { Pass { Color (0.2, 0.4, 0.6, 1) } }
Fallback "Demo/Missing Shader"
})"},
    {4, "Demo/Five Stages", R"(Shader "Demo/Five Stages" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass {
  SetTexture [_MainTex] { combine texture }
  SetTexture [_MainTex] { combine texture * previous }
  SetTexture [_MainTex] { combine texture * previous }
  SetTexture [_MainTex] { combine texture * previous }
  SetTexture [_MainTex] { combine texture * previous }
} }
})"},
};

struct MadeShaders
{
    std::vector<Shader*> builtin;
    std::vector<Shader*> demo;
    std::vector<Material*> materials;
};

MadeShaders& Made()
{
    static MadeShaders s_Made;
    if (s_Made.builtin.empty())
    {
        for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
            s_Made.builtin.push_back(ProduceBuiltinShader(resource));
        for (const DemoShader& shader : kDemoShaders)
        {
            BuiltinShaderResource resource = {shader.localID, shader.name, shader.name, shader.source};
            Shader* made = ProduceBuiltinShader(resource);
            made->NamedObject::SetName(shader.name);
            s_Made.demo.push_back(made);
        }
    }
    return s_Made;
}
// A material over a demo shader, its values stored as a project saves them
// (the shader is not parsed here: no live values).
Material* MakeDemoMaterial(MadeShaders& made, size_t shader, const char* name)
{
    Object* object = Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr || shader >= made.demo.size() || made.demo[shader] == nullptr)
    {
        if (object != nullptr)
            DestroySingleObject(object);
        return nullptr;
    }
    Material* material = static_cast<Material*>(object);
    material->ResetWithShader(made.demo[shader]);
    material->SetName(name);
    made.materials.push_back(material);
    return material;
}

// The materials of "sharedassets0.assets", preloaded with the shaders:
// "DemoTint" over the unlit colour shader, its colour saved in gamma space,
// its keyword choosing the variant that halves the colour, a float the
// shader does not declare; "DemoLostFallback" over the shader whose fallback
// is missing, with a render queue of its own.
void AddDemoMaterials(SerializedFileWriter& writer, PreloadData& preload, MadeShaders& made)
{
    if (Material* tint = MakeDemoMaterial(made, 0, "DemoTint"))
    {
        tint->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f);
        tint->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_DemoUndeclared")] = 0.5f;
        tint->SetShaderKeywords(std::string("DEMO_TINT"));
        writer.AddObject(kDemoMaterialFirstLocalID, *tint);
        preload.m_Assets.push_back(PPtr<Object>(tint->GetInstanceID()));
    }
    if (Material* lost = MakeDemoMaterial(made, 1, "DemoLostFallback"))
    {
        lost->SetCustomRenderQueue(2450);
        writer.AddObject(kDemoMaterialFirstLocalID + 1, *lost);
        preload.m_Assets.push_back(PPtr<Object>(lost->GetInstanceID()));
    }
}
} // namespace

void AddDemoShadersToScriptMapper(SerializedFileWriter& writer, Object& scriptMapper)
{
    if (!scriptMapper.IsDerivedFrom(CLASS_ScriptMapper))
        return;
    ScriptMapper& mapper = static_cast<ScriptMapper&>(scriptMapper);
    MadeShaders& made = Made();
    const int resources = writer.AddExternal(FileIdentifier(kDefaultResourcesPath, OrvikGUID(), 0));
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    const std::vector<BuiltinShaderResource>& builtin = GetBuiltinShaderResources();
    for (size_t i = 0; i < builtin.size(); ++i)
    {
        if (made.builtin[i] == nullptr)
            continue;
        writer.MapReference(made.builtin[i]->GetInstanceID(), resources, builtin[i].localID);
        mapper.AddBuiltinShader(builtin[i].declaredName, PPtr<Shader>(made.builtin[i]->GetInstanceID()));
    }
    for (size_t i = 0; i < made.demo.size(); ++i)
    {
        if (made.demo[i] == nullptr)
            continue;
        writer.MapReference(made.demo[i]->GetInstanceID(), shared, kDemoShaders[i].localID);
        mapper.AddBuiltinShader(kDemoShaders[i].name, PPtr<Shader>(made.demo[i]->GetInstanceID()));
    }
    // Player builds store the registry only when shaders are preloaded.
    mapper.SetPreloadShaders(true);
}

void AddDemoShadersToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    MadeShaders& made = Made();
    for (size_t i = 0; i < made.demo.size(); ++i)
    {
        if (made.demo[i] == nullptr)
            continue;
        writer.AddObject(kDemoShaders[i].localID, *made.demo[i]);
        preload.m_Assets.push_back(PPtr<Object>(made.demo[i]->GetInstanceID()));
    }
    AddDemoMaterials(writer, preload, made);
}

bool WriteDemoBuiltinResources(const std::string& dataFolder, std::string* error)
{
    // The built-in default font joins the file; its licence goes beside it.
    const std::string folder = DeleteLastPathNameComponent(dataFolder);
    std::vector<Object*> fontObjects;
    const bool written =
        WriteBuiltinResources(AppendPathName(folder, "orvik default resources"), error,
                              [&](SerializedFileWriter& writer, const std::map<SInt64, Shader*>& shaders)
                              { return AddBuiltinFont(writer, shaders, fontObjects, error) && WriteBuiltinFontLicense(folder, error); });
    for (auto it = fontObjects.rbegin(); it != fontObjects.rend(); ++it)
        DestroySingleObject(*it);
    MadeShaders& made = Made();
    for (Material* material : made.materials)
        DestroySingleObject(material);
    made.materials.clear();
    for (std::vector<Shader*>* list : {&made.builtin, &made.demo})
    {
        for (Shader* shader : *list)
            if (shader != nullptr)
                DestroySingleObject(shader);
        list->clear();
    }
    return written;
}

Shader* GetDemoUnlitColourShader()
{
    return Made().demo.empty() ? nullptr : Made().demo[0];
}
