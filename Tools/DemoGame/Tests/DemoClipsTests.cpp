// The animation scene's clips as the builder makes them (in a child, where
// the writer's classes are registered): the legacy clip's curves and sorted
// events, its compressed copy, and the two clips whose muscle clips the clip
// builder makes, with the kinds of their bindings.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/ChildProcess.h"
#include "Tools/DemoGame/DemoClips.h"
#include "Tools/DemoGame/DemoGameWriter.h"

// The checks rely on the builder's order: places 0 and 1 hold the legacy clip and its compressed
// copy, 2 the wave and 3 the human pose.
TEST(DemoClips, TheBuilderMakesTheFourClipsWithTheirCurvesEventsAndMuscleClips)
{
    const ChildResult result = RunInChild(
        []
        {
            SetUpDemoGameWriter();
            ChildReport report;
            const std::vector<AnimationClip*>& clips = BuildDemoClips();
            report.Equal(clips.size(), size_t(4), "clips");
            for (size_t i = 0; i < clips.size(); ++i)
            {
                // The name is added to the message so that a missing clip can be told from the
                // others. The return that follows protects the later lines, which dereference all
                // four.
                report.Check(clips[i] != nullptr, std::string("clip ") + kDemoClipNames[i]);
                if (clips[i] == nullptr)
                    return report.Text();
                report.Equal(std::string(clips[i]->GetName()), std::string(kDemoClipNames[i]), "name");
            }
            // One set of checks serves both legacy clips, so compression must leave the curve
            // counts, events and range as they were. The flag alone differs: false for 0, true for
            // 1.
            for (int i = 0; i < 2; ++i)
            {
                AnimationClip& bob = *clips[static_cast<size_t>(i)];
                report.Check(bob.m_Legacy, "DemoBob legacy");
                report.Equal(bob.m_Compressed, i == 1, "compressed");
                // Fixes the total over the three lists, not how the curves are shared among them.
                report.Equal(bob.m_RotationCurves.size() + bob.m_PositionCurves.size() + bob.m_ScaleCurves.size(), size_t(3),
                             "transform curves");
                // The size is tested first, so the curve is read when there is exactly one.
                report.Check(bob.m_FloatCurves.size() == 1 && bob.m_FloatCurves[0].attribute == "_Color.r" &&
                                 bob.m_FloatCurves[0].classID == CLASS_Material,
                             "colour curve");
                // The comparison is strict: two events at the same time would fail.
                report.Check(bob.m_Events.size() == 2 && bob.m_Events[0].time < bob.m_Events[1].time &&
                                 bob.m_Events[0].functionName == "OnBobTop",
                             "events in time order");
                report.Equal(bob.GetRange().second, 1.0f, "range end");
            }
            AnimationClipStats wave, pose;
            clips[2]->GetStats(wave);
            clips[3]->GetStats(pose);
            report.Check(!clips[2]->m_Legacy && !clips[3]->m_Legacy, "muscle clips are not legacy");
            report.Check(gaitrix::animation::IsClipMuscleConstantValid(*clips[2]->m_MuscleClip), "DemoWave's muscle clip");
            report.Check(gaitrix::animation::IsClipMuscleConstantValid(*clips[3]->m_MuscleClip), "DemoHumanPose's muscle clip");
            // The wave binds two rotations, one position and one generic curve, and no muscles.
            report.Equal(wave.rotationCurves, 2, "DemoWave rotations");
            report.Equal(wave.positionCurves, 1, "DemoWave positions");
            report.Equal(wave.genericCurves, 1, "DemoWave generic curves");
            report.Equal(wave.muscleCurves, 0, "DemoWave muscles");
            report.Equal(pose.muscleCurves, 4, "DemoHumanPose muscles");
            // The total equals the muscle count, 4 of 4, so the pose has no curves of another
            // kind.
            report.Equal(pose.totalCurves, 4, "DemoHumanPose curves");
            report.Check(clips[3]->IsLooping(), "DemoHumanPose loops");
            // Released after the last check, since the list is a reference to the builder's own.
            ReleaseDemoClips();
            return report.Text();
        });
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.report);
}
