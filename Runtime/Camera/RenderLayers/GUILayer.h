// The legacy GUI layer of a camera: the GUI elements in one set shared by
// every camera, drawn after the camera's image, smaller local z first, by a
// camera whose game object has an enabled GUI layer component (class 92,
// still a placeholder class). Hit tests are not built yet. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"

class Camera;
class GUIElement;

class GUILayer
{
public:
    // Applies the queued joins and leaves, then draws the elements whose
    // layer the camera's culling mask holds.
    static void RenderGUILayer(const Camera& camera);

    // The queue of the shared set: (join, element) in arrival order.
    static void QueueElement(bool add, int elementInstanceID);
    // For tests: the elements in the set (after the queue is applied).
    static int CountElements();
    // Forgets the set and its queue (class clean-up; tests).
    static void ClearElements();
};
