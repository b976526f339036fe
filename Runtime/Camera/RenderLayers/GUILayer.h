// The legacy GUI layer of a camera. Not built yet: it draws nothing.
#pragma once

class Camera;

class GUILayer
{
public:
    static void RenderGUILayer(const Camera& camera) { (void)camera; }
};
