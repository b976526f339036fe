// What the line and trail tests share: a recording device whose dynamic
// buffer keeps the vertices written into its chunks, and a camera made
// current in the render manager.
#pragma once

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Testing/ManualClock.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransformTestSupport.h"

// Hands out chunks from a growing buffer and keeps what was drawn.
class CapturingDynamicVBO : public DynamicVBO
{
public:
    struct Request
    {
        uint32_t stride;
        uint32_t vertices;
        uint32_t indices;
        GfxPrimitiveType topology;
    };

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override
    {
        requests.push_back(Request{stride, maxVertices, maxIndices, topology});
        if (refuse)
            return false;
        m_Chunk.assign(static_cast<size_t>(stride) * maxVertices, 0xCD);
        *outVertices = m_Chunk.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override
    {
        released = verticesWritten;
        (void)indicesWritten;
    }
    void DrawChunk(const ChannelAssigns&, VertexDeclaration*) override
    {
        const LineVertex* v = reinterpret_cast<const LineVertex*>(m_Chunk.data());
        drawn.assign(v, v + released);
        ++draws;
    }

    std::vector<Request> requests;
    std::vector<LineVertex> drawn;
    uint32_t released = 0;
    int draws = 0;
    bool refuse = false;

private:
    std::vector<uint8_t> m_Chunk;
};

class LineRecordingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(CapturingDynamicVBO, kMemGfxDevice)(); }
    CapturingDynamicVBO& Capture() { return static_cast<CapturingDynamicVBO&>(GetDynamicVBO()); }
};

// The recording device as the main and real device for a scope.
struct LineRecordingScope
{
    LineRecordingScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~LineRecordingScope()
    {
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
    }
    KeepGfxDevices keep;
    LineRecordingDevice device;
};

// A camera on an active game object at `position` looking along +z (turned
// by `rotation`), current in the render manager for the scope.
struct CurrentCamera
{
    CurrentCamera(TestScene& scene, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        Transform& t = scene.Make("camera", nullptr, false);
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        t.GetGameObject().Activate();
        camera = &scene.Produce<Camera>(CLASS_Camera);
        t.GetGameObject().AddComponentInternal(camera);
        previous = GetRenderManager().GetCurrentCameraPtr();
        GetRenderManager().SetCurrentCamera(camera);
    }
    ~CurrentCamera() { GetRenderManager().SetCurrentCamera(previous); }
    Camera* camera;
    Camera* previous;
};

// Position, colour and first texture coordinate, as a line's pass binds them.
inline ChannelAssigns LineChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

// A time manager on the test clock in the manager context for the scope;
// AdvanceTo makes its frame time exactly the given seconds.
struct ManualTimeScope
{
    ManualTimeScope()
    {
        previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        TimeManager::SetClockForTesting(ManualClock::Now, ManualClock::Advance);
        ManualClock::Set(0.0);
        time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->SetMaximumDeltaTime(1000.0f);
        time->ResetTime(true);
        time->Update();     // the first frame after a reset keeps 0
        time->Update();     // the first after a pause: a nominal step
        time->SetTime(0.0); // from here the frame time is the clock's
    }
    ~ManualTimeScope()
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, previous);
        DestroySingleObject(time);
        TimeManager::SetClockForTesting(nullptr, nullptr);
    }
    void AdvanceTo(double seconds)
    {
        ManualClock::Set(seconds);
        time->Update();
        EXPECT_EQ(seconds, time->GetCurTime());
    }
    TimeManager* time = nullptr;
    Object* previous = nullptr;
};
