// The base of the flat screen elements a camera's GUI layer draws over its
// image (class 133, abstract; its class record is still the placeholder
// row's, which has the same fields and flags). An element is in the layer's set exactly
// while it is enabled on an active game object; joining and leaving are
// queued and take effect when a GUI layer next draws. Main thread only.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"

class GUIElement : public Behaviour
{
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);
    ~GUIElement() override;

    // Draws the element; the argument is the camera's pixel rectangle.
    virtual void RenderGUIElement(const RectT<float>& cameraRect) = 0;
    // The element's rectangle in pixels.
    virtual RectT<float> GetScreenRect(const RectT<float>& cameraRect) = 0;

    void AddToManager() override;
    void RemoveFromManager() override;

    int GetClassIDVirtualInternal() const override { return CLASS_GUIElement; }
    static int GetClassIDStatic() { return CLASS_GUIElement; }
};
