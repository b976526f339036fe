#include "Runtime/Dynamics/Dynamics3/CharacterController.h"

void CharacterController::CreateControllerManager() {}

void CharacterController::UpdateControllerManager() {}

void CharacterController::CleanupControllerManager() {}
