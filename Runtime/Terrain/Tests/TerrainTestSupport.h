// What the terrain tests share: the classes registered once (the player
// core's, 3D physics' and the terrain's, with a recording user component),
// terrain data made in a test and destroyed with it, heightmaps filled from
// sample functions, and a collider that counts its rebuilds.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

enum
{
    kTerrainUserRecorderClassID = 296,
};

void SetUpTerrainTests();

// One "OnTerrainChanged" a recorder received, or one call of the Terrain
// component hooks ("terrain:<flags>", "tree:<index>", "lightmap:<index>").
struct TerrainEvent
{
    std::string gameObject;
    std::string what;
    int value;

    bool operator==(const TerrainEvent& o) const { return gameObject == o.gameObject && what == o.what && value == o.value; }
};
std::vector<TerrainEvent>& TerrainEvents();
// Runs inside every recorded "OnTerrainChanged" while set.
std::function<void(int flags)>& TerrainChangedHook();

// A component that records the "OnTerrainChanged" it receives.
class TerrainUserRecorder : public Orvik::Component
{
public:
    TerrainUserRecorder(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kTerrainUserRecorderClassID; }
    static int GetClassIDStatic() { return kTerrainUserRecorderClassID; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
};

// A collider that links itself into a heightmap and counts Create(nullptr).
class CountingCollider : public Collider
{
public:
    CountingCollider();
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void LinkTo(Heightmap& heightmap);

    ListNode<Collider> node;
    int rebuilds = 0;
};

// The recording device as the main and real device while it lives.
struct TerrainDeviceScope
{
    TerrainDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    KeepGfxDevices keep;
    RecordingGfxDevice device;
};

// Owns what a test makes; destroys it in reverse order.
class TerrainScope
{
public:
    TerrainScope() { SetUpTerrainTests(); }
    ~TerrainScope();
    TerrainScope(const TerrainScope&) = delete;
    TerrainScope& operator=(const TerrainScope&) = delete;

    TerrainData& MakeData(const char* name = "Ground");
    Orvik::GameObject& MakeUser(const char* name, bool withTerrain, bool withRecorder = true);
    CountingCollider& MakeCollider();
    template <class T> T& Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        m_Objects.push_back(object);
        return *static_cast<T*>(object);
    }
    void Adopt(Object* object) { m_Objects.push_back(object); }
    // Destroys one object now (it is forgotten by the scope).
    void Destroy(Object* object);

    // A readable RGBA texture of one colour, with mip maps when `mips`.
    Texture2D& MakeTexture(int side, const ColorRGBA32& color, bool mips = false);
    // Each mip level of its own colour.
    Texture2D& MakeTexture(int side, const std::function<ColorRGBA32(int mip)>& color, bool mips);

private:
    TerrainDeviceScope m_Device;
    std::vector<Object*> m_Objects;
};

// Every log entry with its mode and context object while it lives (any
// thread), kept off the console.
class LogRecorder
{
public:
    struct Entry
    {
        std::string message;
        int mode;
        int context;
    };
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Errors() const;
    int Count(const std::string& message) const;
    void Clear();

private:
    static void OnEntry(const std::string& message, int, const char* file, int line, int mode, int context, int, LogEntryReportCallback);
    static inline LogRecorder* s_Current = nullptr;
    LogCapture m_Quiet{LogCapture::kConsole};
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

// A time manager for the frame count and a current camera seeing layers 0
// and 3, both gone with the scope.
class TerrainCameraScope
{
public:
    explicit TerrainCameraScope(TerrainScope& scope)
    {
        m_Time = &scope.Produce<TimeManager>(CLASS_TimeManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        first = MakeCamera(scope, "First");
        second = MakeCamera(scope, "Second");
        Use(first, 0);
    }
    ~TerrainCameraScope()
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    }
    void Use(Camera* camera, int frame)
    {
        m_Time->SetFrameCount(frame);
        GetRenderManager().SetCurrentCamera(camera);
    }

    Camera* first;
    Camera* second;

private:
    static Camera* MakeCamera(TerrainScope& scope, const char* name)
    {
        Orvik::GameObject& go = scope.MakeUser(name, false, false);
        Camera& camera = scope.Produce<Camera>(CLASS_Camera);
        go.AddComponentInternal(&camera);
        camera.SetCullingMask((1u << 0) | (1u << 3));
        return &camera;
    }
    TimeManager* m_Time;
};

// The game object's terrain component (a test failure when it has none).
Terrain& TerrainOf(Orvik::GameObject& go);

// Writes raw samples (0 … 32766) from a function of the sample coordinate.
void FillRawHeights(Heightmap& heightmap, const std::function<int(int x, int y)>& raw, bool delay = false);

inline std::ostream& operator<<(std::ostream& out, const TerrainEvent& e)
{
    return out << e.gameObject << ":" << e.what << ":" << e.value;
}
