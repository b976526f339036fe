#include "Runtime/Input/Cursors.h"

namespace Cursors
{
// No software cursor can be set until the platform layer's cursor table, the
// graphics device and the input manager exist, so there is nothing to draw.
void RenderSoftwareCursor() {}
} // namespace Cursors
