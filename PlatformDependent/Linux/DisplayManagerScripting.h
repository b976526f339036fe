// The display list as scripts see it (OrvikEngine.Display).
#pragma once

// Hands the display list to the scripting side: one handle per display, the
// display's index. Nothing without the managed runtime's display class.
void _OrvikDisplayManager_InitScripting();
