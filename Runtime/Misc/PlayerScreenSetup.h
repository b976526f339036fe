// The player's first screen set-up after the graphics start-up stage.
#pragma once

// Batch mode: re-applies the quality level stored under
// "OrvikGraphicsQuality", then gives the screen manager its 640 x 480
// back buffer without a window.
void SwitchToBatchmode();
