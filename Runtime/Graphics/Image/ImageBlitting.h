// The pixel converter behind ImageReference's blits: reads and writes rows of
// the sixteen pixel layouts images use (packed integer channels, halves,
// floats), copies with conversion, scales by nearest pixel or bilinearly,
// clears channels. Formats outside the sixteen have no layout: nothing is
// done with them.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Image/Image.h"

// True for ids 1-8 and 13-20.
bool HasImagePixelLayout(TextureFormat format);
// True for the half and float layouts (6, 15-20).
bool IsFloatPixelLayout(TextureFormat format);

// Rows of count pixels converted to and from 8-bit RGBA and float RGBA.
// Channels a layout lacks read as: colour 255 for "Alpha 8", 0 for the
// green and blue of one- and two-channel layouts, alpha the maximum.
void ReadPixelRow(TextureFormat format, const uint8_t* source, int count, ColorRGBA32* out);
void WritePixelRow(TextureFormat format, const ColorRGBA32* in, int count, uint8_t* destination);
void ReadPixelRow(TextureFormat format, const uint8_t* source, int count, ColorRGBAf* out);
void WritePixelRow(TextureFormat format, const ColorRGBAf* in, int count, uint8_t* destination);

// Both views must have data.
void BlitPixels(const ImageReference& destination, const ImageReference& source, ImageReference::BlitMode mode);
void BlitPixelsAt(const ImageReference& destination, int x, int y, const ImageReference& source);
// colour is 0xAARRGGBB.
void ClearPixels(const ImageReference& destination, uint32_t color, int clearMode);
