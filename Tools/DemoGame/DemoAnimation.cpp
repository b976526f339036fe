#include "Tools/DemoGame/DemoAnimation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoAnimationClipName = "DemoClip";

namespace
{
Object* s_Clip = nullptr;
} // namespace

void AddDemoAnimationAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    if (s_Clip == nullptr)
    {
        s_Clip = ProduceBuilderObject(CLASS_AnimationClip);
        if (s_Clip == nullptr)
            return;
        static_cast<AnimationClip*>(s_Clip)->SetName(kDemoAnimationClipName);
    }
    writer.AddObject(kDemoAnimationClipLocalID, *s_Clip);
    static_cast<PreloadData&>(preloadData).m_Assets.push_back(PPtr<Object>(s_Clip->GetInstanceID()));
}

void ReleaseDemoAnimationAssets()
{
    if (s_Clip != nullptr)
        DestroySingleObject(s_Clip);
    s_Clip = nullptr;
}
