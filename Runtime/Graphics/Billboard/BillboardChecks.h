// What the billboard batch manager computes of a billboard's data before it
// batches or rebuilds it: the image and geometry checksums by which it finds
// changed assets, and the checks that keep malformed data out of a batch.
#pragma once

#include <cstdint>

struct Billboard;

namespace billboard
{
// The most images one batch (and so one asset) carries.
constexpr int kMaxBillboardImages = 32;

// CRC-32 of width, height and bottom (in that order), the image rectangles and
// the rotation flags.
uint32_t ComputeImageCRC(const Billboard& data);
// CRC-32 of the outline vertices and indices.
uint32_t ComputeGeometryCRC(const Billboard& data);

// True when the data can be batched. An asset without images is refused
// silently; too many images, rotation flags that do not match the images in
// number, or an outline whose index count is not a multiple of 3 or whose
// indices reach past its vertices are refused with an error naming the asset.
bool CanBatchBillboard(const Billboard& data, const char* assetName);
} // namespace billboard
