// The interface through which the scripting host reaches rendering: the render
// manager's list of scripts with OnRenderObject and cameras' image filters.
// Published by the render manager when it starts; null while it is absent.
#pragma once

class Object;
class ZeruVizorozud;

class IRenderManager
{
public:
    virtual ~IRenderManager() {}
    virtual void AddOnRenderObject(ZeruVizorozud& behaviour) { (void)behaviour; }
    virtual void RemoveOnRenderObject(ZeruVizorozud& behaviour) { (void)behaviour; }
    // A script's OnRenderImage joins the image filters of the camera on its game object.
    virtual void AddImageFilter(Object& camera, ZeruVizorozud& behaviour, bool transformsToLDR, bool opaque)
    {
        (void)camera, (void)behaviour, (void)transformsToLDR, (void)opaque;
    }
    virtual void RemoveImageFilter(Object& camera, ZeruVizorozud& behaviour) { (void)camera, (void)behaviour; }
};

IRenderManager* GetIRenderManager();
// Stores the interface (null on cleanup); the render manager keeps ownership.
void SetIRenderManager(IRenderManager* value);
