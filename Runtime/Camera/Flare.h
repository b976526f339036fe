// Lens flares: the flare asset (class 121: an atlas texture, its layout and a
// list of elements), the LensFlare component (class 123) that places one in
// the world, the camera's FlareLayer (class 124) and the process-wide
// FlareManager. The manager holds every flare (of LensFlare components and of
// lights) as a slot, keeps per camera a fade value per slot, fades each flare
// in or out by whether the camera sees it (on screen, inside the far plane and
// not behind a collider the ray-cast interface reports) and draws the visible
// ones after the scene. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class ChannelAssigns;
class Material;
class Texture;

class Flare : public NamedObject
{
public:
    struct FlareElement
    {
        UInt32 m_ImageIndex = 0;
        float m_Position = 0.0f;
        float m_Size = 0.5f;
        ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
        bool m_UseLightColor = true;
        bool m_Rotate = false;
        bool m_Zoom = true;
        bool m_Fade = true;

        static const char* GetTypeString() { return "FlareElement"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // One vertex of an element quad (24 bytes).
    struct FlareVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };

    // An element's atlas rectangle (u0, t0)-(u1, t1); t is measured from the
    // image's top edge.
    struct ImageRect
    {
        float u0, t0, u1, t1;
    };

    // Elements past this many are not drawn: their quads would need indices
    // beyond 16 bits.
    static const int kMaxDrawnElements = 16384;

    Flare(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~Flare() override;

    void Reset() override;
    // Marks the half-texel size as not computed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Draws the elements around the camera-space point p.
    void Render(const Vector3f& p, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels);
    // Writes the element quads (4 per element, at most kMaxDrawnElements
    // elements) and returns the number of vertices written.
    int BuildVertices(const Vector3f& p, float brightness, const ColorRGBAf& color, FlareVertex* out);

    // The rectangle of image k in an atlas cut by layout n; a layout below 0
    // is read as layout 0.
    static ImageRect GetImageRect(int layout, UInt32 imageIndex, float hx, float hy);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);

    std::vector<FlareElement> m_Elements;
    PPtr<Object> m_FlareTexture;
    int m_TextureLayout;
    bool m_UseFog;
    // Half of the atlas texel size; (-1, -1) until computed.
    Vector2f m_HalfTexelSize;

    int GetClassIDVirtualInternal() const override { return CLASS_Flare; }
    static int GetClassIDStatic() { return CLASS_Flare; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};

class LensFlare : public Behaviour
{
public:
    LensFlare(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~LensFlare() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetFlare(Flare* flare);
    Flare* GetFlare() const;
    void SetColor(const ColorRGBAf& color);
    void SetBrightness(float brightness);
    void SetFadeSpeed(float speed);
    void SetDirectional(bool directional) { m_Directional = directional; }
    void SetIgnoreLayers(UInt32 layers) { m_IgnoreLayers = layers; }

    // Hands the current state to the manager's slot.
    void UpdateFlare();
    void TransformChanged();
    int GetHandle() const { return m_Handle; }

    PPtr<Object> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    float m_FadeSpeed;
    UInt32 m_IgnoreLayers;
    int m_Handle;
    bool m_Directional;

    int GetClassIDVirtualInternal() const override { return CLASS_LensFlare; }
    static int GetClassIDStatic() { return CLASS_LensFlare; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};

// Registers its camera with the flare manager while enabled and active.
class FlareLayer : public Behaviour
{
public:
    FlareLayer(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~FlareLayer() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    int GetClassIDVirtualInternal() const override { return CLASS_FlareLayer; }
    static int GetClassIDStatic() { return CLASS_FlareLayer; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    // The camera registered by AddToManager (its instance ID), 0 when none.
    int m_RegisteredCamera;
};

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        PPtr<Object> flare;
        UInt32 layers = 0xFFFFFFFFu;
        UInt32 ignoreLayers = 0xFFFFFFFFu;
        float brightness = 0.0f;
        float fadeSpeed = 3.0f;
        bool directional = false;
        bool used = true;
    };

    // The manager (made on first call); also retries the flare material.
    static FlareManager& Get();

    // A slot's handle: the first unused slot, else a new one.
    int AddFlare();
    void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                     float fadeSpeed, UInt32 layers, UInt32 ignoreLayers);
    void DeleteFlare(int handle);

    // Starts (or restarts) the camera's fade values at 0.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // Advances the fade values of the render manager's current camera.
    void Update();
    // Updates and draws every flare for the render manager's current camera.
    void RenderFlares();

    const std::vector<FlareEntry>& GetSlots() const { return m_Flares; }
    // The camera's fade values, null when it has no flare layer registered.
    const std::vector<float>* GetFades(const Camera& camera) const;

    // The material made from "Hidden/Internal-Flare", null while missing.
    static Material* GetFlareMaterial();

private:
    FlareManager() {}
    float VisibilityTarget(const Camera& camera, const FlareEntry& entry) const;

    std::vector<FlareEntry> m_Flares;
    std::map<int, std::vector<float>> m_Fades;
};
