// Shadow-map support. The shadow renderer is not built yet; this least body
// holds only the device check that scripts and the render loops ask.
#pragma once

// The device can render shadow maps: render textures, depth render
// textures, rendering into cube maps and non-power-of-two render textures.
bool CheckPlatformSupportsShadows();
