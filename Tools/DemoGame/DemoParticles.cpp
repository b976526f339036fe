/*
 * Builds the demo scene's particle systems and the shader, textures and materials they share, and
 * hands them all to a SerializedFileWriter. ParticleAssets creates the shared assets on first use
 * and keeps them in one table, which the mapping, writing and release functions walk by index.
 * Scene objects refer to those assets by instance ID, and MapDemoParticleAssets ties each ID to
 * the local ID under which AddDemoParticleAssetsToSharedAssets stores the asset, so both must use
 * the same numbering. AddDemoParticlesToScene makes one system after another, drawing file IDs
 * from the running nextID and seeds from fixed offsets.
 */
#include "Tools/DemoGame/DemoParticles.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// kDemoParticleShaderSource: the particle tests' shader, embedded at build time.
#include "DemoParticleShader.inc"

const char* const kDemoGravityParticlesName = "Demo Particles Gravity";
const char* const kDemoDelayedParticlesName = "Demo Particles Delayed";
const char* const kDemoOneShotParticlesName = "Demo Particles One Shot";
const char* const kDemoFountainParticlesName = "Demo Particles Fountain";
const char* const kDemoFountainSprayParticlesName = "Demo Particles Fountain Spray";
const char* const kDemoSparksParticlesName = "Demo Particles Sparks";
const char* const kDemoBurstParticlesName = "Demo Particles Burst";
const char* const kDemoMeshParticlesName = "Demo Particles Meshes";
const char* const kDemoRingParticlesName = "Demo Particles Ring";
const char* const kDemoSmokeParticlesName = "Demo Particles Smoke";
const char* const kDemoFlameParticlesName = "Demo Particles Flame";
const char* const kDemoRocketParticlesName = "Demo Particles Rockets";
const char* const kDemoRocketTrailParticlesName = "Demo Particles Rocket Trail";
const char* const kDemoRocketBurstParticlesName = "Demo Particles Rocket Burst";
const char* const kDemoBouncingParticlesName = "Demo Particles Bouncing Sparks";
const char* const kDemoCollisionPlaneName = "Demo Particles Collision Plane";
const char* const kDemoGroundSparksParticlesName = "Demo Particles Ground Sparks";
const char* const kDemoParticleShaderName = "Orvik/Particle";

namespace
{
// The order is part of the file format: slot i is stored as local ID kDemoParticleFirstLocalID +
// i. It also puts each material after the shader and texture it uses, which the backwards walk on
// release depends on.
enum ParticleAssetIndex
{
    kParticleShader,
    kParticleDot,
    kParticleMaterial,
    kParticleMeshMaterial,
    kParticleFlameSheet,
    kParticleFlameMaterial,
};

// Owned here from the first ParticleAssets call until ReleaseDemoParticleAssets. Slot 0, the
// shader, doubles as the mark that the whole table has been built.
Object* s_ParticleAssets[kDemoParticleAssetCount] = {};

// A white dot whose alpha falls off towards its rim.
Texture2D* MakeSoftDot()
{
    const int size = 32;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName("DemoParticleDot");
    texture->InitTexture(size, size, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The centre of 32 texels lies between texels 15 and 16, hence 15.5; this keeps the
            // dot symmetrical.
            const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / 16.0f;
            // Opaque up to 0.4 of the radius, then a straight fall to zero at the rim. Texel (0,
            // 15) has d of about 0.969, so a is about 0.051 and the stored alpha 13; the corners
            // lie beyond 1 and stay clear.
            const float a = d >= 1.0f ? 0.0f : (d <= 0.4f ? 1.0f : 1.0f - (d - 0.4f) / 0.6f);
            pixels[size_t(y) * size + x] = ColorRGBA32(255, 255, 255, uint8_t(255.0f * a));
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

// Digits of three by five cells, the top row first.
const char* const kSheetDigits[10][5] = {
    {"111", "101", "101", "101", "111"}, {"010", "110", "010", "010", "111"}, {"111", "001", "111", "100", "111"},
    {"111", "001", "111", "001", "111"}, {"101", "101", "111", "001", "001"}, {"111", "100", "111", "001", "111"},
    {"111", "100", "111", "101", "111"}, {"111", "001", "001", "001", "001"}, {"111", "101", "111", "101", "111"},
    {"111", "101", "111", "001", "111"},
};

// A sheet of 4 × 4 frames of 16 × 16 texels, numbered 0 to 15 from the top
// left, each a soft disc from yellow (0) to red (15) with its number in dark
// cells of two texels.
Texture2D* MakeFlameSheet()
{
    const int size = 64, tile = 16;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName("DemoParticleFlameSheet");
    texture->InitTexture(size, size, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels(size * size, ColorRGBA32(0, 0, 0, 0));
    for (int frame = 0; frame < 16; ++frame)
    {
        // Row 0 of the sheet is the top of the texture, whose rows start at the bottom.
        const int x0 = tile * (frame % 4), y0 = size - tile * (frame / 4 + 1);
        // Red stays at 255 while green falls from 230 to 50 and blue from 90 to 10, so
        // neighbouring frames differ by a small, visible step.
        const float heat = float(frame) / 15.0f;
        const ColorRGBA32 flame(255, uint8_t(230.0f - 180.0f * heat), uint8_t(90.0f - 80.0f * heat), 255);
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
            {
                const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
                const float d = std::sqrt(dx * dx + dy * dy) / 8.0f;
                ColorRGBA32 c = flame;
                // The disc is opaque to 0.6 of its radius and fades to nothing at 8 texels from
                // the centre, so no colour reaches a tile's corners and the frames do not run into
                // each other.
                c.a = uint8_t(d >= 1.0f ? 0.0f : 255.0f * (d <= 0.6f ? 1.0f : 1.0f - (d - 0.6f) / 0.4f));
                pixels[size_t(y0 + y) * size + x0 + x] = c;
            }
        const std::string number = std::to_string(frame);
        // Each digit takes three cells of two texels, with two texels between digits: "7" is 6
        // wide and starts 5 texels into its tile, "12" is 14 wide and starts 1 texel in. Both are
        // centred and fit the 16 texels.
        const int width = int(number.size()) * 6 + (int(number.size()) - 1) * 2;
        int left = x0 + (tile - width) / 2;
        for (char digit : number)
        {
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                {
                    if (kSheetDigits[digit - '0'][row][column] != '1')
                        continue;
                    // The four values of k cover one cell: k % 2 steps right and k / 2 steps down.
                    for (int k = 0; k < 4; ++k)
                    {
                        const int x = left + 2 * column + k % 2;
                        // Digit rows are listed from the top while texture rows count upwards, so
                        // the row is subtracted. Row 0 fills y0 + 12 and y0 + 11, row 4 fills y0 +
                        // 4 and y0 + 3, which leaves three texels free above and below.
                        const int y = y0 + 12 - 2 * row - k / 2;
                        pixels[size_t(y) * size + x] = ColorRGBA32(60, 10, 0, 255);
                    }
                }
            // Six texels of digit and the gap of two.
            left += 8;
        }
    }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

Object** ParticleAssets()
{
    // Everything is built in one go, so testing the first slot is enough. After a release the
    // slots are null again and the next call builds a new set.
    if (s_ParticleAssets[0] == nullptr)
    {
        // Written, never parsed here: the builder needs no graphics device.
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        // The shader is made first because each material below is reset with it.
        shader->SetScriptDontDirty(kDemoParticleShaderSource);
        shader->NamedObject::SetName(kDemoParticleShaderName);
        s_ParticleAssets[kParticleShader] = shader;
        Texture2D* dot = MakeSoftDot();
        s_ParticleAssets[kParticleDot] = dot;
        Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        material->ResetWithShader(shader);
        material->SetName("DemoParticleMaterial");
        // The texture is held as a reference by instance ID, so the dot has to exist before its
        // material is filled in.
        material->GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(dot->GetInstanceID());
        s_ParticleAssets[kParticleMaterial] = material;
        // The meshes' own texture coordinates would read the dot's clear
        // corners: the mesh particles draw untextured (the shader's white).
        Material* meshMaterial = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        meshMaterial->ResetWithShader(shader);
        meshMaterial->SetName("DemoParticleMeshMaterial");
        s_ParticleAssets[kParticleMeshMaterial] = meshMaterial;
        // The flame's numbered sheet.
        Texture2D* sheet = MakeFlameSheet();
        s_ParticleAssets[kParticleFlameSheet] = sheet;
        Material* flameMaterial = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        flameMaterial->ResetWithShader(shader);
        flameMaterial->SetName("DemoParticleFlameMaterial");
        flameMaterial->GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture =
            PPtr<Texture>(sheet->GetInstanceID());
        s_ParticleAssets[kParticleFlameMaterial] = flameMaterial;
    }
    return s_ParticleAssets;
}

// The renderer draws with the particle material in the given modes.
void SetUpRenderer(ParticleSystemRenderer& renderer, int renderMode, int sortMode)
{
    const int material = renderMode == kParticleRenderMesh ? kParticleMeshMaterial : kParticleMaterial;
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(ParticleAssets()[material]->GetInstanceID()), 0);
    renderer.GetData().renderMode = renderMode;
    renderer.GetData().sortMode = sortMode;
}

// Emission along +y instead of the shapes' own +z.
const Quaternionf kFacingUp = AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707964f);

// The common look of the plain systems (gravity, delayed, the spinner's and one shot), which then
// differ by seed and by the one or two settings made after this call. The others pass their own
// values to SetLook.
void SetSeed(ParticleSystem& system, unsigned seed)
{
    system.SetRandomSeed(seed);
    system.SetStartLifeTime(4.0f);
    system.SetStartSpeed(2.0f);
    system.SetStartSize(0.2f);
}

// Creates a root object with a particle system and adds the object, its transform and its renderer
// to the writer, in that order. The system itself is returned without being added: the caller
// configures it and must then add it under the next ID. Callers also go on changing the transform
// and the renderer after they have been added here, as the fountain does with its rotation and
// sort mode.
ParticleSystem& AddSystemObject(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, const char* name,
                                const Vector3f& position)
{
    // The component names end with a null pointer, which stops the variable argument list.
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
    go.GetTransform().SetPosition(position);
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
    // The renderer the system gave itself when it was added.
    if (ParticleSystemRenderer* renderer = go.QueryComponent<ParticleSystemRenderer>())
    {
        SetUpRenderer(*renderer, kParticleRenderBillboard, kParticleSortNone);
        writer.AddObject(nextID++, *renderer);
    }
    return system;
}

// For systems that still have their renderer; the fountain's spray has none and must not be passed
// here.
ParticleSystemRenderer& RendererOf(ParticleSystem& system)
{
    return *system.QueryComponent<ParticleSystemRenderer>();
}

// A straight curve from a at the start of the particles' life (or the
// range's low end) to b at its end.
MinMaxCurve DemoLine(float a, float b)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = 1.0f;
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, a), AnimationCurve::Keyframe(1.0f, b)};
    // Both keys get the slope b - a over a time span of 1, which makes the cubic between them a
    // straight line. For DemoLine(0.6f, 1.8f) the slope is 1.2 and the value at half time is 1.2.
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = b - a;
    curve.editorCurves.maxCurve.Assign(keys, keys + 2);
    // The polynomial form is built from the keys, the scalar and the mode, so this comes after all
    // three are set. The result tells whether that form can be used in place of the keys.
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}

// Sets only the scalar and leaves the mode and the keys as a new curve has them.
MinMaxCurve DemoConstant(float value)
{
    MinMaxCurve curve;
    curve.scalar = value;
    return curve;
}

// A gradient from colour a to colour b, alpha included.
MinMaxGradient DemoGradient(const ColorRGBAf& a, const ColorRGBAf& b)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kGradientGradient;
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(a, 0.0f), GradientNEW::ColorKey(b, 1.0f)};
    // A gradient keeps alpha in keys of its own, so the alpha of both colours is passed a second
    // time here; without these keys the smoke would not fade out.
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(a.a, 0.0f), GradientNEW::AlphaKey(b.a, 1.0f)};
    gradient.maxGradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}

// The seeded system's look: lifetime, speed and size.
void SetLook(ParticleSystem& system, unsigned seed, float lifetime, float speed, float size)
{
    system.SetRandomSeed(seed);
    system.SetStartLifeTime(lifetime);
    system.SetStartSpeed(speed);
    system.SetStartSize(size);
}
} // namespace

// The systems stand together at the lower right of the demo cameras' view,
// in front of the ground, clear of the lit objects at the left and of the
// flares in the middle.
void AddDemoParticlesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                             Orvik::GameObject* spinner)
{
    // Each system follows the same steps: create, configure, add to the writer last. With its
    // renderer a system takes four consecutive IDs, for the object, the transform, the renderer
    // and the system, so inserting one shifts the IDs of all that follow.
    ParticleSystem& gravity = AddSystemObject(writer, nextID, roots, kDemoGravityParticlesName, Vector3f(0.9f, 0.4f, -0.5f));
    SetSeed(gravity, kDemoParticleFirstSeed);
    gravity.SetGravityModifier(1.0f);
    writer.AddObject(nextID++, gravity);

    ParticleSystem& delayed = AddSystemObject(writer, nextID, roots, kDemoDelayedParticlesName, Vector3f(2.6f, 0.4f, -0.5f));
    SetSeed(delayed, kDemoParticleFirstSeed + 1);
    delayed.SetStartDelay(0.5f);
    writer.AddObject(nextID++, delayed);

    // Without a spinner this system is left out and takes no IDs, so the later objects move up in
    // the file. Their seeds are fixed offsets and stay the same.
    if (spinner != nullptr)
    {
        std::string error;
        // Only the new component and its renderer are added to the writer here, not the spinner or
        // its transform, and the spinner does not join the roots. If the component cannot be
        // added, nothing is written and the scene is built without it.
        if (ParticleSystem* spun = static_cast<ParticleSystem*>(AddComponent(*spinner, "ParticleSystem", &error)))
        {
            SetSeed(*spun, kDemoParticleFirstSeed + 2);
            // In world space the particles stay where they were emitted instead of turning with
            // the spinner; half of the emitter's velocity is passed on to them at birth.
            spun->SetSimulationSpace(1);
            spun->GetInitialModule().SetInheritVelocity(0.5f);
            writer.AddObject(nextID++, *spun);
            if (ParticleSystemRenderer* renderer = spinner->QueryComponent<ParticleSystemRenderer>())
                writer.AddObject(nextID++, *renderer);
        }
    }

    ParticleSystem& oneShot = AddSystemObject(writer, nextID, roots, kDemoOneShotParticlesName, Vector3f(1.6f, 0.8f, -0.5f));
    SetSeed(oneShot, kDemoParticleFirstSeed + 3);
    oneShot.SetLoop(false);
    // Emission stops after one second, but a particle born at the very end still lives its four
    // seconds, so the system is empty about five seconds after it starts.
    oneShot.GetReadOnlyState().lengthInSec = 1.0f;
    writer.AddObject(nextID++, oneShot);

    // A fountain: a narrow cone upwards, sixty a second under half gravity,
    // drawn back to front; a renderer-less spray below it is drawn with it.
    ParticleSystem& fountain = AddSystemObject(writer, nextID, roots, kDemoFountainParticlesName, Vector3f(1.4f, -2.6f, -2.5f));
    // The turn of -90 degrees about x takes local +z, the emission axis, to world +y.
    fountain.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(fountain, kDemoParticleFirstSeed + 4, 1.6f, 5.0f, 0.35f);
    // Sixty a second living 1.6 seconds makes about 96 particles at a time once the fountain is
    // full.
    fountain.SetEmissionRate(60.0f);
    fountain.SetGravityModifier(0.5f);
    // Full from the first frame: a looping cycle simulated before it plays.
    fountain.GetReadOnlyState().prewarm = true;
    fountain.SetStartColor(ColorRGBAf(0.55f, 0.8f, 1.0f, 0.9f));
    fountain.GetShapeModule().type = ShapeModule::kConeBase;
    fountain.GetShapeModule().angle = 12.0f;
    fountain.GetShapeModule().radius = 0.15f;
    // White to orange and transparent over their life, growing.
    fountain.SetStartColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    fountain.GetColorModule().SetEnabled(true);
    {
        // Filled in by hand because DemoGradient has keys only at the two ends. The colour reaches
        // orange at 0.6 of the life, about 0.96 seconds, while alpha only drops to 0.9 by then and
        // goes to zero over the rest.
        MinMaxGradient& fade = fountain.GetColorModule().gradient;
        fade.minMaxState = kGradientGradient;
        const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f),
                                                GradientNEW::ColorKey(ColorRGBAf(1.0f, 0.5f, 0.05f, 1.0f), 0.6f)};
        const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1.0f, 0.0f), GradientNEW::AlphaKey(0.9f, 0.6f),
                                                GradientNEW::AlphaKey(0.0f, 1.0f)};
        fade.maxGradient.SetKeys(colors, 2, alphas, 3);
    }
    fountain.GetSizeModule().SetEnabled(true);
    // The curve scales the start size, so a particle grows from 0.35 × 0.6 = 0.21 to 0.35 × 1.8 =
    // 0.63.
    fountain.GetSizeModule().curve = DemoLine(0.6f, 1.8f);
    SetUpRenderer(RendererOf(fountain), kParticleRenderBillboard, kParticleSortByDistance);
    writer.AddObject(nextID++, fountain);
    {
        // Not made through AddSystemObject, because the spray is a child rather than a root and is
        // written without a renderer. It takes three IDs, not four, and stays out of the roots
        // since it belongs to the fountain's hierarchy.
        Orvik::GameObject& go = CreateGameObject(kDemoFountainSprayParticlesName, "Transform", "ParticleSystem", nullptr);
        // Drawn by the fountain's renderer: it keeps none of its own.
        if (ParticleSystemRenderer* renderer = go.QueryComponent<ParticleSystemRenderer>())
            DestroyObjectHighLevel(renderer, true);
        // With local values kept and a local position of zero, the spray sits at the fountain's
        // origin and takes over its upward turn.
        go.GetTransform().SetParent(&fountain.GetGameObject().GetTransform(), kKeepLocalValues);
        go.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        ParticleSystem& spray = *go.QueryComponent<ParticleSystem>();
        SetLook(spray, kDemoParticleFirstSeed + 5, 0.6f, 1.5f, 0.25f);
        spray.SetEmissionRate(40.0f);
        spray.SetStartColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 0.8f));
        spray.GetShapeModule().type = ShapeModule::kCircleArea;
        spray.GetShapeModule().radius = 0.3f;
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, spray);
    }

    // Sparks from a box, stretched along their flight.
    ParticleSystem& sparks = AddSystemObject(writer, nextID, roots, kDemoSparksParticlesName, Vector3f(1.9f, -1.0f, -2.5f));
    sparks.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(sparks, kDemoParticleFirstSeed + 6, 0.8f, 4.0f, 0.12f);
    sparks.SetEmissionRate(80.0f);
    sparks.SetGravityModifier(1.0f);
    sparks.SetStartColor(ColorRGBAf(1.0f, 0.7f, 0.25f, 1.0f));
    sparks.GetShapeModule().type = ShapeModule::kBoxVolume;
    sparks.GetShapeModule().boxX = 0.6f;
    sparks.GetShapeModule().boxY = 0.6f;
    sparks.GetShapeModule().boxZ = 0.1f;
    // Red when slow, yellow-white when fast, and smaller as they slow down.
    sparks.SetStartColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    sparks.GetColorBySpeedModule().SetEnabled(true);
    sparks.GetColorBySpeedModule().gradient = DemoGradient(ColorRGBAf(0.9f, 0.15f, 0.05f, 1.0f), ColorRGBAf(1.0f, 0.95f, 0.6f, 1.0f));
    // Speeds are mapped onto the gradient between these limits: 0.5 gives the red end, 2.5 the
    // middle and 4.5 the yellow-white end. Sparks leave at 4, at 0.875 of the way.
    sparks.GetColorBySpeedModule().range = Vector2f(0.5f, 4.5f);
    sparks.GetSizeBySpeedModule().SetEnabled(true);
    sparks.GetSizeBySpeedModule().curve = DemoLine(0.3f, 1.0f);
    // At the start speed of 4 the curve is read at about 0.89 and gives about 0.92 of the start
    // size; a spark at rest has 0.3 of it.
    sparks.GetSizeBySpeedModule().range = Vector2f(0.0f, 4.5f);
    SetUpRenderer(RendererOf(sparks), kParticleRenderStretchedBillboard, kParticleSortNone);
    // SetUpRenderer touches only the material, the render mode and the sort mode, so the
    // stretching is set separately.
    RendererOf(sparks).GetData().lengthScale = 3.0f;
    RendererOf(sparks).GetData().velocityScale = 0.05f;
    writer.AddObject(nextID++, sparks);

    // A looping two-second burst from a sphere's surface, at 0 s and 1 s.
    ParticleSystem& burst = AddSystemObject(writer, nextID, roots, kDemoBurstParticlesName, Vector3f(1.2f, -0.4f, -2.5f));
    SetLook(burst, kDemoParticleFirstSeed + 7, 0.9f, 2.0f, 0.3f);
    burst.GetReadOnlyState().lengthInSec = 2.0f;
    // With no steady emission, the particles come from the bursts alone.
    burst.SetEmissionRate(0.0f);
    burst.SetStartColor(ColorRGBAf(1.0f, 0.45f, 0.8f, 1.0f));
    ParticleSystemEmissionData& bursts = burst.GetEmissionModule().GetEmissionData();
    // The count must match the entries filled in below. Each burst's particles live 0.9 seconds
    // and are gone before the next burst one second later, so no more than 40 are alive at once.
    bursts.burstCount = 2;
    bursts.burstTime[0] = 0.0f;
    bursts.burstParticleCount[0] = 40;
    bursts.burstTime[1] = 1.0f;
    bursts.burstParticleCount[1] = 40;
    burst.GetShapeModule().type = ShapeModule::kSphereSurface;
    burst.GetShapeModule().radius = 0.4f;
    writer.AddObject(nextID++, burst);

    // Cubes and spheres of the demo's meshes, tumbling upwards.
    ParticleSystem& meshes = AddSystemObject(writer, nextID, roots, kDemoMeshParticlesName, Vector3f(2.1f, -0.6f, -2.5f));
    meshes.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(meshes, kDemoParticleFirstSeed + 8, 3.0f, 2.0f, 0.3f);
    meshes.SetEmissionRate(30.0f);
    meshes.SetStartRotation(0.7f);
    meshes.SetStartColor(ColorRGBAf(0.95f, 0.85f, 0.4f, 1.0f));
    meshes.GetShapeModule().angle = 20.0f;
    meshes.GetShapeModule().radius = 0.2f;
    ParticleSystemRenderer& meshRenderer = RendererOf(meshes);
    // The mesh mode also selects the untextured material.
    SetUpRenderer(meshRenderer, kParticleRenderMesh, kParticleSortNone);
    // The renderer holds two of its mesh slots by instance ID. The meshes belong to the demo
    // renderers' assets and are not written here, so the writer needs them mapped.
    meshRenderer.GetMeshReference(0) = PPtr<Mesh>(GetDemoCubeMesh()->GetInstanceID());
    meshRenderer.GetMeshReference(1) = PPtr<Mesh>(GetDemoLitSphereMesh()->GetInstanceID());
    writer.AddObject(nextID++, meshes);

    // A ring of flat particles on the ground, from a circle's rim outwards.
    ParticleSystem& ring = AddSystemObject(writer, nextID, roots, kDemoRingParticlesName, Vector3f(1.3f, -2.3f, -3.0f));
    ring.GetGameObject().GetTransform().SetRotation(kFacingUp);
    // At 0.3 units a second for 1.5 seconds a particle travels 0.45, so the ring spreads from its
    // radius of 0.8 to about 1.25.
    SetLook(ring, kDemoParticleFirstSeed + 9, 1.5f, 0.3f, 0.45f);
    ring.SetEmissionRate(60.0f);
    ring.SetStartColor(ColorRGBAf(0.5f, 1.0f, 0.5f, 0.9f));
    ring.GetShapeModule().type = ShapeModule::kCircleRim;
    ring.GetShapeModule().radius = 0.8f;
    // Horizontal billboards lie flat whatever the camera's direction, and the upward turn lays the
    // circle itself on the ground plane.
    SetUpRenderer(RendererOf(ring), kParticleRenderHorizontalBillboard, kParticleSortNone);
    writer.AddObject(nextID++, ring);

    // A smoke column: rising faster over its life, a steady sideways force,
    // a soft speed limit and the scene's wind on top; grey, fading and
    // spreading out.
    ParticleSystem& smoke = AddSystemObject(writer, nextID, roots, kDemoSmokeParticlesName, Vector3f(2.4f, -2.2f, -3.0f));
    smoke.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(smoke, kDemoParticleFirstSeed + 10, 3.0f, 0.6f, 0.5f);
    smoke.SetEmissionRate(40.0f);
    smoke.SetStartColor(ColorRGBAf(0.45f, 0.45f, 0.5f, 0.9f));
    smoke.GetShapeModule().angle = 8.0f;
    smoke.GetShapeModule().radius = 0.2f;
    VelocityModule& rise = smoke.GetVelocityModule();
    rise.SetEnabled(true);
    // World axes are needed because the object is turned: its local y points along world -z, so a
    // rise given in local space would push the smoke sideways.
    rise.inWorldSpace = true;
    rise.x = DemoConstant(0.0f);
    rise.y = DemoLine(0.4f, 1.4f);
    rise.z = DemoConstant(0.0f);
    ForceModule& drift = smoke.GetForceModule();
    drift.SetEnabled(true);
    drift.inWorldSpace = true;
    // Left to itself, this force would bring a particle to a sideways speed of 0.5 × 3 = 1.5 by
    // the end of its life, which is above the limit of 1.2 set below.
    drift.x = DemoConstant(-0.5f);
    drift.y = DemoConstant(0.0f);
    drift.z = DemoConstant(0.0f);
    ClampVelocityModule& limit = smoke.GetClampVelocityModule();
    limit.SetEnabled(true);
    limit.magnitude = DemoConstant(1.2f);
    // The part of the speed above the limit is taken off gradually rather than cut at once.
    limit.dampen = 0.2f;
    smoke.GetExternalForcesModule().SetEnabled(true);
    // The smoke takes half of the wind's force.
    smoke.GetExternalForcesModule().multiplier = 0.5f;
    smoke.GetColorModule().SetEnabled(true);
    smoke.GetColorModule().gradient = DemoGradient(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), ColorRGBAf(0.6f, 0.6f, 0.65f, 0.0f));
    smoke.GetSizeModule().SetEnabled(true);
    smoke.GetSizeModule().curve = DemoLine(0.5f, 2.0f);
    SetUpRenderer(RendererOf(smoke), kParticleRenderBillboard, kParticleSortByDistance);
    writer.AddObject(nextID++, smoke);

    // A flame that plays through its numbered 4 × 4 sheet over each
    // particle's life while turning.
    ParticleSystem& flame = AddSystemObject(writer, nextID, roots, kDemoFlameParticlesName, Vector3f(0.8f, -0.8f, -2.5f));
    flame.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(flame, kDemoParticleFirstSeed + 15, 1.6f, 0.6f, 0.7f);
    flame.SetEmissionRate(6.0f);
    flame.GetShapeModule().angle = 5.0f;
    flame.GetShapeModule().radius = 0.1f;
    UVModule& sheet = flame.GetUVModule();
    sheet.SetEnabled(true);
    // Must match the 4 × 4 layout of MakeFlameSheet, or the particles would show parts of several
    // numbers.
    sheet.tilesX = 4;
    sheet.tilesY = 4;
    // The curve runs over the whole sheet: at half of the life it is 0.5, which is frame 8 of 16.
    // With a life of 1.6 seconds each frame shows for 0.1 seconds.
    sheet.frameOverTime = DemoLine(0.0f, 1.0f);
    RotationModule& turn = flame.GetRotationModule();
    turn.SetEnabled(true);
    turn.curve = DemoConstant(1.5f);
    // SetUpRenderer knows only the dot and the mesh material, so the flame's sheet replaces the
    // material in slot 0 afterwards. Calling SetUpRenderer again after this line would bring the
    // dot back.
    RendererOf(flame).SetMaterial(PPtr<Material>(ParticleAssets()[kParticleFlameMaterial]->GetInstanceID()), 0);
    writer.AddObject(nextID++, flame);

    // Fireworks: rockets up a narrow cone, each leaving a trail while it
    // flies and bursting into 30 sparks where it dies. The trail and the
    // burst simulate in world space and play only what the rockets give them.
    ParticleSystem& trail = AddSystemObject(writer, nextID, roots, kDemoRocketTrailParticlesName, Vector3f(2.7f, -2.8f, -2.0f));
    SetLook(trail, kDemoParticleFirstSeed + 12, 0.35f, 0.2f, 0.1f);
    trail.SetEmissionRate(30.0f);
    trail.SetSimulationSpace(1);
    // Otherwise the trail would also start by itself and emit at its own object's position, away
    // from the rockets.
    trail.SetPlayOnAwake(false);
    trail.SetStartColor(ColorRGBAf(1.0f, 0.85f, 0.5f, 0.8f));
    trail.GetShapeModule().type = ShapeModule::kSphereVolume;
    trail.GetShapeModule().radius = 0.03f;
    writer.AddObject(nextID++, trail);
    ParticleSystem& rocketBurst = AddSystemObject(writer, nextID, roots, kDemoRocketBurstParticlesName, Vector3f(2.7f, -2.8f, -2.0f));
    SetLook(rocketBurst, kDemoParticleFirstSeed + 13, 0.9f, 2.2f, 0.15f);
    rocketBurst.SetEmissionRate(0.0f);
    rocketBurst.SetSimulationSpace(1);
    rocketBurst.SetPlayOnAwake(false);
    rocketBurst.SetGravityModifier(0.3f);
    rocketBurst.SetStartColor(ColorRGBAf(0.6f, 1.0f, 0.9f, 1.0f));
    rocketBurst.GetShapeModule().type = ShapeModule::kSphereSurface;
    rocketBurst.GetShapeModule().radius = 0.05f;
    ParticleSystemEmissionData& sparksOfRocket = rocketBurst.GetEmissionModule().GetEmissionData();
    sparksOfRocket.burstCount = 1;
    sparksOfRocket.burstTime[0] = 0.0f;
    // The whole burst comes at time 0, when a rocket dies. At 2.5 rockets a second that makes 75
    // sparks a second, each living 0.9 seconds, or about 68 at a time.
    sparksOfRocket.burstParticleCount[0] = 30;
    writer.AddObject(nextID++, rocketBurst);
    ParticleSystem& rockets = AddSystemObject(writer, nextID, roots, kDemoRocketParticlesName, Vector3f(2.7f, -2.8f, -2.0f));
    rockets.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(rockets, kDemoParticleFirstSeed + 11, 0.9f, 5.5f, 0.15f);
    rockets.SetEmissionRate(2.5f);
    rockets.SetGravityModifier(0.5f);
    rockets.SetStartColor(ColorRGBAf(1.0f, 0.95f, 0.8f, 1.0f));
    rockets.GetShapeModule().angle = 10.0f;
    rockets.GetShapeModule().radius = 0.1f;
    SubModule& stages = rockets.GetSubModule();
    stages.SetEnabled(true);
    // The slot decides when a system plays: slot 0 holds the one that follows a rocket in flight,
    // slot 4 the one set off at its death. Swapping them would burst at launch.
    stages.subEmitters[0] = PPtr<Object>(trail.GetInstanceID());
    stages.subEmitters[4] = PPtr<Object>(rocketBurst.GetInstanceID());
    writer.AddObject(nextID++, rockets);

    // Sparks that bounce off a plane at the ground's height, losing a
    // little of their speed each time.
    Orvik::GameObject& planeObject = CreateGameObject(kDemoCollisionPlaneName, "Transform", nullptr);
    planeObject.GetTransform().SetPosition(Vector3f(0.5f, -3.3f, -1.0f));
    roots.push_back(&planeObject);
    writer.AddObject(nextID++, planeObject);
    writer.AddObject(nextID++, planeObject.GetTransform());
    // Placed straight above the plane's origin, 1.1 units up.
    ParticleSystem& bouncing = AddSystemObject(writer, nextID, roots, kDemoBouncingParticlesName, Vector3f(0.5f, -2.2f, -1.0f));
    bouncing.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(bouncing, kDemoParticleFirstSeed + 14, 2.0f, 3.0f, 0.12f);
    bouncing.SetEmissionRate(40.0f);
    bouncing.SetGravityModifier(1.0f);
    bouncing.SetStartColor(ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f));
    bouncing.GetShapeModule().angle = 30.0f;
    bouncing.GetShapeModule().radius = 0.1f;
    CollisionModule& bounce = bouncing.GetCollisionModule();
    bounce.SetEnabled(true);
    bounce.type = CollisionModule::kCollisionPlanes;
    // The reference is to the transform, not to the game object.
    bounce.planes[0] = PPtr<Object>(planeObject.GetTransform().GetInstanceID());
    bounce.bounce = 0.6f;
    bounce.dampen = 0.1f;
    bounce.particleRadius = 0.05f;
    writer.AddObject(nextID++, bouncing);

    // Sparks in world space that bounce off the ground's box collider
    // through the physics world, every particle casting its ray each step,
    // and tell their script (`DemoParticles`) about it.
    ParticleSystem& grounded = AddSystemObject(writer, nextID, roots, kDemoGroundSparksParticlesName, Vector3f(2.2f, -2.7f, -1.0f));
    grounded.GetGameObject().GetTransform().SetRotation(kFacingUp);
    SetLook(grounded, kDemoParticleFirstSeed + 16, 2.0f, 2.5f, 0.12f);
    grounded.SetEmissionRate(40.0f);
    grounded.SetGravityModifier(1.0f);
    // The rays are cast against colliders in the physics world, and world space keeps the
    // particles' positions in the same coordinates.
    grounded.SetSimulationSpace(1);
    grounded.SetStartColor(ColorRGBAf(0.4f, 0.8f, 1.0f, 1.0f));
    grounded.GetShapeModule().angle = 35.0f;
    grounded.GetShapeModule().radius = 0.1f;
    CollisionModule& ground = grounded.GetCollisionModule();
    ground.SetEnabled(true);
    // Unlike the plane mode used above, this one needs no list of planes: whatever collider the
    // rays meet is bounced off.
    ground.type = CollisionModule::kCollisionWorld;
    ground.quality = 0;
    ground.bounce = 0.6f;
    ground.dampen = 0.1f;
    ground.particleRadius = 0.05f;
    // Without this the sparks would still bounce, but the script would not be told.
    ground.collisionMessages = true;
    writer.AddObject(nextID++, grounded);
}

// Lets a scene file refer to the particle assets without containing them: each instance ID is
// mapped to the shared assets file and the local ID the asset has there. Builds the assets if they
// do not exist yet, and belongs before the writing of objects that refer to them.
void MapDemoParticleAssets(SerializedFileWriter& writer)
{
    Object** assets = ParticleAssets();
    // The result is this file's index among the writer's external files, which the mappings below
    // need.
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    for (int i = 0; i < kDemoParticleAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoParticleFirstLocalID + i);
}

// Stores the assets themselves in the shared assets file and lists them in its preload data, so
// that they are loaded along with it. When the object passed is not preload data the function
// returns at once and adds nothing to the writer either.
void AddDemoParticleAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = ParticleAssets();
    for (int i = 0; i < kDemoParticleAssetCount; ++i)
    {
        // The same formula as in MapDemoParticleAssets; changing one without the other would leave
        // the scene's references pointing at the wrong objects.
        writer.AddObject(kDemoParticleFirstLocalID + i, *assets[i]);
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

// Builds the whole asset table if needed. The shader stays owned by the table, so the pointer must
// not be destroyed by the caller or kept past ReleaseDemoParticleAssets.
Shader* GetDemoParticleShader()
{
    return static_cast<Shader*>(ParticleAssets()[kParticleShader]);
}

void ReleaseDemoParticleAssets()
{
    // The materials before their texture and shader.
    for (int i = kDemoParticleAssetCount - 1; i >= 0; --i)
    {
        // Empty slots are skipped, so a release before any asset was built, or a second one in a
        // row, does nothing.
        if (s_ParticleAssets[i] != nullptr)
            DestroySingleObject(s_ParticleAssets[i]);
        // Clearing the slot, above all slot 0, is what lets ParticleAssets build a new set later
        // instead of returning destroyed objects.
        s_ParticleAssets[i] = nullptr;
    }
}
