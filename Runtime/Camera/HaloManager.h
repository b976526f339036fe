// Halos: soft glows around points, each a camera-facing square drawn as a
// fan of eight triangles whose centre leans toward the camera. Halo
// components (class 122) and lights with a halo each own a slot in the
// scene's HaloManager (class 127, manager-context slot 20), a camera
// renderable at queue 3000 that draws every halo a camera sees in one strip
// and one draw. HaloLayer (class 125) is a camera component with no
// behaviour of its own. Main thread only.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Material;

class Halo : public Behaviour
{
public:
    Halo(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~Halo() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    int GetHandle() const { return m_Handle; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    void SetSize(float size) { m_Size = size; }

    ColorRGBA32 m_Color;
    float m_Size;

    int GetClassIDVirtualInternal() const override { return CLASS_Halo; }
    static int GetClassIDStatic() { return CLASS_Halo; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    // Hands the transform's position, the colour, size and layer to the slot.
    void UpdateHalo();
    int m_Handle;
};

class HaloLayer : public Behaviour
{
public:
    HaloLayer(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~HaloLayer() override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    int GetClassIDVirtualInternal() const override { return CLASS_HaloLayer; }
    static int GetClassIDStatic() { return CLASS_HaloLayer; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};

class HaloManager : public LevelGameManager, public Renderable
{
public:
    struct Halo
    {
        explicit Halo(int inHandle) : handle(inHandle) {}
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0f;
        int handle;
        UInt32 layers = 1u;
    };

    // One vertex of a halo strip (24 bytes).
    struct HaloVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };

    // Slots past this many are not drawn: one draw stays below 65536 vertices.
    static const int kMaxHalosPerDraw = 3120;
    static const int kVerticesPerHalo = 21;

    HaloManager(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~HaloManager() override;

    // A new slot's handle: 1 for the first, else the last slot's + 1; never 0.
    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, UInt32 layers);
    void DeleteHalo(int handle);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void RenderRenderable(const CullResults& results, Kromel::ShaderPassContext& context) override;

    // Writes the strip of every halo of the first kMaxHalosPerDraw slots the
    // camera (its world-to-camera matrix and culling mask) sees, returning
    // how many were written; out holds 21 vertices per slot.
    int BuildVertices(const Matrix4x4f& worldToCamera, UInt32 cullingMask, HaloVertex* out) const;

    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // The material made from "Hidden/Internal-Halo", looked up while missing.
    static Material* GetHaloMaterial();

    int GetClassIDVirtualInternal() const override { return CLASS_HaloManager; }
    static int GetClassIDStatic() { return CLASS_HaloManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    std::vector<Halo> m_Halos;
    bool m_Registered;
};

// The scene's halo manager, null when the context holds none.
HaloManager* GetHaloManagerPtr();
