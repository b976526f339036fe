// A camera's conversions of 100k points against glm on the same matrices and
// viewport: world to screen (glm::project) and screen point to ray (two
// glm::unProject calls and a normalise).
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kPointCount = 100000;
const float kWidth = 1280.0f;
const float kHeight = 720.0f;

// One camera on a game object of its own, and the points in front of it.
struct CameraBenchData
{
    Camera* camera = nullptr;
    std::vector<Vector3f> worldPoints;
    std::vector<Vector2f> screenPoints;
    // Where both paths write their results (no sum carried across points).
    std::vector<Vector3f> results;
    std::vector<Vector3f> directions;
    glm::mat4 view, projection;
    glm::vec4 viewport;

    CameraBenchData()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // Skipped when the classes are registered already, as when another benchmark in the
        // program got there first.
        if (Object::ClassIDToRTTI(CLASS_Camera) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        // The same 1280 by 720 goes into glm's viewport below, so both sides map to the same
        // pixels.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, kWidth, kHeight));
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform->Reset();
        go->AddComponentInternal(transform);
        camera = static_cast<Camera*>(Object::Produce(CLASS_Camera, 0, kMemBaseObject, kCreateRegistered));
        camera->Reset();
        go->AddComponentInternal(camera);
        transform->SetPosition(Vector3f(1.0f, 2.0f, -3.0f));
        transform->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.3f));
        camera->SetAspect(kWidth / kHeight);
        // Copies, taken after the pose and aspect are set: a later change to the camera would not
        // reach them. make_mat4 reads 16 floats column by column, so the engine's matrix has to be
        // stored that way.
        view = glm::make_mat4(camera->GetWorldToCameraMatrix().GetPtr());
        projection = glm::make_mat4(camera->GetProjectionMatrix().GetPtr());
        viewport = glm::vec4(0.0f, 0.0f, kWidth, kHeight);
        for (int i = 0; i < kPointCount; ++i)
        {
            // f repeats after 1000 points and g after 997, which share no factor, so no pair
            // occurs twice among the 100,000. Both stay below 1.
            const float f = static_cast<float>(i % 1000) / 1000.0f;
            const float g = static_cast<float>((i * 7) % 997) / 997.0f;
            // Depths run from 5 to just under 55. Point 500 has f 0.5 and g 509/997, about 0.51,
            // which gives a depth near 17.8 and the screen point (640, 367.6).
            worldPoints.push_back(camera->ViewportToWorldPoint(Vector3f(f, g, 5.0f + 50.0f * f * g)));
            screenPoints.push_back(Vector2f(f * kWidth, g * kHeight));
        }
        // Sized ahead, so the timed loops store by index without growing a vector.
        results.resize(kPointCount);
        directions.resize(kPointCount);
    }
};

CameraBenchData& Data()
{
    // Built on the first call, ahead of the timed loop. The benchmarks share it, and each
    // overwrites results from the start.
    static CameraBenchData s_Data;
    return s_Data;
}

void BM_WorldToScreenEngine(benchmark::State& state)
{
    CameraBenchData& data = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kPointCount; ++i)
            data.results[i] = data.camera->WorldToScreenPoint(data.worldPoints[i]);
        // Exposing the pointer and then clobbering memory makes the compiler carry out the stores,
        // though nothing reads them.
        benchmark::DoNotOptimize(data.results.data());
        benchmark::ClobberMemory();
    }
}

void BM_WorldToScreenGlm(benchmark::State& state)
{
    CameraBenchData& data = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kPointCount; ++i)
        {
            const Vector3f& p = data.worldPoints[i];
            // glm multiplies by view and projection, divides by w and scales to the viewport; its
            // z is a window depth. Nothing here compares the values of the two paths, just their
            // time.
            const glm::vec3 s = glm::project(glm::vec3(p.x, p.y, p.z), data.view, data.projection, data.viewport);
            data.results[i] = Vector3f(s.x, s.y, s.z);
        }
        benchmark::DoNotOptimize(data.results.data());
        benchmark::ClobberMemory();
    }
}

void BM_ScreenPointToRayEngine(benchmark::State& state)
{
    CameraBenchData& data = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kPointCount; ++i)
        {
            // Origin and direction are both stored, so that neither half of the ray's work can be
            // dropped.
            const Ray ray = data.camera->ScreenPointToRay(data.screenPoints[i]);
            data.results[i] = ray.GetOrigin();
            data.directions[i] = ray.GetDirection();
        }
        benchmark::DoNotOptimize(data.results.data());
        benchmark::ClobberMemory();
    }
}

void BM_ScreenPointToRayGlm(benchmark::State& state)
{
    CameraBenchData& data = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kPointCount; ++i)
        {
            const Vector2f& p = data.screenPoints[i];
            // Window depth 0 is the near plane and 1 the far plane. Each call inverts projection
            // times view again, so a point costs two inversions.
            const glm::vec3 a = glm::unProject(glm::vec3(p.x, p.y, 0.0f), data.view, data.projection, data.viewport);
            const glm::vec3 b = glm::unProject(glm::vec3(p.x, p.y, 1.0f), data.view, data.projection, data.viewport);
            // a and b lie on different planes, so their difference has a length to normalise; a
            // serves as the ray's origin.
            const glm::vec3 direction = glm::normalize(b - a);
            data.results[i] = Vector3f(a.x, a.y, a.z);
            data.directions[i] = Vector3f(direction.x, direction.y, direction.z);
        }
        benchmark::DoNotOptimize(data.results.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_WorldToScreenEngine)->Name("camera/world_to_screen_100k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldToScreenGlm)->Name("camera/world_to_screen_100k/glm")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPointToRayEngine)->Name("camera/screen_point_to_ray_100k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenPointToRayGlm)->Name("camera/screen_point_to_ray_100k/glm")->Unit(benchmark::kMillisecond);
