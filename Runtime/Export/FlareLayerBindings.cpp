// "OrvikEngine.FlareLayer": the camera's flare layer has no internal calls;
// its registration function keeps its place in the list and registers
// nothing.
#include "Runtime/Export/BindingsRegistration.h"

void ExportFlareLayerBindings() {}
