// The base of the flat screen elements a camera's GUI layer draws over its
// image (class 133, abstract). An element is in the layer's set exactly while
// it is enabled on an active game object; joining and leaving are queued and
// take effect when a GUI layer next draws. Main thread only.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);
    ~GUIElement() override;

    // Draws the element; the argument is the camera's pixel rectangle.
    virtual void RenderGUIElement(const RectT<float>& cameraRect) = 0;
    // The element's rectangle in pixels.
    virtual RectT<float> GetScreenRect(const RectT<float>& cameraRect) = 0;

    // True when the point lies in the half-open screen rectangle: left and
    // bottom edges hit, right and top edges do not, NaN never does.
    bool HitTest(const Vector2f& point, const RectT<float>& cameraRect);

    void AddToManager() override;
    void RemoveFromManager() override;

    int GetClassIDVirtualInternal() const override { return CLASS_GUIElement; }
    static int GetClassIDStatic() { return CLASS_GUIElement; }
    // Registers the abstract class once (its subclasses have lower class IDs
    // and register it first).
    static void RegisterClass();
};
