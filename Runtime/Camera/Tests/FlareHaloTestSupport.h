// What the flare and halo tests share: the built-in flare and halo shaders
// read from the tree into a script mapper of the test's own, a scene halo
// manager in the context, a ray-cast interface over boxes on layers, and a
// recording layer over the real dynamic vertex buffer that keeps every drawn
// chunk.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/GLTestSupport.h"

inline std::string ReadCorpusShaderSource(const char* fileName)
{
    std::ifstream file(SourceTreePath(std::string("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/") + fileName));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The dynamic vertex buffer the device would make, with a copy of every
// chunk it draws.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    struct ChunkDraw
    {
        GfxPrimitiveType topology;
        uint32_t stride;
        uint32_t vertexCount;
        std::vector<uint8_t> bytes;
    };
    explicit RecordingDynamicVBO(GfxDevice& device, std::vector<ChunkDraw>& draws)
        : m_Inner(device, kGfxBufferModeClientMemory, 0, 0), m_Draws(draws)
    {
    }
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, void** outVertices,
                  void** outIndices) override
    {
        m_Pending = ChunkDraw{topology, stride, 0, {}};
        m_Memory = nullptr;
        if (!m_Inner.GetChunk(stride, maxVertices, maxIndices, topology, outVertices, outIndices))
            return false;
        m_Memory = static_cast<const uint8_t*>(*outVertices);
        return true;
    }
    void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override
    {
        if (m_Memory != nullptr)
            m_Pending.bytes.assign(m_Memory, m_Memory + size_t(verticesWritten) * m_Pending.stride);
        m_Pending.vertexCount = verticesWritten;
        m_Inner.ReleaseChunk(verticesWritten, indicesWritten);
    }
    void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* declaration) override
    {
        m_Draws.push_back(m_Pending);
        m_Inner.DrawChunk(channels, declaration);
    }

private:
    GenericDynamicVBO m_Inner;
    std::vector<ChunkDraw>& m_Draws;
    ChunkDraw m_Pending{};
    const uint8_t* m_Memory = nullptr;
};

class FlareHaloTestDevice : public CameraTestDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(RecordingDynamicVBO, kMemGfxDevice)(*this, chunkDraws); }
    std::vector<RecordingDynamicVBO::ChunkDraw> chunkDraws;
};

// Boxes on layers: a ray hits a box on a layer of the mask within the distance.
class BoxRaycast : public IRaycast
{
public:
    struct Box
    {
        AABB bounds;
        int layer;
    };
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) const override
    {
        ++casts;
        lastMask = layerMask;
        for (const Box& box : boxes)
        {
            float t = 0.0f;
            if ((layerMask & (1u << box.layer)) != 0 && IntersectRayAABB(ray, box.bounds, &t) && t <= distance)
            {
                hit.distance = t;
                hit.point = ray.GetPoint(t);
                return true;
            }
        }
        return false;
    }
    std::vector<Box> boxes;
    mutable int casts = 0;
    mutable uint32_t lastMask = 0;
};

// The built-in flare and halo shaders in a script mapper, and a halo manager
// in the scene's slot, for the scope.
struct FlareHaloContext
{
    explicit FlareHaloContext(SceneTestObjects& objects)
    {
        mapper = &objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        for (const char* file : {"Internal-Flare.shader", "Internal-Halo.shader"})
        {
            Shader& shader = objects.Make<Shader>(CLASS_Shader);
            shader.SetScript(ReadCorpusShaderSource(file));
            mapper->AddShader(shader);
        }
        halos = &objects.Make<HaloManager>(CLASS_HaloManager);
        SetManagerPtrInContext(ManagerContext::kHaloManager, halos);
        halos->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~FlareHaloContext()
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);
        SetRaycastInterface(nullptr);
    }
    ScriptMapper* mapper = nullptr;
    Object* savedMapper = nullptr;
    HaloManager* halos = nullptr;
};
