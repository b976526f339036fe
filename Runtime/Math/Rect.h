// Axis-aligned rectangle: position of the minimum corner and size.
#pragma once

#include <type_traits>

#include "Runtime/Math/Vector2.h"

// The maximum edges are computed from position and size, so changing x or y moves the whole
// rectangle and keeps its size.
template <typename T> class RectT
{
public:
    T x, y, width, height;

    // Serialized as "Rectf" (version 2) or "RectInt": "x", "y", "width", "height".
    static const char* GetTypeString() { return std::is_floating_point_v<T> ? "Rectf" : "RectInt"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_floating_point_v<T>)
            transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    // The default is a 1 by 1 rectangle at the origin, which is not empty; Reset gives the empty
    // one.
    RectT() : x(0), y(0), width(1), height(1) {}
    RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    void Set(T inX, T inY, T inWidth, T inHeight)
    {
        x = inX;
        y = inY;
        width = inWidth;
        height = inHeight;
    }
    void Reset() { x = y = width = height = 0; }

    T GetXMin() const { return x; }
    T GetYMin() const { return y; }
    // This edge is itself outside: with integers, x = 2 and width = 3 give 5, and Contains accepts
    // 2, 3 and 4.
    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    T GetWidth() const { return width; }
    T GetHeight() const { return height; }
    // Negative sizes count as empty too, and Contains then accepts no point.
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // The minimum edges are inside, the maximum edges outside.
    bool Contains(T px, T py) const { return px >= x && py >= y && px < x + width && py < y + height; }

    // Exact comparison of the fields: two empty rectangles at different positions are not equal.
    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }
};

typedef RectT<float> Rectf;
typedef RectT<int> RectInt;
