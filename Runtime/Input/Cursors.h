// The engine side of the mouse cursor: drawing the software cursor each frame.
// The cursor table itself belongs to the platform layer.
#pragma once

namespace Cursors
{
// Draws the software cursor texture at the mouse position minus the hotspot,
// after the scene and the GUI, when a software cursor is set and shown.
void RenderSoftwareCursor();
} // namespace Cursors
