#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The shared set: ascending instance IDs. The queue: each element's last
// pending operation (true: join).
std::set<int> s_Elements;
std::unordered_map<int, bool> s_Pending;

void ApplyDelayed()
{
    for (const auto& op : s_Pending)
    {
        if (op.second)
            s_Elements.insert(op.first);
        else
            s_Elements.erase(op.first);
    }
    s_Pending.clear();
}

GUIElement* ResolveGUIElement(int instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_GUIElement))
        return nullptr;
    GUIElement* element = static_cast<GUIElement*>(object);
    return element->QueryTransform() != nullptr ? element : nullptr;
}

bool GUILayerInMask(UInt32 mask, int layer)
{
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Smaller local z first, NaN before every number: a strict weak order even
// with NaN z, which a plain `<` is not.
struct GUIDepthOrder
{
    bool operator()(const std::pair<float, GUIElement*>& a, const std::pair<float, GUIElement*>& b) const
    {
        const bool aNaN = std::isnan(a.first), bNaN = std::isnan(b.first);
        if (aNaN || bNaN)
            return aNaN && !bNaN;
        return a.first < b.first;
    }
};

// The sort's scratch array, kept between frames; taken out while in use.
std::vector<std::pair<float, GUIElement*>> s_Scratch;

// The Camera component itself (not a subclass) on the game object.
Camera* FindGUILayerCamera(const Orvik::GameObject* go)
{
    if (go == nullptr)
        return nullptr;
    Orvik::Component* component = go->QueryComponentImplementation(CLASS_Camera);
    return component != nullptr && component->GetClassID() == CLASS_Camera ? static_cast<Camera*>(component) : nullptr;
}
} // namespace

void GUILayer::QueueElement(bool add, int elementInstanceID)
{
    s_Pending[elementInstanceID] = add;
}

int GUILayer::CountElements()
{
    ApplyDelayed();
    return static_cast<int>(s_Elements.size());
}

int GUILayer::CountPendingOperations()
{
    return static_cast<int>(s_Pending.size());
}

void GUILayer::ClearElements()
{
    s_Elements.clear();
    s_Pending.clear();
    std::vector<std::pair<float, GUIElement*>>().swap(s_Scratch);
}

void GUILayer::RenderGUILayer(const Camera& camera)
{
    ApplyDelayed();
    if (s_Elements.empty())
        return;
    std::vector<std::pair<float, GUIElement*>> elements;
    elements.swap(s_Scratch);
    elements.clear();
    elements.reserve(s_Elements.size());
    for (int id : s_Elements)
    {
        if (GUIElement* element = ResolveGUIElement(id))
            elements.emplace_back(element->GetTransform().GetLocalPosition().z, element);
    }
    std::sort(elements.begin(), elements.end(), GUIDepthOrder());
    const UInt32 mask = camera.GetCullingMask();
    const RectT<float> cameraRect = camera.GetCameraRect(true);
    for (const auto& entry : elements)
    {
        if (GUILayerInMask(mask, entry.second->GetGameObject().GetLayer()))
            entry.second->RenderGUIElement(cameraRect);
    }
    elements.clear();
    if (s_Scratch.capacity() < elements.capacity())
        s_Scratch.swap(elements);
}

void GUILayer::RenderGUILayer()
{
    if (const Camera* camera = FindGUILayerCamera(GetGameObjectPtr()))
        RenderGUILayer(*camera);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    const Camera* camera = FindGUILayerCamera(GetGameObjectPtr());
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const RectT<float> cameraRect = camera->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const UInt32 mask = camera->GetCullingMask() & ~(1u << 2);
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int id : s_Elements)
    {
        GUIElement* element = ResolveGUIElement(id);
        if (element == nullptr || !GUILayerInMask(mask, element->GetGameObject().GetLayer()) || !element->HitTest(point, cameraRect))
            continue;
        const float z = element->GetTransform().GetLocalPosition().z;
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() {}

Object* GUILayer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(GUILayer, label)(label, mode);
}

void GUILayer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_GUILayer, CLASS_Behaviour, "GUILayer", sizeof(GUILayer), PRODUCE, false, false);
}

void GUILayer::InitializeClass()
{
    ClearElements();
}

void GUILayer::CleanupClass()
{
    ClearElements();
}

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement() {}

bool GUIElement::HitTest(const Vector2f& point, const RectT<float>& cameraRect)
{
    const RectT<float> r = GetScreenRect(cameraRect);
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElement::AddToManager()
{
    GUILayer::QueueElement(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::QueueElement(false, GetInstanceID());
}

void GUIElement::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GUIElement) != nullptr)
        return;
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_GUIElement, CLASS_Behaviour, "GUIElement", sizeof(GUIElement), nullptr, true, false);
}

void RegisterClass_GUIElement()
{
    RegisterInitializeClassCallback(CLASS_GUIElement, GUIElement::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_GUILayer()
{
    RegisterInitializeClassCallback(CLASS_GUILayer, GUILayer::RegisterClass, GUILayer::InitializeClass, nullptr, GUILayer::CleanupClass);
}
