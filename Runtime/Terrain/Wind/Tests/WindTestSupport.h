// What the wind tests share: the object model's classes with the wind
// classes, registered once with the runtime start-up run as the player runs
// it; game objects with wind zones that a scope destroys; a time manager on
// the test clock.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/Wind/WindZone.h"

class WindTestObjects
{
public:
    WindTestObjects() = default;
    ~WindTestObjects();
    WindTestObjects(const WindTestObjects&) = delete;
    WindTestObjects& operator=(const WindTestObjects&) = delete;

    // An enabled zone on an active game object at the position, turned by
    // the rotation; in the manager's list.
    WindZone& MakeZone(int mode, const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity());
    void Destroy(WindZone& zone);

private:
    static void DestroyGameObject(Orvik::GameObject& go);
    std::vector<int> m_Objects;
};

// The path of a file under Tests/Data.
std::string WindTestDataPath(const char* name);
