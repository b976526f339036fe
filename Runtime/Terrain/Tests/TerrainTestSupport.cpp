/*
 * Brings the engine up for the terrain tests and makes the objects they use. The first
 * TerrainScope runs SetUpTerrainTests, which registers the classes and installs callbacks in
 * TerrainData; this has to happen before the first object is produced. Those callbacks and the
 * recorder component's message handler append to one shared event list, which the scope's
 * destructor empties so that the next test starts without old events. LogRecorder works apart from
 * this: a static console callback stores log entries, under a mutex, in the instance that
 * s_Current points to.
 */
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Testing/EngineClasses.h"

namespace
{
// The handler is registered for the recorder's class ID, so the receiver can be cast to a
// component without a check. The event is stored before the hook runs, so a hook that looks at
// TerrainEvents() finds its own event last.
void RecordTerrainChanged(void* receiver, int, MessageData& data)
{
    const int flags = data.GetData<int>();
    Orvik::Component& component = *static_cast<Orvik::Component*>(receiver);
    TerrainEvents().push_back({component.GetGameObjectPtr() ? component.GetGameObject().GetName() : "", "message", flags});
    if (TerrainChangedHook())
        TerrainChangedHook()(flags);
}

void RegisterTerrainTestClasses()
{
    RegisterAllClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Physics(context);
    RegisterModuleClasses_Terrain(context);
    RegisterInitializeClassCallback(kTerrainUserRecorderClassID, TerrainUserRecorder::RegisterClass, TerrainUserRecorder::InitializeClass,
                                    nullptr, nullptr);
}

// A component that is on no game object gives an empty name, so its event is still recorded.
std::string NameOf(Orvik::Component& component)
{
    return component.GetGameObjectPtr() ? component.GetGameObject().GetName() : "";
}
} // namespace

void SetUpTerrainTests()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work starts, so later scopes return at once and the registration below runs
    // once per process.
    s_Done = true;
    RegisterEngineClassesOnce(RegisterTerrainTestClasses);
    InitializeStdConverters();
    // The order matters: message identifiers come first, then class initialisation, in which the
    // recorder registers its kTerrainChanged handler, and then the message handlers are set up.
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    TerrainData::TerrainComponentCalls calls;
    // These callbacks capture nothing and write to the shared list, so they can stay installed
    // after the scope that set them up is gone. The middle string tells them from the recorder's
    // "message" events.
    calls.onTerrainChanged = [](Orvik::Component& terrain, int flags) { TerrainEvents().push_back({NameOf(terrain), "terrain", flags}); };
    calls.onTreeUpdated = [](Orvik::Component& terrain, int index) { TerrainEvents().push_back({NameOf(terrain), "tree", index}); };
    calls.setLightmapIndex = [](Orvik::Component& terrain, int index) { TerrainEvents().push_back({NameOf(terrain), "lightmap", index}); };
    TerrainData::SetTerrainComponentCalls(calls);
}

std::vector<TerrainEvent>& TerrainEvents()
{
    static std::vector<TerrainEvent> s_Events;
    return s_Events;
}

std::function<void(int)>& TerrainChangedHook()
{
    static std::function<void(int)> s_Hook;
    return s_Hook;
}

void TerrainUserRecorder::RegisterClass()
{
    Object::RegisterClass(kTerrainUserRecorderClassID, CLASS_Component, "TerrainUserRecorder", sizeof(TerrainUserRecorder), PRODUCE, false,
                          false);
}

void TerrainUserRecorder::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(kTerrainUserRecorderClassID, kTerrainChanged, RecordTerrainChanged, kMessageParamInt);
}

Object* TerrainUserRecorder::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TerrainUserRecorder, label)(label, mode);
}

CountingCollider::CountingCollider() : Collider(kMemBaseObject, kCreateRegistered), node(this) {}

void CountingCollider::Create(const Rigidbody* ignore)
{
    // Calls that pass a rigidbody to ignore are not counted. The base class is not called, so no
    // physics shape is built here.
    if (ignore == nullptr)
        ++rebuilds;
}

void CountingCollider::Cleanup()
{
    // Unlinked before the base cleanup, so the heightmap's collider list does not keep a node of a
    // destroyed collider.
    node.RemoveFromList();
    Collider::Cleanup();
}

void CountingCollider::LinkTo(Heightmap& heightmap)
{
    heightmap.GetTerrainColliders().push_back(node);
}

TerrainScope::~TerrainScope()
{
    // Newest first, so an object goes before the earlier ones it may refer to. The recording
    // device is a member and outlives this loop.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
    // Cleared after the objects are gone, which also drops events recorded while they were being
    // destroyed.
    TerrainEvents().clear();
    TerrainChangedHook() = nullptr;
}

TerrainData& TerrainScope::MakeData(const char* name)
{
    TerrainData& data = Produce<TerrainData>(CLASS_TerrainData);
    data.SetName(name);
    return data;
}

Terrain& TerrainOf(Orvik::GameObject& go)
{
    Terrain* terrain = go.QueryComponent<Terrain>();
    EXPECT_NE(nullptr, terrain);
    return *terrain;
}

Orvik::GameObject& TerrainScope::MakeUser(const char* name, bool withTerrain, bool withRecorder)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    if (withTerrain)
        ProduceAndAddComponent(go, CLASS_Terrain, nullptr);
    if (withRecorder)
        ProduceAndAddComponent(go, kTerrainUserRecorderClassID, nullptr);
    m_Objects.push_back(&go);
    return go;
}

CountingCollider& TerrainScope::MakeCollider()
{
    CountingCollider* collider = ORVIK_NEW(CountingCollider, kMemBaseObject)();
    // The collider is built with new and not through Object::Produce, so its instance ID has to be
    // assigned here.
    Object::AllocateAndAssignInstanceID(collider);
    m_Objects.push_back(collider);
    return *collider;
}

Texture2D& TerrainScope::MakeTexture(int side, const ColorRGBA32& color, bool mips)
{
    return MakeTexture(
        side, [color](int) { return color; }, mips);
}

Texture2D& TerrainScope::MakeTexture(int side, const std::function<ColorRGBA32(int mip)>& color, bool mips)
{
    Texture2D& texture = Produce<Texture2D>(CLASS_Texture2D);
    texture.InitTexture(side, side, kTexFormatRGBA32, mips ? Texture2D::kMipmapMask : 0, 1);
    for (int mip = 0; mip < texture.CountDataMipmaps(); ++mip)
    {
        // The side halves per level and stops at 1: a side of 8 gives 8, 4, 2, 1.
        const int mipSide = std::max(side >> mip, 1);
        std::vector<ColorRGBA32> pixels(static_cast<size_t>(mipSide) * mipSide, color(mip));
        texture.SetPixels32(mip, pixels.data(), static_cast<int>(pixels.size()));
    }
    // Called after the levels are filled, so the texture awakes with its final pixels.
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

void TerrainScope::Destroy(Object* object)
{
    // Forgotten before it is destroyed, or the scope's destructor would destroy it a second time.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
    DestroySingleObject(object);
}

void FillRawHeights(Heightmap& heightmap, const std::function<int(int, int)>& raw, bool delay)
{
    const int w = heightmap.GetWidth();
    const int h = heightmap.GetHeight();
    // SetHeights takes rows of x for each y.
    std::vector<float> values(static_cast<size_t>(w) * h);
    // Raw 32766 becomes 1.0 and 16383 becomes 0.5, the normalised heights that SetHeights is
    // given.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[static_cast<size_t>(y) * w + x] = static_cast<float>(raw(x, y)) / 32766.0f;
    heightmap.SetHeights(0, 0, w, h, values.data(), delay);
}

LogRecorder::LogRecorder()
{
    // Set before the callback is registered, and cleared after it is unregistered, so entries
    // arriving in between find a recorder. Keep one recorder alive at a time: a second would take
    // over s_Current, and its end would leave the first without entries.
    s_Current = this;
    RegisterLogToConsole(&LogRecorder::OnEntry);
}

LogRecorder::~LogRecorder()
{
    UnregisterLogToConsole(&LogRecorder::OnEntry);
    s_Current = nullptr;
}

std::vector<LogRecorder::Entry> LogRecorder::Entries() const
{
    // Returns a copy made under the lock, so Errors and Count can loop over it while other threads
    // go on logging.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> LogRecorder::Errors() const
{
    std::vector<std::string> errors;
    for (const Entry& entry : Entries())
        if (entry.mode & kError)
            errors.push_back(entry.message);
    return errors;
}

int LogRecorder::Count(const std::string& message) const
{
    int count = 0;
    // Compares the whole text, as stored by OnEntry without its final line break.
    for (const Entry& entry : Entries())
        count += entry.message == message;
    return count;
}

void LogRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
}

void LogRecorder::OnEntry(const std::string& message, int, const char*, int, int mode, int context, int, LogEntryReportCallback)
{
    if (LogRecorder* recorder = s_Current)
    {
        // The console hook gets the message with its stack trace after a line break.
        std::string text = message;
        // Takes off one line break at most: "Missing\n" is stored as "Missing", while breaks
        // inside the text stay.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::lock_guard<std::mutex> lock(recorder->m_Mutex);
        recorder->m_Entries.push_back(Entry{text, mode, context});
    }
}
