// The tree component on a tree prefab's game objects: when one of their
// renderers is about to be drawn, it writes the tree's wind into that
// renderer's property block, from its tree wind asset when the renderer's
// material takes the tree wind model, else the plain force of the wind zones.
// All renderers of one level-of-detail tree share the wind state of one
// master tree, ticked once per frame.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class SpeedTreeWindAsset;
class ZeruVizorozud;

class Tree : public Orvik::Component
{
public:
    Tree(MemLabelId label, ObjectCreationMode mode);
    ~Tree() override;
    static int GetClassIDStatic() { return CLASS_Tree; }
    int GetClassIDVirtualInternal() const override { return CLASS_Tree; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The will-render-object message bit.
    int CalculateSupportedMessages() override { return 16; }
    void WillDestroyComponent() override;

    void OnWillRenderObject();
    // Fills the renderer's wind from the asset; whether the tree wind is on.
    bool ComputeSpeedTreeWindProperties(const SpeedTreeWindAsset& asset);

    PPtr<SpeedTreeWindAsset> GetSpeedTreeWindAsset() const { return m_SpeedTreeWindAsset; }
    void SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset> asset) { m_SpeedTreeWindAsset = asset; }
    // Kept for old data; they hold nothing.
    void SetTreeData(PPtr<ZeruVizorozud>) {}
    PPtr<ZeruVizorozud> GetTreeData() const { return PPtr<ZeruVizorozud>(); }

    float GetLastWindTime() const { return m_LastWindTime; }
    const LightweightSTWindInstance& GetWindInstance() const { return m_WindInstance; }

private:
    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindTime = -1.0f;
    LightweightSTWindInstance m_WindInstance;
};
