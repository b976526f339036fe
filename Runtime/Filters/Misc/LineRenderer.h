// The line renderer (class 120): draws a polyline of positions set by scripts
// or loaded data as a camera-facing strip through the line builder. The
// positions are world-space or local to the game object's transform. The line
// is visible only while it has two or more positions; every change puts it on
// the renderer update list and marks its bounds changed. Main thread only.
#pragma once

#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Graphics/Renderer.h"

class LineRenderer final : public Renderer
{
public:
    LineRenderer(MemLabelId label, ObjectCreationMode mode);
    ~LineRenderer() override;
    static int GetClassIDStatic() { return CLASS_LineRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_LineRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // A negative count is an error and counts as 0; new positions are zero.
    void SetVertexCount(int count);
    int GetVertexCount() const { return static_cast<int>(m_Positions.size()); }
    // An index out of range is an error and changes nothing.
    void SetPosition(int index, const Vector3f& position);
    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    // Both widths; the bounds change with them.
    void SetWidth(float start, float end);
    // Channels clamped to 0..1 and rounded to bytes.
    void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);
    const LineParameters& GetParameters() const { return m_Parameters; }
    LineParameters& GetParametersForWriting() { return m_Parameters; }

private:
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    dynamic_array<Vector3f> m_Positions;
};
