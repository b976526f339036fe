// The texturing half of a terrain asset: the splat layers, the alphamaps
// that weigh them (four layers per texture, in red, green, blue and alpha)
// and two textures built from them and never stored: the base map (the
// blended colour distant terrain is drawn with) and the specular-metallic
// map. The base map may be built on the loading thread; it is registered and
// uploaded on the main thread.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ColorRGBAf;
class TerrainData;
class Texture2D;

// One texture layer.
struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    // World size of one repeat along the terrain's x and z.
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    // x, y, z: the specular colour; w: the metallic value.
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    static constexpr int kMinResolution = 16;
    static constexpr int kMaxResolution = 2048;

    explicit SplatDatabase(TerrainData* owner);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Stores both values as they are.
    void Init(int alphamapResolution, int baseMapResolution);

    const dynamic_array<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    void SetSplatPrototypes(const dynamic_array<SplatPrototype>& prototypes);
    int GetAlphaTextureCount() const { return static_cast<int>(m_AlphaTextures.size()); }
    const dynamic_array<PPtr<Texture2D>>& GetAlphaTextureReferences() const { return m_AlphaTextures; }
    // Alphamap `index` resolved (it may load); null outside the list.
    Texture2D* GetAlphaTexture(int index);
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);

    // The weights of a rectangle, interleaved: layer s of texel (c, r) at
    // (r × width + c) × layers + s; 1.0 stands for 255.
    void GetAlphamaps(int x, int y, int width, int height, float* out);
    void SetAlphamaps(int x, int y, int width, int height, const float* in);
    // Every weight of every texel as a byte, interleaved the same way.
    void GetAlphamaps(dynamic_array<UInt8>& out, bool mainThread);

    void RecalculateBasemap(bool onLoadingThread);
    void RecalculateBasemapIfDirty();
    void UploadBasemap();
    // The generated maps once they have instance IDs, else null.
    Texture2D* GetBasemap() const;
    Texture2D* GetSpecularMetallicMap() const;
    bool DidCreateOnLoadingThread() const;
    bool CheckResourcesAvailable() const;
    bool CheckAlphamaps(bool mainThread) const;

    void AwakeFromLoadThreaded();
    void AwakeFromLoad(int mode);
    void CheckConsistency();
    void MainThreadCleanup();
    // Clamps stored resolutions into the setters' range (a warning naming
    // the asset); called once the stored fields are read.
    void MakeConsistentAfterLoad();

    // The generated maps as they are, registered or not (null once destroyed
    // by someone else).
    Texture2D* GetBasemapObject() const { return Live(m_BaseMap, m_BaseMapID); }
    Texture2D* GetSpecularMetallicMapObject() const { return Live(m_SpecularMetallicMap, m_SpecularMetallicMapID); }

    // Also written by the scripting interface.
    bool m_BaseMapDirty;

private:
    Texture2D* AllocateAlphamap(const ColorRGBAf& color);
    void ClearAlphaMap(Texture2D& texture, const ColorRGBAf& color);
    // A generated map of the side, made or kept; null when that fails.
    Texture2D* PrepareGeneratedMap(Texture2D* map, int side);
    Texture2D* FindTexture(const PPtr<Texture2D>& reference, bool mainThread) const;
    // A registered generated map is an object like any other: a script or an
    // unload may destroy it. The map while it is still the object of its ID
    // (unregistered ones only this database destroys), else null.
    static Texture2D* Live(Texture2D* map, int id);
    // Forgets the generated maps destroyed elsewhere.
    void DropDestroyedMaps();
    int GetContextID() const;

    dynamic_array<SplatPrototype> m_Splats;
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap;
    Texture2D* m_SpecularMetallicMap;
    // Their instance IDs once registered (0 before).
    int m_BaseMapID = 0;
    int m_SpecularMetallicMapID = 0;
    TerrainData* m_TerrainData;
    int m_AlphamapResolution;
    int m_BaseMapResolution;
};
