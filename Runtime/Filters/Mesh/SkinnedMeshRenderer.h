// Skinned mesh renderers. The class (137) is still a row of the placeholder
// table; none exist yet, so the per-frame skinning pass has nothing to do.
#pragma once

class SkinnedMeshRenderer
{
public:
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNonCloth = 1
    };
    // Skins every visible skinned mesh (the list null: all of them).
    static void UpdateAllSkinnedMeshes(UpdateType type, void* list)
    {
        (void)type;
        (void)list;
    }
};
