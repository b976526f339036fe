// The game service without a service on this platform, as scripts receive it:
// each question answers at once or through the notifications of the frame.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/GameCenter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace GameCenter;

// SetUp runs this after it has emptied the native queue, so that nothing left over is delivered
// once the probe has returned.
void WaitForAnswers()
{
    ScriptingInvocation("Assembly-CSharp.dll", "", "GameCenterProbes", "WaitForAnswers").InvokeChecked();
}

// Reading consumes the text: after "authenticate=0" has been taken, the next call gives
// "friends=0" alone. A test can therefore check each step by itself, and an empty string means
// that nothing arrived since the last reading.
std::string TakeAnswers()
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GameCenterProbes", "TakeAnswers");
    return MonoStringToCppChecked(probe.InvokeChecked());
}

std::string TypeOf(MonoObject* value)
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GameCenterProbes", "TypeOf");
    probe.Arguments().AddObject(value);
    return MonoStringToCppChecked(probe.InvokeChecked());
}

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at this point, so neither the queue nor the probes are
        // touched when the script classes are absent.
        if (GetCommonScriptingClasses().gameCenterPlatform == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        // The queue outlives a test, and one call delivers one notification, hence the loop. A
        // leftover entry would upset the counts and answers checked later.
        while (GetQueuedCallbackCount() > 0)
            ExecuteGameCenterCallbacks();
        WaitForAnswers();
    }
};

TEST_F(GameCenterTest, WithoutTheServiceQuestionsAnswerNotAuthenticatedAtOnce)
{
    GcLocalUser& user = GcLocalUser::GetInstance();
    EXPECT_TRUE(AreGCClassesInited());
    EXPECT_FALSE(user.IsSupported());

    user.Authenticate();
    EXPECT_EQ("authenticate=0", TakeAnswers());
    user.LoadFriends();
    EXPECT_EQ("friends=0", TakeAnswers());
    // Both answers above came by a direct call: the queue was not used for them.
    EXPECT_EQ(0u, GetQueuedCallbackCount());

    EXPECT_FALSE(user.GetAuthenticated());
    EXPECT_EQ("", user.GetUserName());
    EXPECT_EQ("", user.GetUserID());
    EXPECT_FALSE(user.GetIsUnderage());

    // Loads, reports, resets and views do nothing and queue nothing.
    GcAchievement::LoadAchievements();
    GcAchievement::ReportProgress("first", 50.0);
    GcAchievement::ResetAllAchievements();
    GcAchievementDescription::LoadAchievementDescriptions();
    GcAchievementDescription::ShowAchievementsUI();
    // The score is 4294967301, which does not fit in 32 bits.
    GcScore::ReportScore((1ll << 32) + 5, "board");
    GcScore::LoadScores("board");
    GcLeaderboard::ShowLeaderboardUI();
    GcLeaderboard::ShowLeaderboardUI("board", 1);
    GcLeaderboard board;
    board.Create();
    board.LoadScores("board", 1, 10, 0, 2);
    EXPECT_FALSE(board.Loading());
    user.LoadUsers(nullptr); // queued, not at once
    // This one empty reading covers each call since the friends answer. The single queued entry
    // counted next belongs to LoadUsers.
    EXPECT_EQ("", TakeAnswers());
    EXPECT_EQ(1u, GetQueuedCallbackCount());
    ExecuteGameCenterCallbacks();
    EXPECT_EQ("users=1", TakeAnswers());

    GcAchievement::ShowDefaultAchievementBanner(true);
    EXPECT_TRUE(GcAchievement::GetShowDefaultAchievementBanner());
    // The flag is static and outlives the test. Put back to false here, it lets the script test
    // further down show that the script itself turned it on.
    GcAchievement::ShowDefaultAchievementBanner(false);
}

TEST_F(GameCenterTest, QueuedNotificationsArriveOnePerFrameInOrder)
{
    // All three are queued before the first delivery. If one pass delivered two, the first reading
    // would hold both answers and the comparison would fail.
    TriggerCallbackOnMainThread("AuthenticateCallbackWrapper", 1);
    TriggerCallbackOnMainThread("FriendsCallbackWrapper", 0);
    TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
    const char* const expected[] = {"authenticate=1", "friends=0", "users=1"};
    for (const char* answer : expected)
    {
        ExecuteGameCenterCallbacks();
        EXPECT_EQ(answer, TakeAnswers());
    }
    ExecuteGameCenterCallbacks(); // empty: nothing
    EXPECT_EQ("", TakeAnswers());

    // A method the script class lacks is reported and taken off the queue.
    TriggerCallbackOnMainThread("NoSuchCallbackWrapper", 3);
    // Queueing an unknown name is accepted; the report comes at delivery, so capturing from here
    // is early enough.
    LogCapture log;
    ExecuteGameCenterCallbacks();
    EXPECT_EQ(0u, GetQueuedCallbackCount());
    EXPECT_EQ(1, log.Count("NoSuchCallbackWrapper"));
}

std::string CallGameCenterProbe(const char* name)
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "GameCenterProbes", name);
    return MonoStringToCppChecked(probe.InvokeChecked());
}

TEST_F(GameCenterTest, ScriptsAskThroughTheInternalCalls)
{
    // The empty list of users is answered with the next frame's notification.
    EXPECT_EQ("authenticate=0 friends=0 | False [] [] False OrvikEngine.Texture2D | ", CallGameCenterProbe("AskTheService"));
    EXPECT_TRUE(GcAchievement::GetShowDefaultAchievementBanner());
    GcAchievement::ShowDefaultAchievementBanner(false);
    // The script's question about users left exactly one entry, so the single delivery below
    // empties the queue again for the next test.
    ASSERT_EQ(1u, GetQueuedCallbackCount());
    ExecuteGameCenterCallbacks();
    EXPECT_EQ("users=1", TakeAnswers());
}

// The five states are those before loading, after each of the two loads and after each of the two
// Disposes.
TEST_F(GameCenterTest, AScriptLeaderboardHoldsANativeOneUntilDisposed)
{
    // A second load replaces the native leaderboard; a second Dispose does nothing.
    EXPECT_EQ("none,False native,False native,False none,False none,False", CallGameCenterProbe("UseALeaderboard"));
}

TEST_F(GameCenterTest, TheUserImageIsAnEmpty76By76TextureKeptWhileItLives)
{
    GcLocalUser& user = GcLocalUser::GetInstance();
    MonoObject* image = user.GetUserImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ("OrvikEngine.Texture2D", TypeOf(image));
    Texture2D* texture = user.GetUserImageTexture();
    EXPECT_EQ(76, texture->GetDataWidth());
    EXPECT_EQ(76, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_NE(0, texture->GetInstanceID());
    // The wrapper handed out by GetUserImage and the native texture are two sides of one object,
    // and asking again gives the same texture.
    EXPECT_EQ(image, Scripting::ScriptingWrapperFor(texture));
    EXPECT_EQ(texture, user.GetUserImageTexture());

    // Once destroyed, the next question makes a new one.
    const int old = texture->GetInstanceID();
    // The ID is saved first because the pointer is dead after this call. IDs are compared rather
    // than pointers, as a new texture may be given the old one's address.
    DestroySingleObject(texture);
    Texture2D* again = user.GetUserImageTexture();
    EXPECT_NE(old, again->GetInstanceID());
    EXPECT_EQ(76, again->GetDataWidth());
}
} // namespace
