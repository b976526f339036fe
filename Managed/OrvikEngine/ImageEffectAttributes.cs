// Marks on an image effect's OnRenderImage, read by the scripting host when it
// registers the effect with the camera.
using System;

namespace OrvikEngine
{
    // The effect runs after the opaque geometry instead of at the end of the frame.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute {}

    // The effect reads an HDR image and writes an LDR one.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute {}
}
