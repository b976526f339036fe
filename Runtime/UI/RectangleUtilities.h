// Screen-point tests against UI rectangles and pixel snapping of points and
// rectangles for canvases that draw pixel perfect.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

float DistancePointToLineSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b);
// 0 when the point lies inside the outline of the four corners (x-y plane).
float DistanceToRectangle(const Vector3f* corners, const Vector2f& point);
// Null rect: true. With a camera its ray through the point must hit the
// rectangle; without one the point is compared with the world corners.
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera);
Vector3f GetInheritedPixelAdjustment(Transform* from, RectTransform* stop, float scale);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace UI
