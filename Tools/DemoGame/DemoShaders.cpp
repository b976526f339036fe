/*
 * Makes the demo game's shaders and materials once, on first use, and hands them to the writers of
 * the game's files. Two tables give each shader of the demo its local ID, name and source, and
 * Made() turns them, with the built-in ones, into live objects kept in one shared set. The Add
 * functions store those objects in the shared assets file, while the Reference functions and the
 * script mapper only point at them there by the same local IDs. WriteDemoBuiltinResources also
 * destroys the set, so it belongs after every other use of the objects.
 */
#include "Tools/DemoGame/DemoShaders.h"

#include "Tools/DemoGame/DemoFont.h"
#include "Tools/DemoGame/DemoRenderTexture.h"

#include <string>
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
// The six-sided skybox: pass i draws face i (front, back, +x, -x, up, down)
// in its colour times the material's tint, through GLSL.
std::string SixSidedSkyboxSource()
{
    // Text for the arguments of a GLSL vec3, spliced into the source as it stands: the first entry
    // gives "vec3 (0.35, 0.55, 0.90) * _Tint.rgb". The order is the order of the passes.
    static const char* const kFaceColours[6] = {"0.35, 0.55, 0.90", "0.30, 0.45, 0.80", "0.40, 0.60, 0.95",
                                                "0.25, 0.40, 0.75", "0.55, 0.75, 1.00", "0.20, 0.18, 0.15"};
    std::string source = "Shader \"Demo/Skybox Six Sided\" {\n"
                         "Properties { _Tint (\"Tint\", Color) = (1, 1, 1, 1) }\n"
                         "SubShader { Tags { \"Queue\"=\"Background\" \"RenderType\"=\"Background\" }\n";
    for (const char* colour : kFaceColours)
    {
        // The vertex sub-program carries both GLSL stages, told apart by the VERTEX and FRAGMENT
        // defines; the fragment program at the end of the pass holds only the "!!GLSL" marker.
        source += "Pass { Cull Off ZWrite Off\n"
                  "  Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Vector 0 [_Tint] \"!!GLSL\n"
                  "#ifdef VERTEX\n"
                  "void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
                  "#endif\n"
                  "#ifdef FRAGMENT\n"
                  "uniform vec4 _Tint;\n"
                  "void main () { gl_FragData[0] = vec4 (vec3 (";
        source += colour;
        source += ") * _Tint.rgb, 1.0); }\n"
                  "#endif\n"
                  "\" } }\n"
                  "  Program \"fp\" { SubProgram \"opengl \" { \"!!GLSL\" } }\n"
                  "}\n";
    }
    // Closes the SubShader and the Shader, both still open since the header text.
    return source + "} }";
}
// Kept as a string for the whole run because kDemoShaders stores only its c_str() pointer. It has
// to stay above that table: within one source file such objects are initialised from top to
// bottom, and the table reads it during its own initialisation.
const std::string kSixSidedSkyboxSource = SixSidedSkyboxSource();

// Apart from the others' run of local IDs.
const long long kDemoWindTreeShaderLocalID = 46;

// The mesh trees: the tree renderer's bend, scale, colour, squash and wind,
// shaded from a fixed sun; the wind's sway grows with the height. The
// defaults draw the mesh as it is for a renderer that sets none of them.
const char* const kDemoTreeShaderSource = R"(Shader "Orvik/Demo Tree" {
Properties {
  _Color ("Color", Color) = (0.2, 0.5, 0.15, 1) _Cutoff ("Cutoff", Range(0, 1)) = 0.5 _HalfOverCutoff ("Half over cut-off", Float) = 1
  _TreeInstanceColor ("Tree colour", Color) = (1, 1, 1, 1) _TreeInstanceScale ("Tree scale", Vector) = (1, 1, 1, 1)
  _SquashPlaneNormal ("Squash plane", Vector) = (0, 0, 0, 0) _SquashAmount ("Squash", Float) = 1 _Wind ("Wind", Vector) = (0, 0, 0, 0)
}
SubShader { Pass {
  Program "vp" { SubProgram "opengl " {
    Bind "vertex" Vertex
    Bind "normal" Normal
    Matrix 0 [_TerrainEngineBendTree]
    Vector 4 [_Color]
    Vector 5 [_TreeInstanceColor]
    Vector 6 [_TreeInstanceScale]
    Vector 7 [_SquashPlaneNormal]
    Float 8 [_SquashAmount]
    Vector 9 [_Wind]
    "!!GLSL
#ifdef VERTEX
uniform mat4 _TerrainEngineBendTree;
uniform vec4 _TreeInstanceScale;
uniform vec4 _SquashPlaneNormal;
uniform float _SquashAmount;
uniform vec4 _Wind;
varying float xlv_Shade;
void main ()
{
  vec3 p = gl_Vertex.xyz * _TreeInstanceScale.xyz;
  // Drawn by a plain renderer (no bend given), the mesh stands unbent.
  if (_TerrainEngineBendTree[1][1] != 0.0)
    p = (_TerrainEngineBendTree * vec4 (p, 0.0)).xyz;
  p += _Wind.xyz * (0.02 * p.y * p.y) * (0.5 + 0.5 * sin (_Wind.w * 6.2831853));
  float above = dot (_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
  p -= _SquashPlaneNormal.xyz * above * (1.0 - _SquashAmount);
  gl_Position = gl_ModelViewProjectionMatrix * vec4 (p, 1.0);
  xlv_Shade = 0.55 + 0.45 * max (0.0, dot (normalize (gl_Normal), vec3 (0.4, 0.8, 0.45)));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _TreeInstanceColor;
varying float xlv_Shade;
void main () { gl_FragData[0] = vec4 (_Color.rgb * _TreeInstanceColor.rgb * xlv_Shade, 1.0); }
#endif
"
  } }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} }
Dependency "BillboardShader" = "Orvik/Demo Tree Billboard"
})";

// The level-of-detail trees: the tree wind model's global sway, growing with
// the height above the root, shaded from a fixed sun.
const char* const kDemoWindTreeShaderSource = R"(Shader "Orvik/Demo Wind Tree" {
Properties { _Color ("Color", Color) = (0.3, 0.45, 0.2, 1) _WindQuality ("Wind quality", Float) = 1 }
SubShader { Pass {
  Program "vp" { SubProgram "opengl " {
    Bind "vertex" Vertex
    Bind "normal" Normal
    Vector 0 [_Color]
    Float 1 [_WindEnabled]
    Vector 2 [_ST_WindVector]
    Vector 3 [_ST_WindGlobal]
    "!!GLSL
#ifdef VERTEX
uniform float _WindEnabled;
uniform vec4 _ST_WindVector;
uniform vec4 _ST_WindGlobal;
varying float xlv_Shade;
void main ()
{
  vec3 p = gl_Vertex.xyz;
  float sway = _WindEnabled * _ST_WindGlobal.y * (0.6 + 0.4 * sin (_ST_WindGlobal.x));
  p.xz += _ST_WindVector.xz * sway * (0.08 * p.y * p.y);
  gl_Position = gl_ModelViewProjectionMatrix * vec4 (p, 1.0);
  xlv_Shade = 0.55 + 0.45 * max (0.0, dot (normalize (gl_Normal), vec3 (0.4, 0.8, 0.45)));
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
varying float xlv_Shade;
void main () { gl_FragData[0] = vec4 (_Color.rgb * xlv_Shade, 1.0); }
#endif
"
  } }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} }
})";

// One row of the shader tables. The two pointers are borrowed, so the text they point at has to
// live as long as the table.
struct DemoShader
{
    // The object's ID in "sharedassets0.assets", used both when it is written there and when
    // another file refers to it. It is not the row's index: "Orvik/Lit" has ID 6 but sits at index
    // 4.
    SInt64 localID;
    const char* name;
    const char* source;
};

// Row order matters. The shaders are made from top to bottom, so one that another depends on has
// to come first, and the index constants below, like the plain 0 and 1 passed for the tint and
// lost-fallback materials, count rows. A row inserted near the top shifts them all; one added at
// the end shifts none.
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
    {5, "Demo/Skybox Six Sided", kSixSidedSkyboxSource.c_str()},
    // The scene's lit, transparent lit and unlit shaders of our own.
    {6, "Orvik/Lit", GetOrvikSceneShaderSource(kOrvikLitShader)},
    {7, "Orvik/Lit Transparent", GetOrvikSceneShaderSource(kOrvikLitTransparentShader)},
    {8, "Orvik/Unlit Colour", GetOrvikSceneShaderSource(kOrvikUnlitShader)},
    // The UI's default shaders, found by the canvas through the script mapper.
    {9, "UI/Default", GetOrvikUIShaderSource(kOrvikUIDefaultShader)},
    {10, "UI/Default Font", GetOrvikUIShaderSource(kOrvikUIDefaultFontShader)},
    // The terrain's tree and the billboard variant its imposters switch to
    // (first, so that the tree's dependency finds it).
    {13, "Orvik/Demo Tree Billboard", R"(Shader "Orvik/Demo Tree Billboard" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) _HalfOverCutoff ("Half over cut-off", Float) = 1 }
SubShader { Pass { Color [_Color] } }
})"},
    {14, "Orvik/Demo Tree", kDemoTreeShaderSource},
    // The terrain's splat shaders of our own, their add-pass and base-map
    // shaders first, so that the first passes' dependencies find them.
    {15, "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", GetOrvikTerrainShaderSource(kOrvikTerrainDiffuseAddPassShader)},
    {16, "Diffuse", GetOrvikTerrainShaderSource(kOrvikDiffuseShader)},
    {17, "Nature/Terrain/Diffuse", GetOrvikTerrainShaderSource(kOrvikTerrainDiffuseShader)},
    {18, "Hidden/TerrainEngine/Splatmap/Standard-AddPass", GetOrvikTerrainShaderSource(kOrvikTerrainStandardAddPassShader)},
    {19, "Nature/Terrain/Standard", GetOrvikTerrainShaderSource(kOrvikTerrainStandardShader)},
    {20, "Hidden/TerrainEngine/Splatmap/Specular-AddPass", GetOrvikTerrainShaderSource(kOrvikTerrainSpecularAddPassShader)},
    {21, "Hidden/TerrainEngine/Splatmap/Specular-Base", GetOrvikTerrainShaderSource(kOrvikTerrainSpecularBaseShader)},
    {22, "Nature/Terrain/Specular", GetOrvikTerrainShaderSource(kOrvikTerrainSpecularShader)},
    // The terrain's tree billboards.
    {23, "Hidden/TerrainEngine/BillboardTree", GetOrvikTerrainShaderSource(kOrvikTerrainBillboardTreeShader)},
    // The terrain's details.
    {27, "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", GetOrvikTerrainShaderSource(kOrvikTerrainDetailBillboardShader)},
    {28, "Hidden/TerrainEngine/Details/Vertexlit", GetOrvikTerrainShaderSource(kOrvikTerrainDetailVertexLitShader)},
    {29, "Hidden/TerrainEngine/Details/WavingDoublePass", GetOrvikTerrainShaderSource(kOrvikTerrainDetailWavingShader)},
    // The level-of-detail trees, swaying with the tree wind model.
    {kDemoWindTreeShaderLocalID, "Orvik/Demo Wind Tree", kDemoWindTreeShaderSource},
    // The movie's screen: the movie's picture as it is, unlit.
    {kDemoMovieShaderLocalID, "Demo/Movie Screen", R"(Shader "Demo/Movie Screen" {
Properties { _MainTex ("Movie", 2D) = "white" {} }
SubShader { Pass { SetTexture [_MainTex] { combine texture } } }
})"},
};
// The screen-space lighting paths' light shaders, written only for a game
// whose graphics settings name them.
const DemoShader kDemoLightShaders[] = {
    {11, "Hidden/Orvik-DeferredShading", GetOrvikSceneShaderSource(kOrvikDeferredShadingShader)},
    {12, "Hidden/Orvik-PrePassLighting", GetOrvikSceneShaderSource(kOrvikPrePassLightingShader)},
};
// These are indices into kDemoShaders, and so into MadeShaders::demo, not local IDs. Counting from
// 0: unlit colour 0, lost fallback 1, five stages 2, skybox 3, lit 4.
const size_t kLitShader = 4;
const size_t kLitTransparentShader = 5;
const size_t kSixSidedSkyboxShader = 3;
const size_t kUIDefaultShader = 7;
// The row just before this one has to remain the billboard shader, because Made() reaches it as
// kTreeShader - 1. The two are rows 9 and 10, with local IDs 13 and 14.
const size_t kTreeShader = 10;

// The one set of live shaders and materials. It owns them until WriteDemoBuiltinResources destroys
// them; the getters hand out borrowed pointers.
struct MadeShaders
{
    // Parallel to GetBuiltinShaderResources(). A shader that could not be made leaves a null in
    // its place, so an index means the same shader in both lists.
    std::vector<Shader*> builtin;
    // Parallel to kDemoShaders: demo[i] is stored under kDemoShaders[i].localID.
    std::vector<Shader*> demo;
    // kDemoLightShaders, in order.
    std::vector<Shader*> light;
    // Everything MakeDemoMaterial returned, kept so that it can be destroyed together.
    std::vector<Material*> materials;
    // Among the materials, made on first request.
    Material* sceneSky = nullptr;
    // This and the scene's sky are second pointers to entries of `materials`. They are not
    // destroyed through here, but have to be reset when that list is, or the next request would
    // return a destroyed material.
    Material* cameraSky = nullptr;
};

// Returns the shared set, filling it when `builtin` is empty. That emptiness is the only sign that
// nothing has been made, so once the lists are cleared the next call makes a new set, and pointers
// from the earlier one must not be used.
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
            // The qualified call runs NamedObject's own SetName, whatever Shader declares under
            // that name.
            made->NamedObject::SetName(shader.name);
            s_Made.demo.push_back(made);
        }
        // The tree finds its billboard variant among its stored dependencies.
        Shader* tree = s_Made.demo[kTreeShader];
        // The link is stored by instance ID, so both shaders have to exist by now. It matches the
        // Dependency "BillboardShader" line in the tree's source.
        tree->GetDependencies().push_back(PPtr<Shader>(s_Made.demo[kTreeShader - 1]->GetInstanceID()));
        tree->SetShaderIsBaked(true);
        for (const DemoShader& shader : kDemoLightShaders)
        {
            BuiltinShaderResource resource = {shader.localID, shader.name, shader.name, shader.source};
            Shader* made = ProduceBuiltinShader(resource);
            if (made != nullptr)
                made->NamedObject::SetName(shader.name);
            // Added even when null, so that index 0 stays the deferred shader and index 1 the
            // pre-pass one, as ReferenceDemoLightShader expects.
            s_Made.light.push_back(made);
        }
    }
    return s_Made;
}
// A material over a demo shader, its values stored as a project saves them
// (the shader is not parsed here: no live values).
Material* MakeDemoMaterial(MadeShaders& made, size_t shader, const char* name)
{
    Object* object = Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered);
    // On a bad index or a missing shader the new object is destroyed and null returned, before
    // anything joins the set. Callers therefore have to test the result.
    if (object == nullptr || shader >= made.demo.size() || made.demo[shader] == nullptr)
    {
        if (object != nullptr)
            DestroySingleObject(object);
        return nullptr;
    }
    Material* material = static_cast<Material*>(object);
    // The reset comes before any values are stored; callers set colours, floats and keywords only
    // on the returned material.
    material->ResetWithShader(made.demo[shader]);
    material->SetName(name);
    // From here the set owns the material, so callers must not destroy it.
    made.materials.push_back(material);
    return material;
}

// The scene's sky sits at the first material ID + 2 and the camera's at + 3, after "DemoTint" at +
// 0 and "DemoLostFallback" at + 1. Writing and referring code both ask here, so a reference in one
// file names the ID the object really gets in the other.
SInt64 DemoSkyboxMaterialLocalID(bool cameraSky)
{
    return kDemoMaterialFirstLocalID + (cameraSky ? 3 : 2);
}

// The materials of "sharedassets0.assets", preloaded with the shaders:
// "DemoTint" over the unlit colour shader, its colour saved in gamma space,
// its keyword choosing the variant that halves the colour, a float the
// shader does not declare; "DemoLostFallback" over the shader whose fallback
// is missing, with a render queue of its own.
void AddDemoMaterials(SerializedFileWriter& writer, PreloadData& preload, MadeShaders& made)
{
    // Index 0 is the unlit colour shader. A material that cannot be made is left out without
    // moving the others, as each has a fixed ID.
    if (Material* tint = MakeDemoMaterial(made, 0, "DemoTint"))
    {
        // With DEMO_TINT set below, the shader's output for this colour is (0.1, 0.3, 0.45),
        // leaving aside any conversion from gamma space.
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
    // Both skies are stored whether or not a scene refers to them. Asking the getter reuses a sky
    // that a scene has already referred to, so its instance ID stays the one that was mapped.
    for (bool cameraSky : {false, true})
    {
        if (Material* sky = GetDemoSkyboxMaterial(cameraSky))
        {
            writer.AddObject(DemoSkyboxMaterialLocalID(cameraSky), *sky);
            preload.m_Assets.push_back(PPtr<Object>(sky->GetInstanceID()));
        }
    }
}
} // namespace

// Returns the same material on each call until the set is released, or null when it cannot be
// made.
Material* GetDemoSkyboxMaterial(bool cameraSky)
{
    MadeShaders& made = Made();
    // A reference to the slot itself, so the assignment below fills the cache. After a failure the
    // slot stays null and the next call tries again.
    Material*& sky = cameraSky ? made.cameraSky : made.sceneSky;
    if (sky == nullptr)
    {
        sky = MakeDemoMaterial(made, kSixSidedSkyboxShader, cameraSky ? "DemoCameraSky" : "DemoSkybox");
        // The camera's own sky is a warmer tint of the same faces.
        if (sky != nullptr && cameraSky)
            sky->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Tint")] = ColorRGBAf(1.0f, 0.7f, 0.5f, 1.0f);
    }
    return sky;
}

// Lets a scene point at a sky without storing it: the instance ID is mapped to the shared file and
// the sky's local ID there. The material itself is written by AddDemoMaterials, so the shared file
// has to be written in the same build. Without a sky the result is an empty pointer and no
// external file is added.
PPtr<Object> ReferenceDemoSkyboxMaterial(SerializedFileWriter& writer, bool cameraSky)
{
    Material* sky = GetDemoSkyboxMaterial(cameraSky);
    if (sky == nullptr)
        return PPtr<Object>();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    writer.MapReference(sky->GetInstanceID(), shared, DemoSkyboxMaterialLocalID(cameraSky));
    return PPtr<Object>(sky->GetInstanceID());
}

// Registers the built-in and demo shaders by name, so that they can be looked up in the player.
// Each needs two steps: its instance ID is mapped to a file and local ID, and a pointer with that
// ID joins the mapper. The light shaders are not registered here.
void AddDemoShadersToScriptMapper(SerializedFileWriter& writer, Object& scriptMapper)
{
    // Has to come before the static_cast, which checks nothing itself.
    if (!scriptMapper.IsDerivedFrom(CLASS_ScriptMapper))
        return;
    ScriptMapper& mapper = static_cast<ScriptMapper&>(scriptMapper);
    MadeShaders& made = Made();
    // Built-in shaders are referred to in the default resources file and the demo's own in the
    // shared assets, hence two external files.
    const int resources = writer.AddExternal(FileIdentifier(kDefaultResourcesPath, OrvikGUID(), 0));
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    const std::vector<BuiltinShaderResource>& builtin = GetBuiltinShaderResources();
    for (size_t i = 0; i < builtin.size(); ++i)
    {
        // Skipping, rather than compacting the list, keeps i valid for both the resource and the
        // shader made from it.
        if (made.builtin[i] == nullptr)
            continue;
        writer.MapReference(made.builtin[i]->GetInstanceID(), resources, builtin[i].localID);
        mapper.AddBuiltinShader(builtin[i].declaredName, PPtr<Shader>(made.builtin[i]->GetInstanceID()));
    }
    for (size_t i = 0; i < made.demo.size(); ++i)
    {
        if (made.demo[i] == nullptr)
            continue;
        // For example, i = 4 maps "Orvik/Lit" to local ID 6 in the shared file.
        writer.MapReference(made.demo[i]->GetInstanceID(), shared, kDemoShaders[i].localID);
        mapper.AddBuiltinShader(kDemoShaders[i].name, PPtr<Shader>(made.demo[i]->GetInstanceID()));
    }
    // Player builds store the registry only when shaders are preloaded.
    mapper.SetPreloadShaders(true);
}

// Gives the deferred shader (index 0, local ID 11) or the pre-pass one (index 1, local ID 12), or
// an empty pointer if it was not made. The reference resolves only if AddDemoShadersToSharedAssets
// was called with `lightShaders` set, as the object is stored only then.
PPtr<Object> ReferenceDemoLightShader(SerializedFileWriter& writer, bool deferred)
{
    MadeShaders& made = Made();
    const size_t index = deferred ? 0 : 1;
    if (index >= made.light.size() || made.light[index] == nullptr)
        return PPtr<Object>();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    writer.MapReference(made.light[index]->GetInstanceID(), shared, kDemoLightShaders[index].localID);
    return PPtr<Object>(made.light[index]->GetInstanceID());
}

// Stores each object and lists it for preloading in the same order: demo shaders, light shaders if
// wanted, then materials. Any other kind of preload object is left untouched and nothing is
// written.
void AddDemoShadersToSharedAssets(SerializedFileWriter& writer, Object& preloadData, bool lightShaders)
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
    // The flag is part of the loop condition, so without it no light shader is stored or
    // preloaded.
    for (size_t i = 0; lightShaders && i < made.light.size(); ++i)
    {
        if (made.light[i] == nullptr)
            continue;
        writer.AddObject(kDemoLightShaders[i].localID, *made.light[i]);
        preload.m_Assets.push_back(PPtr<Object>(made.light[i]->GetInstanceID()));
    }
    // Comes last, so that the preload table names the shaders before the materials that use them.
    AddDemoMaterials(writer, preload, made);
}

// Writes the default resources file beside the data folder and then releases the whole shared set,
// whether or not the writing succeeded. Call it after the files that store or refer to the demo's
// shaders and materials: a later getter would make new objects with no tie to the earlier ones.
bool WriteDemoBuiltinResources(const std::string& dataFolder, std::string* error)
{
    // The built-in default font joins the file; its licence goes beside it.
    // So does the primitive cube (destroyed with the font's objects).
    const std::string folder = DeleteLastPathNameComponent(dataFolder);
    // Collects the objects made inside the callback. They have to outlive the write and are
    // destroyed afterwards, including those from a run that failed halfway.
    std::vector<Object*> fontObjects;
    const bool written = WriteBuiltinResources(AppendPathName(folder, "orvik default resources"), error,
                                               [&](SerializedFileWriter& writer, const std::map<SInt64, Shader*>& shaders)
                                               {
                                                   // The steps run in this order and stop at the first
                                                   // that fails, so no licence is written for a font
                                                   // that could not be added.
                                                   return AddBuiltinFont(writer, shaders, fontObjects, error) &&
                                                          WriteBuiltinFontLicense(folder, error) &&
                                                          AddDemoPrimitiveMeshesToBuiltinResources(writer, fontObjects);
                                               });
    // Destroyed in reverse order of creation, so that later objects go before the earlier ones
    // they may refer to.
    for (auto it = fontObjects.rbegin(); it != fontObjects.rend(); ++it)
        DestroySingleObject(*it);
    MadeShaders& made = Made();
    // Materials go before the shaders they were made over, so none is left with a destroyed
    // shader.
    for (Material* material : made.materials)
        DestroySingleObject(material);
    made.materials.clear();
    made.sceneSky = made.cameraSky = nullptr;
    for (std::vector<Shader*>* list : {&made.builtin, &made.demo, &made.light})
    {
        for (Shader* shader : *list)
            if (shader != nullptr)
                DestroySingleObject(shader);
        // Emptying the lists, `builtin` above all, is what lets Made() start afresh.
        list->clear();
    }
    return written;
}

// Index 0 of the table. Like the getters below, it makes the whole set if needed and returns a
// borrowed pointer that is valid until WriteDemoBuiltinResources releases the set.
Shader* GetDemoUnlitColourShader()
{
    return Made().demo.empty() ? nullptr : Made().demo[0];
}

Shader* GetDemoTreeShader()
{
    return Made().demo.size() > kTreeShader ? Made().demo[kTreeShader] : nullptr;
}

// Finds the row by its local ID, 46, rather than by index, so rows may be added around it freely.
Shader* GetDemoWindTreeShader()
{
    for (size_t i = 0; i < Made().demo.size(); ++i)
        if (kDemoShaders[i].localID == kDemoWindTreeShaderLocalID)
            return Made().demo[i];
    return nullptr;
}

// Takes a local ID, not an index: 6 gives "Orvik/Lit". Only kDemoShaders is searched, so the light
// shaders are not found here, and an unknown ID gives null.
Shader* GetDemoShader(long long localID)
{
    for (size_t i = 0; i < Made().demo.size(); ++i)
        if (kDemoShaders[i].localID == localID)
            return Made().demo[i];
    return nullptr;
}

// The same search over the built-in shaders, whose IDs belong to the default resources file and
// are separate from the demo's. Null means either an unknown ID or a shader that could not be
// made.
Shader* GetDemoBuiltinShader(long long localID)
{
    MadeShaders& made = Made();
    const std::vector<BuiltinShaderResource>& builtin = GetBuiltinShaderResources();
    for (size_t i = 0; i < builtin.size() && i < made.builtin.size(); ++i)
        if (builtin[i].localID == localID)
            return made.builtin[i];
    return nullptr;
}

// Reads the table by index, so kLitShader has to follow any change in the row order.
Shader* GetDemoLitShader()
{
    return Made().demo.size() <= kLitShader ? nullptr : Made().demo[kLitShader];
}

Shader* GetDemoLitTransparentShader()
{
    return Made().demo.size() <= kLitTransparentShader ? nullptr : Made().demo[kLitTransparentShader];
}

Shader* GetDemoUIDefaultShader()
{
    return Made().demo.size() <= kUIDefaultShader ? nullptr : Made().demo[kUIDefaultShader];
}
