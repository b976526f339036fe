// Secondary displays for native plug-ins and scripts. Only the main display
// exists yet: there is nothing to set up or to hand to the scripts.
#pragma once

// Multi-display set-up during engine start-up.
inline void _OrvikDisplayManager_Initialize() {}
// Hands the display list to the scripting side.
inline void _OrvikDisplayManager_InitScripting() {}
