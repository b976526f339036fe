// A shape as a list of closed paths of 2D points (the 2D polygon collider
// embeds one): set and copied from scripts, built from a sprite's outline,
// and asked for the nearest point or edge while shapes are edited.
#pragma once

#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Sprite;

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;
    typedef std::vector<TPath> TPaths;

    // Stored as "Polygon2D": "m_Paths", an array of arrays of "Vector2f".
    static const char* GetTypeString() { return "Polygon2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Paths, "m_Paths"); }

    Polygon2D();

    void Reset();
    void SetPoints(const Vector2f* points, int count);
    // A negative count keeps no paths.
    void SetPathCount(int count);
    void SetPath(int index, const TPath& points);
    void CopyFrom(const Polygon2D& other);
    void GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);

    bool GetNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const;
    bool GetNearestEdge(const Vector2f& point, int& pathIndex, int& edgeStart, int& edgeEnd, float& distance, bool closed) const;

    int GetPathCount() const { return int(m_Paths.size()); }
    const TPath& GetPath(int index) const { return m_Paths[size_t(index)]; }
    const TPaths& GetPaths() const { return m_Paths; }

private:
    TPaths m_Paths;
};
