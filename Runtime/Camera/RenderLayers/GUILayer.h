// The legacy GUI layer of a camera (class 92): the GUI elements in one set
// shared by every camera, drawn after the camera's image, smaller local z
// first, by a camera whose game object has an enabled GUI layer component;
// and the element under a screen point. Main thread only.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
public:
    GUILayer(MemLabelId label, ObjectCreationMode mode);
    ~GUILayer() override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Draws the elements for the camera on this layer's game object.
    void RenderGUILayer();
    // The element under the screen position (pixels), or null: the set as it
    // stands (queued joins are not applied), layer 2 left out, the largest
    // local z wins and the lower instance ID among equals.
    GUIElement* HitTest(const Vector2f& screenPosition);

    // Applies the queued joins and leaves, then draws the elements whose
    // layer the camera's culling mask holds, in ascending local z (NaN first).
    static void RenderGUILayer(const Camera& camera);

    // The queue of the shared set. Only each element's last operation is
    // kept: replaying it alone gives the same set as replaying them all.
    static void QueueElement(bool add, int elementInstanceID);
    // For tests: the elements in the set (after the queue is applied), and
    // the length of the queue.
    static int CountElements();
    static int CountPendingOperations();
    // Forgets the set and its queue (class clean-up; tests).
    static void ClearElements();

    int GetClassIDVirtualInternal() const override { return CLASS_GUILayer; }
    static int GetClassIDStatic() { return CLASS_GUILayer; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
};
