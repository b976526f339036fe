// The trail renderer (class 96): records the world positions of its moving
// game object with their times, drops those older than m_Time, and draws the
// path from the object (the head) to the oldest point as a camera-facing strip
// through the line builder, with widths from head to tail and five colours.
// Optionally the game object destroys itself once its trail has died out.
// Main thread only.
#pragma once

#include <deque>

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Graphics/Renderer.h"

class TrailRenderer final : public Renderer
{
public:
    enum
    {
        kColorCount = 5
    };

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TrailRenderer() override;
    static int GetClassIDStatic() { return CLASS_TrailRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_TrailRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // The transform-changed message: the renderer's own step, then the trail moved.
    void OnTransformChanged(int changeMask);

    float GetHalfMaxLineWidth() const { return std::max(m_LineParameters.startWidth, m_LineParameters.endWidth) * 0.5f; }
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_LineParameters.startWidth; }
    void SetStartWidth(float width) { m_LineParameters.startWidth = width; }
    float GetEndWidth() const { return m_LineParameters.endWidth; }
    void SetEndWidth(float width) { m_LineParameters.endWidth = width; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    const ColorRGBA32& GetColor(int index) const { return m_Colors[index]; }
    void SetColor(int index, const ColorRGBA32& color) { m_Colors[index] = color; }

    // Newest first.
    const std::deque<Vector3f>& GetTrailPoints() const { return m_TrailPoints; }
    const std::deque<float>& GetTrailPointTimes() const { return m_TrailPointTimes; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }
    bool HadTrail() const { return m_HadTrail; }

    // How an expired trail destroys its game object: the delayed-call
    // manager's DestroyObjectDelayed, which the player core sets.
    typedef void DestroyObjectDelayedFunction(Object* object, float delay);
    static void SetDestroyObjectDelayedFunction(DestroyObjectDelayedFunction* function);

private:
    bool m_TransformMoved;
    bool m_HadTrail;
    std::deque<Vector3f> m_TrailPoints;
    std::deque<float> m_TrailPointTimes;
    MinMaxAABB m_TrailBounds;
    ColorRGBA32 m_Colors[kColorCount];
    LineParameters m_LineParameters;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
};
