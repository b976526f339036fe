/*
 * Makes the scene's one camera object and writes it, its transform and its camera under three
 * consecutive local IDs.
 */
#include "Tools/DemoGame/DemoLightsScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoLightsCameraName = "Demo Lights Main";

namespace
{
// The tag "MainCamera".
const UInt32 kDemoLightsMainCameraTag = 5;
} // namespace

void AddDemoLightsSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& go = CreateGameObject(kDemoLightsCameraName, "Transform", "Camera", nullptr);
    go.SetTag(kDemoLightsMainCameraTag);
    Camera* camera = go.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.08f, 0.08f, 0.1f, 1.0f));
    // The rotation is left as created, so the origin lies five units straight ahead.
    go.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    roots.push_back(&go);
    // The game object comes first, then its components; `nextID` ends three higher for whatever
    // the caller adds next.
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *camera);
}
