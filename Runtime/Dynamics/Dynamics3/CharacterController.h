// The character controller's kit manager, bound to the physics scene. The
// controllers themselves are not built yet: with none, the manager has
// nothing to hold and these keep no kit object.
#pragma once

class CharacterController
{
public:
    // Once, when the physics module starts its classes.
    static void CreateControllerManager();
    // After the physics scene is made again.
    static void UpdateControllerManager();
    // At the physics module's clean-up.
    static void CleanupControllerManager();
};
