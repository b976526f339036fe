// The interface through which the scripting host reaches the immediate-mode
// GUI: its list of scripts with OnGUI and the state around one OnGUI call.
// Published by the GUI when it starts; null while it is absent, and then
// scripts' OnGUI never joins a list.
#pragma once

class ZeruVizorozud;

class IGUI
{
public:
    virtual ~IGUI() {}
    virtual void AddGUIScript(ZeruVizorozud& behaviour) { (void)behaviour; }
    virtual void RemoveGUIScript(ZeruVizorozud& behaviour) { (void)behaviour; }
    // Around one OnGUI call: the GUI clip and the object's GUI state for the
    // current event; ended normally or through an exception.
    virtual void BeginOnGUI(ZeruVizorozud& behaviour) { (void)behaviour; }
    virtual void EndOnGUI(ZeruVizorozud& behaviour, bool throughException) { (void)behaviour, (void)throughException; }
    // The current event's type.
    virtual int GetCurrentEventType() { return -1; }
};

IGUI* GetIGUI();
// Stores the interface (null on cleanup); the GUI keeps ownership.
void SetIGUI(IGUI* value);
