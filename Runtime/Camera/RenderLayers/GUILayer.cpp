#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Ascending instance IDs, and the pending joins and leaves in order.
std::set<int> s_Elements;
std::vector<std::pair<bool, int>> s_Pending;

void ApplyDelayed()
{
    for (const std::pair<bool, int>& op : s_Pending)
    {
        if (op.first)
            s_Elements.insert(op.second);
        else
            s_Elements.erase(op.second);
    }
    s_Pending.clear();
}

// False when either z is NaN.
bool SortGUIByDepth(GUIElement* a, GUIElement* b)
{
    return a->GetTransform().GetLocalPosition().z < b->GetTransform().GetLocalPosition().z;
}
} // namespace

void GUILayer::QueueElement(bool add, int elementInstanceID)
{
    s_Pending.emplace_back(add, elementInstanceID);
}

int GUILayer::CountElements()
{
    ApplyDelayed();
    return static_cast<int>(s_Elements.size());
}

void GUILayer::ClearElements()
{
    s_Elements.clear();
    s_Pending.clear();
}

void GUILayer::RenderGUILayer(const Camera& camera)
{
    ApplyDelayed();
    if (s_Elements.empty())
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(s_Elements.size());
    for (int id : s_Elements)
    {
        Object* object = PPtr<Object>(id);
        if (object != nullptr && object->IsDerivedFrom(CLASS_GUIElement) && static_cast<GUIElement*>(object)->QueryTransform() != nullptr)
            elements.push_back(static_cast<GUIElement*>(object));
    }
    std::sort(elements.begin(), elements.end(), SortGUIByDepth);
    const UInt32 mask = camera.GetCullingMask();
    const RectT<float> cameraRect = camera.GetCameraRect(true);
    for (GUIElement* element : elements)
    {
        const int layer = element->GetGameObject().GetLayer();
        if (layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0)
            element->RenderGUIElement(cameraRect);
    }
}

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement() {}

void GUIElement::AddToManager()
{
    GUILayer::QueueElement(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::QueueElement(false, GetInstanceID());
}
