#include "Runtime/GfxDevice/GraphicsCaps.h"

GraphicsCaps gGraphicsCaps;

std::string GraphicsCaps::CheckGPUSupported() const
{
    return std::string();
}
