// The demo game's textures in its shared assets: RGBA32 with mip maps, RGB24
// 100 x 60 not readable, ARGB4444, DXT1 and DXT5 (compressed by the image
// library), a 3D texture, a sparse texture record and the default cursor,
// which the player settings in "mainData" name; a 64 x 32 render texture
// (16-bit depth, 2 samples) and an 8 x 8 mip-mapped cubemap of six colours.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class PlayerSettings;
class SerializedFileWriter;

enum
{
    kDemoTextureFirstLocalID = 200,
    kDemoCursorLocalID = 207,
    kDemoRenderTextureLocalID = 208,
    kDemoCubemapLocalID = 209,
};

// The cubemap's face colours, +X, -X, +Y, -Y, +Z, -Z (R, G, B; alpha 255).
extern const unsigned char kDemoCubemapFaceColors[6][3];

// The textures made for one file; destroyed when the file is written.
struct DemoTextures
{
    DemoTextures() = default;
    ~DemoTextures();
    DemoTextures(const DemoTextures&) = delete;
    DemoTextures& operator=(const DemoTextures&) = delete;
    std::vector<Object*> objects;
};

// Adds the textures to the shared assets' writer at local IDs from
// kDemoTextureFirstLocalID.
void AddDemoTextures(SerializedFileWriter& writer, DemoTextures& made);
// Points the player settings' default cursor at the cursor texture of
// "sharedassets0.assets" (the reference lives while `made` does).
void LinkDemoCursor(SerializedFileWriter& writer, PlayerSettings& settings, DemoTextures& made);
