// Packing textures into one atlas texture with a binary space-partitioning
// tree (growing in powers of two up to a maximum, shrinking the inputs when
// even the maximum does not hold them), and packing plain rectangles into
// any number of fixed-size atlases. Built into the rendering library, as it
// fills 2D textures.
#pragma once

#include <atomic>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

namespace TextureAtlasPacking
{
// One cell of the packing tree; children are owned.
struct Node
{
    Node* left = nullptr;
    Node* right = nullptr;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool taken = false;

    Node() = default;
    Node(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The node that now holds a w x h rectangle (padding p to its right and
    // below it), or null when it does not fit.
    Node* Insert(float w, float h, float p, bool alignTo4);
};
} // namespace TextureAtlasPacking

// Re-initialises the atlas with the packed inputs; outRects receive each
// input's rectangle in atlas units. False on failure.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D** textures, Rectf* outRects, int padding, int textureFlags);
// As above with null and repeated inputs allowed; uploads when asked.
bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D** textures, Rectf* outRects, int padding, bool upload,
                            bool markNoLongerReadable);
void UploadTextureAtlas(Texture2D& atlas, bool markNoLongerReadable);
// Packs sizes (scaled in place when one does not fit a fresh atlas) into
// fixed atlases. False on bad arguments (negative padding or atlas size, a
// negative or non-finite size) or cancellation.
bool PackAtlases(dynamic_array<Vector2f>& sizes, int atlasWidth, int atlasHeight, float padding, dynamic_array<Vector2f>& outOffsets,
                 dynamic_array<int>& outAtlasIndices, int& outAtlasCount, const std::atomic<bool>* cancel = nullptr);
