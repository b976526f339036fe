// The frame's grab textures. A grab copies the device's current target into a
// colour surface of the device's own, kept in a small pool of grab surfaces by
// size (not the render-texture pool); the grabbed rectangle is the current
// viewport.
#pragma once

namespace Kromel
{
// Screen grabs need render-to-texture.
bool IsGrabPassSupported();
// Grabs for a grab pass (name -1: unnamed) and publishes the texture as a
// global texture property ("_GrabTexture" for unnamed grabs).
void GrabPassInto(int grabTextureName);
// Ends the frame's grabs: returns the textures to the pool (or, when the
// pool was emptied, only forgets them).
void ClearGrabPassTextures(bool returnToPool);
// Destroys every pooled grab surface (device teardown).
void DestroyGrabPassPool();
// The name of the shader being loaded, for console lines.
const char* GetLastParsedShaderNameForMessages();
} // namespace Kromel
