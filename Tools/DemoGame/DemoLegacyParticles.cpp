/*
 * Builds three legacy particle effects as game objects, together with the texture and materials
 * they draw with, and hands both to serialized file writers. The assets are made on first use and
 * kept in one static array, which mapping, scene filling, asset writing and release all share.
 * Components refer to the assets by instance ID, and the mapping call tells the scene's writer
 * which external file and local ID stand for each, so it comes before the effects are added.
 * Release empties the array, and a later use builds the set anew.
 */
#include "Tools/DemoGame/DemoLegacyParticles.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoParticles.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoLegacySmokeName = "Demo Legacy Smoke";
const char* const kDemoLegacySparksName = "Demo Legacy Sphere Sparks";
const char* const kDemoLegacyOneShotName = "Demo Legacy One Shot";

namespace
{
// Places in s_LegacyAssets and also offsets from kDemoLegacyParticleFirstLocalID: the sheet is
// 3100, the smoke's material 3101, the sparks' 3102. Reordering these changes the local IDs and
// the order of release.
enum LegacyAssetIndex
{
    kPuffSheet,
    kSmokeMaterial,
    kSparkMaterial,
};

// The first slot doubles as the sign that the set is built: LegacyAssets tests it alone, so the
// slots are filled and cleared together.
Object* s_LegacyAssets[kDemoLegacyParticleAssetCount] = {};

// A sheet of 2 × 2 puffs of 32 × 32 texels, light grey, each of three soft
// lumps placed its own way, so that the frames are told apart on screen.
Texture2D* MakePuffSheet()
{
    const int size = 64, tile = 32;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName("DemoLegacySmokeSheet");
    texture->InitTexture(size, size, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels(size * size, ColorRGBA32(0, 0, 0, 0));
    for (int frame = 0; frame < 4; ++frame)
    {
        // The column comes from frame % 2 and the row from frame / 2, so frame 3 starts at texel
        // (32, 32).
        const int x0 = tile * (frame % 2), y0 = tile * (frame / 2);
        // A quarter turn, in radians, for each frame.
        const float turn = 1.5707964f * float(frame);
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
            {
                float alpha = 0.0f;
                for (int lump = 0; lump < 3; ++lump)
                {
                    // The three lumps sit a third of a turn apart.
                    const float angle = turn + 2.0943952f * float(lump);
                    // 15.5 is the middle of texels 0 to 31, and each lump's centre lies 5 texels
                    // from it.
                    const float cx = 15.5f + 5.0f * std::cos(angle), cy = 15.5f + 5.0f * std::sin(angle);
                    // Radii are 7, 9 and 11 in an order that shifts with the frame: 7, 9, 11 in
                    // frame 0 and 9, 11, 7 in frame 1. The farthest reach is 5 + 11 = 16 texels
                    // from the middle, which is half a tile, so no puff spills over into its
                    // neighbour's tile.
                    const float radius = 7.0f + 2.0f * float((lump + frame) % 3);
                    const float d = std::sqrt((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy)) / radius;
                    // Opacity is 1 at a lump's centre, 0.75 at half its radius and 0 from the rim
                    // on. Taking the greatest of the lumps instead of their sum keeps it at 1 or
                    // below, so the conversion to a byte further down can't overflow.
                    alpha = std::max(alpha, d >= 1.0f ? 0.0f : 1.0f - d * d);
                }
                // 200, 212, 224 and 236 for the four frames, all within a byte.
                const uint8_t grey = uint8_t(200 + 12 * frame);
                // Rows are 64 texels long across the whole sheet, not 32: frame 1 begins at index
                // 32 and frame 2 at 32 * 64 = 2048.
                pixels[size_t(y0 + y) * size + x0 + x] = ColorRGBA32(grey, grey, grey, uint8_t(255.0f * alpha));
            }
    }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

Object** LegacyAssets()
{
    // Later calls return the same objects, so the instance IDs used for mapping, for the scene and
    // for the asset file agree.
    if (s_LegacyAssets[0] == nullptr)
    {
        Shader* shader = GetDemoParticleShader();
        Texture2D* sheet = MakePuffSheet();
        s_LegacyAssets[kPuffSheet] = sheet;
        Material* smoke = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        smoke->ResetWithShader(shader);
        smoke->SetName("DemoLegacySmokeMaterial");
        // The material holds the sheet's instance ID, which is why the sheet is made first.
        smoke->GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(sheet->GetInstanceID());
        s_LegacyAssets[kSmokeMaterial] = smoke;
        // The sparks draw untextured: the shader's white, coloured by the ramp.
        Material* sparks = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        sparks->ResetWithShader(shader);
        sparks->SetName("DemoLegacySparkMaterial");
        s_LegacyAssets[kSparkMaterial] = sparks;
    }
    return s_LegacyAssets;
}

// A root game object at `position` with the named emitter, an animator and
// a renderer (and a world collider when asked).
Orvik::GameObject& AddEffectObject(std::vector<Orvik::GameObject*>& roots, const char* name, const char* emitterClass,
                                   const Vector3f& position, bool collides)
{
    // The nullptr ends the variable list of component class names; without it the call would read
    // past its arguments.
    Orvik::GameObject& go = collides ? CreateGameObject(name, "Transform", emitterClass, "ParticleAnimator", "WorldParticleCollider",
                                                        "ParticleRenderer", nullptr)
                                     : CreateGameObject(name, "Transform", emitterClass, "ParticleAnimator", "ParticleRenderer", nullptr);
    go.GetTransform().SetPosition(position);
    roots.push_back(&go);
    return go;
}

// The game object and its components, from `nextID` on.
void WriteEffectObject(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go)
{
    // `nextID` is the caller's counter and moves on by one per object. The smoke, with its five
    // named components, takes six IDs, the sparks and the burst five each.
    writer.AddObject(nextID++, go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        writer.AddObject(nextID++, go.GetComponentAtIndex(i));
}

// The parameter is a reference to an array of exactly kColorKeys, so a braced list with too many
// colours doesn't compile.
void SetRamp(ParticleAnimator& animator, const ColorRGBA32 (&keys)[ParticleAnimator::kColorKeys])
{
    for (int i = 0; i < ParticleAnimator::kColorKeys; ++i)
        animator.colorAnimation[i] = keys[i];
}

// `asset` is a LegacyAssetIndex naming one of the materials; kPuffSheet would be wrong here, as
// the ID is wrapped as a material's without a check.
void SetMaterial(ParticleRenderer& renderer, int asset)
{
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(LegacyAssets()[asset]->GetInstanceID()), 0);
}
} // namespace

void MapDemoLegacyParticleAssets(SerializedFileWriter& writer)
{
    Object** assets = LegacyAssets();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The same formula gives the local IDs in AddDemoLegacyParticleAssetsToSharedAssets. Change
    // one without the other and the scene's references point at the wrong objects.
    for (int i = 0; i < kDemoLegacyParticleAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoLegacyParticleFirstLocalID + i);
}

// The order of the three effects fixes both their local IDs and their places in `roots`.
void AddDemoLegacyParticlesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // The smoke: sixty puffs a second from a flat ellipsoid over the ground
    // in front of the cameras, thrown down and sideways, pulled down, damped
    // and turned about the world's up axis, growing and fading from white to
    // grey; they bounce off the ground's box collider at half their speed.
    Orvik::GameObject& smokeObject =
        AddEffectObject(roots, kDemoLegacySmokeName, "EllipsoidParticleEmitter", Vector3f(1.2f, -2.5f, -1.5f), true);
    // The class queried has to be among those AddEffectObject was asked for, since the result is
    // dereferenced at once. The same goes for the other queries below.
    EllipsoidParticleEmitter& smoke = *smokeObject.QueryComponent<EllipsoidParticleEmitter>();
    smoke.m_Ellipsoid = Vector3f(0.3f, 0.15f, 0.3f);
    // Equal bounds give a steady rate. With lives of 1.5 to 2.5 seconds, two on average, about 120
    // puffs are alive at a time.
    smoke.minEmission = smoke.maxEmission = 60.0f;
    smoke.minEnergy = 1.5f;
    smoke.maxEnergy = 2.5f;
    smoke.minSize = 0.4f;
    smoke.maxSize = 0.6f;
    smoke.worldVelocity = Vector3f(0.0f, -2.0f, 0.0f);
    smoke.rndVelocity = Vector3f(1.2f, 0.4f, 1.2f);
    smoke.rndRotation = true;
    smoke.rndAngularVelocity = 60.0f;
    ParticleAnimator& smokeAnimator = *smokeObject.QueryComponent<ParticleAnimator>();
    // The first key's alpha is only 60, so a puff fades in before it reaches 200, and the last
    // key's 0 lets it vanish without a pop.
    SetRamp(smokeAnimator, {ColorRGBA32(255, 255, 255, 60), ColorRGBA32(235, 235, 240, 200), ColorRGBA32(200, 200, 210, 170),
                            ColorRGBA32(160, 160, 175, 110), ColorRGBA32(130, 130, 145, 0)});
    smokeAnimator.sizeGrow = 0.6f;
    smokeAnimator.damping = 0.7f;
    smokeAnimator.force = Vector3f(0.0f, -2.0f, 0.0f);
    smokeAnimator.worldRotationAxis = Vector3f(0.0f, 0.8f, 0.0f);
    WorldParticleCollider& smokeCollider = *smokeObject.QueryComponent<WorldParticleCollider>();
    smokeCollider.m_BounceFactor = 0.5f;
    smokeCollider.m_SendCollisionMessage = true;
    ParticleRenderer& smokeRenderer = *smokeObject.QueryComponent<ParticleRenderer>();
    SetMaterial(smokeRenderer, kSmokeMaterial);
    smokeRenderer.m_StretchParticles = ParticleRenderer::kBillboard;
    smokeRenderer.m_MaxParticleSize = 0.5f;
    // The tile counts have to match the 2 × 2 layout MakePuffSheet draws, or a particle would show
    // parts of several puffs.
    smokeRenderer.SetUVAnimationXTile(2);
    smokeRenderer.SetUVAnimationYTile(2);
    smokeRenderer.SetUVAnimationCycles(1.0f);
    WriteEffectObject(writer, nextID, smokeObject);

    // The sparks: the demo sphere's mesh (radius 0.5) at the sphere's place
    // and scale, each vertex in turn (the whole sphere in about ten frames),
    // leaving along its normal at one unit a second, drawn as streaks behind
    // them, yellow fading to red.
    Orvik::GameObject& sparksObject =
        AddEffectObject(roots, kDemoLegacySparksName, "MeshParticleEmitter", Vector3f(0.3f, 5.0f, 0.0f), false);
    // Scale 1.4 on a mesh of radius 0.5 puts the emitting surface 0.7 units from the centre.
    sparksObject.GetTransform().SetLocalScale(Vector3f(1.4f, 1.4f, 1.4f));
    MeshParticleEmitter& sparks = *sparksObject.QueryComponent<MeshParticleEmitter>();
    // The mesh is only referred to: it isn't in s_LegacyAssets, so the release function here
    // leaves it alone.
    sparks.m_Mesh = PPtr<Mesh>(GetDemoLitSphereMesh()->GetInstanceID());
    sparks.m_Systematic = true;
    sparks.m_MinNormalVelocity = sparks.m_MaxNormalVelocity = 1.0f;
    // 1500 a second, each living 0.8 seconds, keeps about 1200 sparks alive.
    sparks.minEmission = sparks.maxEmission = 1500.0f;
    sparks.minEnergy = sparks.maxEnergy = 0.8f;
    sparks.minSize = sparks.maxSize = 0.05f;
    ParticleAnimator& sparksAnimator = *sparksObject.QueryComponent<ParticleAnimator>();
    SetRamp(sparksAnimator, {ColorRGBA32(255, 250, 170, 255), ColorRGBA32(255, 220, 90, 255), ColorRGBA32(255, 150, 40, 230),
                             ColorRGBA32(230, 70, 20, 160), ColorRGBA32(160, 20, 10, 0)});
    ParticleRenderer& sparksRenderer = *sparksObject.QueryComponent<ParticleRenderer>();
    SetMaterial(sparksRenderer, kSparkMaterial);
    sparksRenderer.m_StretchParticles = ParticleRenderer::kStretchBehind;
    sparksRenderer.m_LengthScale = 3.0f;
    sparksRenderer.m_VelocityScale = 0.3f;
    WriteEffectObject(writer, nextID, sparksObject);

    // The one-shot burst: ten puffs at once, living a third of a second; its
    // animator then removes the whole game object.
    Orvik::GameObject& burstObject =
        AddEffectObject(roots, kDemoLegacyOneShotName, "EllipsoidParticleEmitter", Vector3f(2.4f, -1.0f, -1.5f), false);
    EllipsoidParticleEmitter& burst = *burstObject.QueryComponent<EllipsoidParticleEmitter>();
    burst.m_Ellipsoid = Vector3f(0.2f, 0.2f, 0.2f);
    burst.m_OneShot = true;
    // For a one-shot emitter this is the number of particles in the burst, not a rate per second
    // as in the two effects above.
    burst.minEmission = burst.maxEmission = 10.0f;
    burst.minEnergy = 0.3f;
    burst.maxEnergy = 0.35f;
    burst.minSize = burst.maxSize = 0.3f;
    burst.rndVelocity = Vector3f(2.0f, 2.0f, 2.0f);
    ParticleAnimator& burstAnimator = *burstObject.QueryComponent<ParticleAnimator>();
    burstAnimator.SetAutodestruct(true);
    ParticleRenderer& burstRenderer = *burstObject.QueryComponent<ParticleRenderer>();
    // The burst shares the smoke's material, so the three effects need only two.
    SetMaterial(burstRenderer, kSmokeMaterial);
    WriteEffectObject(writer, nextID, burstObject);
}

void AddDemoLegacyParticleAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // The parameter is a plain Object, so its class is checked before the cast; for any other
    // class nothing is written at all.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = LegacyAssets();
    for (int i = 0; i < kDemoLegacyParticleAssetCount; ++i)
    {
        writer.AddObject(kDemoLegacyParticleFirstLocalID + i, *assets[i]);
        // The table takes references by instance ID, in the same order as the local IDs.
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

void ReleaseDemoLegacyParticleAssets()
{
    // The materials before their texture.
    for (int i = kDemoLegacyParticleAssetCount - 1; i >= 0; --i)
    {
        // Empty slots are skipped, so a call before anything was built, or a second call, does
        // nothing.
        if (s_LegacyAssets[i] != nullptr)
            DestroySingleObject(s_LegacyAssets[i]);
        // Without this the next LegacyAssets call would find slot 0 set and hand out destroyed
        // objects.
        s_LegacyAssets[i] = nullptr;
    }
}
