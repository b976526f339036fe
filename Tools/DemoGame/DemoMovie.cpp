/*
 * Encodes a short movie, wraps it in a texture with a sound clip, and builds a screen that shows
 * the one and an audio source that refers to the other. DemoMovieAssets makes the four assets once
 * and keeps them in a static table. For the scene, MapDemoMovieAssets comes before
 * AddDemoMovieToScene, so that instance IDs lead to the shared file, where
 * AddDemoMovieToSharedAssets writes the same objects. The release comes after both files are
 * finished with them.
 */
#include "Tools/DemoGame/DemoMovie.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/MediaWriter/MovieWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoMovieTextureName = "DemoMovie";
const char* const kDemoMovieClipName = "DemoMovieSound";
const char* const kDemoMovieScreenName = "MovieScreen";
const char* const kDemoMovieSoundName = "MovieSound";

namespace
{
// The index is the offset from kDemoMovieFirstLocalID, so a new order would change the IDs in the
// files. Slot 0 also tells DemoMovieAssets that the table is built, and ReleaseDemoMovieAssets
// swaps the first two by name.
enum DemoMovieAssetIndex
{
    kMovieTexture,
    kMovieClip,
    kMovieQuad,
    kMovieMaterial,
};

Object* s_DemoMovieAssets[kDemoMovieAssetCount] = {};

Mesh* MakeMovieQuad()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName("DemoMovieQuad");
    // 1.5 x 1 units, facing -z (towards the cameras).
    const Vector3f positions[4] = {Vector3f(-0.75f, -0.5f, 0), Vector3f(0.75f, -0.5f, 0), Vector3f(-0.75f, 0.5f, 0),
                                   Vector3f(0.75f, 0.5f, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    // One per corner in the order of the positions: bottom left, bottom right, top left, top
    // right, so v grows upwards.
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    // For 0, 2, 1 the edges are (0, 1, 0) and (1.5, 0, 0), whose cross product points to -z like
    // the normals; the second triangle agrees.
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUv(0, uvs, 4);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

Object** DemoMovieAssets()
{
    // The slots are filled together at the end, after everything is built, so a filled slot 0
    // means a full table.
    if (s_DemoMovieAssets[0] != nullptr)
        return s_DemoMovieAssets;
    MediaWriter::MovieOptions options;
    options.width = kDemoMovieWidth;
    options.height = kDemoMovieHeight;
    options.frames = kDemoMovieFrames;
    options.toneHz = kDemoMovieToneHz;
    options.toneAmplitude = kDemoMovieToneAmplitude;
    options.vorbisDuration = "2";
    const std::vector<unsigned char> movie = MediaWriter::WriteMovie(options);
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName(kDemoMovieTextureName);
    texture->SetMovieData(movie.data(), long(movie.size()));
    texture->SetLoop(true);
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->Reset();
    clip->SetName(kDemoMovieClipName);
    // The clip gets no samples of its own here: its only tie to the movie is this link from the
    // texture, which is also why the release treats the two in a set order.
    texture->SetMovieAudioClip(clip);
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(GetDemoShader(kDemoMovieShaderLocalID));
    material->SetName("DemoMovieMaterial");
    // The material names the texture by instance ID, so the texture must exist before this line.
    material->GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture->GetInstanceID());
    s_DemoMovieAssets[kMovieTexture] = texture;
    s_DemoMovieAssets[kMovieClip] = clip;
    s_DemoMovieAssets[kMovieQuad] = MakeMovieQuad();
    s_DemoMovieAssets[kMovieMaterial] = material;
    return s_DemoMovieAssets;
}
} // namespace

void MapDemoMovieAssets(SerializedFileWriter& writer)
{
    Object** assets = DemoMovieAssets();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The same formula as in AddDemoMovieToSharedAssets: the quad, index 2, is at
    // kDemoMovieFirstLocalID + 2 in both.
    for (int i = 0; i < kDemoMovieAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoMovieFirstLocalID + i);
}

void AddDemoMovieToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Object** assets = DemoMovieAssets();
    Orvik::GameObject& screen = CreateGameObject(kDemoMovieScreenName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // Behind the cameras for now: their pictures (the player tests' goldens)
    // stay as they are until the movie plays from the demo script.
    screen.GetTransform().SetLocalPosition(Vector3f(-3.5f, 1.0f, -40.0f));
    screen.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(assets[kMovieQuad]->GetInstanceID()));
    MeshRenderer& renderer = *screen.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(assets[kMovieMaterial]->GetInstanceID()), 0);
    roots.push_back(&screen);
    // The screen takes four IDs and the sound object three. Both are roots, with no parent between
    // them.
    writer.AddObject(nextID++, screen);
    writer.AddObject(nextID++, screen.GetTransform());
    writer.AddObject(nextID++, *screen.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);

    Orvik::GameObject& sound = CreateGameObject(kDemoMovieSoundName, "Transform", "AudioSource", nullptr);
    sound.GetTransform().SetLocalPosition(Vector3f(-3.5f, 1.0f, -40.0f));
    AudioSource& source = *sound.QueryComponent<AudioSource>();
    source.m_audioClip = PPtr<AudioClip>(assets[kMovieClip]->GetInstanceID());
    // The source stays silent on loading until something starts it.
    source.m_PlayOnAwake = false;
    roots.push_back(&sound);
    writer.AddObject(nextID++, sound);
    writer.AddObject(nextID++, sound.GetTransform());
    writer.AddObject(nextID++, source);
}

void AddDemoMovieToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // Any other type ends the call before the cast, with nothing written.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = DemoMovieAssets();
    for (int i = 0; i < kDemoMovieAssetCount; ++i)
    {
        writer.AddObject(kDemoMovieFirstLocalID + i, *assets[i]);
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

void ReleaseDemoMovieAssets()
{
    // The material before the texture it shows; the texture before its clip.
    for (int i = kDemoMovieAssetCount - 1; i >= 0; --i)
    {
        // Swaps the first two slots, so that the backward walk 3, 2, 1, 0 destroys material, quad,
        // texture, clip. Without the swap the clip would go while the texture still refers to it.
        const int index = i == kMovieClip ? kMovieTexture : i == kMovieTexture ? kMovieClip : i;
        if (s_DemoMovieAssets[index] != nullptr)
            DestroySingleObject(s_DemoMovieAssets[index]);
        s_DemoMovieAssets[index] = nullptr;
    }
}
