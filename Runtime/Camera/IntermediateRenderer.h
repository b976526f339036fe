// Draw requests that live for one frame or one camera (intermediate
// renderers). Only the list that culling reads is here so far: its nodes and
// boxes, adding and clearing. The list owns the renderers it holds.
#pragma once

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Utilities/dynamic_array.h"

class IntermediateRenderers
{
public:
    IntermediateRenderers() : m_SceneNodes(kMemDynamicArray), m_BoundingBoxes(kMemDynamicArray) {}
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node (the renderer, its layer) and its world bounds.
    void Add(BaseRenderer* renderer)
    {
        SceneNode node;
        node.renderer = renderer;
        node.layer = static_cast<uint32_t>(renderer->GetLayer());
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        m_SceneNodes.push_back(node);
        m_BoundingBoxes.push_back(bounds);
    }
    // Destroys the renderers from keepCount on, in order; the arrays keep their capacity.
    void Clear(size_t keepCount)
    {
        for (size_t i = keepCount; i < m_SceneNodes.size(); ++i)
            delete m_SceneNodes[i].renderer;
        if (keepCount < m_SceneNodes.size())
        {
            m_SceneNodes.resize_uninitialized(keepCount);
            m_BoundingBoxes.resize_uninitialized(keepCount);
        }
    }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }
    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }

private:
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
};
