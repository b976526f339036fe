// The text-rendering module's entries, handed to the module manager before
// the modules load (the player core calls InstallTextRenderingModule).
#pragma once

void InstallTextRenderingModule();
