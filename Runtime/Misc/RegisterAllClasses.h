// Start-up's registration of every class of the player: the object model's,
// those of the libraries above it, and the statically linked modules'.
#pragma once

void RegisterAllClasses();
