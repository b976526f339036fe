// The internal calls of "GameCenterPlatform" and "GcLeaderboard" (namespace
// OrvikEngine.SocialPlatforms.GameCenter): they start the game service's
// operations and read the local user; answers come back through the script
// class's callback methods.
#include "PlatformDependent/Linux/GameCenter.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
using namespace GameCenter;

// Returns nothing, so the outcome can't be read from this call. A script learns it later, for
// instance by polling Internal_Authenticated, which reads the state held by the same GcLocalUser
// singleton.
void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    GcLocalUser::GetInstance().Authenticate();
}
bool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    return GcLocalUser::GetInstance().GetAuthenticated();
}
// Each call builds a new managed string from the native name. Two reads give two string objects,
// so a script that needs the name every frame does better to keep it.
MonoString* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return scripting_string_new(GcLocalUser::GetInstance().GetUserName());
}
MonoString* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return scripting_string_new(GcLocalUser::GetInstance().GetUserID());
}
bool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return GcLocalUser::GetInstance().GetIsUnderage();
}
MonoObject* GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    return GcLocalUser::GetInstance().GetUserImage();
}
void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    GcLocalUser::GetInstance().LoadFriends();
}
void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    GcAchievementDescription::LoadAchievementDescriptions();
}
void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    GcAchievement::LoadAchievements();
}
// The managed string is converted to a C++ string here, so GcAchievement doesn't handle the
// managed object. The progress value is passed on without a range check.
void GameCenterPlatform_CUSTOM_Internal_ReportProgress(MonoString* id, double progress)
{
    GcAchievement::ReportProgress(MonoStringToCpp(id), progress);
}
void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, MonoString* category)
{
    GcScore::ReportScore(score, MonoStringToCpp(category));
}
void GameCenterPlatform_CUSTOM_Internal_LoadScores(MonoString* category)
{
    GcScore::LoadScores(MonoStringToCpp(category));
}
void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    GcAchievementDescription::ShowAchievementsUI();
}
void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GcLeaderboard::ShowLeaderboardUI();
}
// Unlike the string arguments above, the managed array goes to the native side as it is; reading
// its elements is left to LoadUsers.
void GameCenterPlatform_CUSTOM_Internal_LoadUsers(MonoArray* userIDs)
{
    GcLocalUser::GetInstance().LoadUsers(userIDs);
}
void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    GcAchievement::ResetAllAchievements();
}
void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(bool value)
{
    GcAchievement::ShowDefaultAchievementBanner(value);
}
// Shares its native name with the call without arguments; the two arguments select the overload.
// timeScope is handed on as the plain managed number.
void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(MonoString* category, int timeScope)
{
    GcLeaderboard::ShowLeaderboardUI(MonoStringToCpp(category), timeScope);
}

// A view of the managed object's pointer field. That field is the one place where this code keeps
// the native leaderboard, so whoever overwrites it must first delete what it holds.
typedef ScriptingObjectWithIntPtrField<GcLeaderboard> ScriptLeaderboard;

// A new native leaderboard in the managed object's pointer field. One
// already there is released first: nothing else refers to it.
GcLeaderboard& ReplaceNativeLeaderboard(ScriptLeaderboard self)
{
    // Null on the first load of a managed object, and the delete is skipped. On a second load the
    // old board goes before the new one is made, so its state doesn't carry over.
    if (GcLeaderboard* previous = self.GetPtr())
        ORVIK_DELETE(previous, kMemDefault);
    // The memory label has to stay the one used by both deletes, here and in Dispose, because the
    // allocation is returned under the label it was made with.
    GcLeaderboard* board = ORVIK_NEW(GcLeaderboard, kMemDefault)();
    // Stored before the caller starts any load, so Loading and Dispose on the same managed object
    // already find the new board while the load is running.
    self.SetPtr(board);
    return *board;
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count, int playerScope, int timeScope)
{
    // The board comes back as a reference to the object now held by the managed field. It is valid
    // only until the next load or Dispose on that managed object, so don't keep it.
    GcLeaderboard& board = ReplaceNativeLeaderboard(ScriptLeaderboard(self));
    board.Create();
    // The managed object is registered before LoadScores, so the board already knows whom it
    // belongs to when the load begins. Swapping the two lines would start a load on a board
    // without its script object.
    board.RegisterManagedSelf(self);
    board.LoadScores(MonoStringToCpp(category), from, count, playerScope, timeScope);
}
void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope, MonoArray* userIDs)
{
    GcLeaderboard& board = ReplaceNativeLeaderboard(ScriptLeaderboard(self));
    // Passing the user list to Create is what sets this form apart from the plain load; LoadScores
    // below takes no users.
    board.Create(userIDs);
    board.RegisterManagedSelf(self);
    // The managed call has no range or player scope, so fixed values fill those places: from 1,
    // count 10, playerScope 0, in the argument order of Internal_LoadScores.
    board.LoadScores(MonoStringToCpp(category), 1, 10, 0, timeScope);
}
// Before a load and after Dispose no load runs.
bool GcLeaderboard_CUSTOM_Loading(MonoObject* self)
{
    const GcLeaderboard* board = ScriptLeaderboard(self).GetPtr();
    // The null test must come first, since the field is empty until the first load. With no board
    // the answer is false and Loading isn't called on it.
    return board != nullptr && board->Loading();
}
void GcLeaderboard_CUSTOM_Dispose(MonoObject* self)
{
    ScriptLeaderboard leaderboard(self);
    if (GcLeaderboard* board = leaderboard.GetPtr())
    {
        ORVIK_DELETE(board, kMemDefault);
        // Clearing the field makes a second Dispose do nothing and lets Loading answer false. It
        // also keeps ReplaceNativeLeaderboard from deleting the same board again if the script
        // loads once more.
        leaderboard.SetPtr(nullptr);
    }
}

} // namespace

void ExportGameCenterServices()
{
// The preprocessor turns the argument into text and joins it to the class prefix.
// Internal_UserName, for example, gives the prefix up to "GameCenterPlatform::" followed by
// "Internal_UserName".
#define ORVIK_GC_PLATFORM(name) "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #name
#define ORVIK_GC_LEADERBOARD(name) "OrvikEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #name
// The cast drops the function's type, so the compiler can't compare a signature with its managed
// declaration. Change parameters or return type on both sides together.
#define ICALL(name) reinterpret_cast<const void*>(&name)
    static const Scripting::InternalCall s_InternalCalls[] = {
        {ORVIK_GC_PLATFORM(Internal_Authenticate), ICALL(GameCenterPlatform_CUSTOM_Internal_Authenticate)},
        {ORVIK_GC_PLATFORM(Internal_Authenticated), ICALL(GameCenterPlatform_CUSTOM_Internal_Authenticated)},
        {ORVIK_GC_PLATFORM(Internal_UserName), ICALL(GameCenterPlatform_CUSTOM_Internal_UserName)},
        {ORVIK_GC_PLATFORM(Internal_UserID), ICALL(GameCenterPlatform_CUSTOM_Internal_UserID)},
        {ORVIK_GC_PLATFORM(Internal_Underage), ICALL(GameCenterPlatform_CUSTOM_Internal_Underage)},
        {ORVIK_GC_PLATFORM(Internal_UserImage), ICALL(GameCenterPlatform_CUSTOM_Internal_UserImage)},
        {ORVIK_GC_PLATFORM(Internal_LoadFriends), ICALL(GameCenterPlatform_CUSTOM_Internal_LoadFriends)},
        {ORVIK_GC_PLATFORM(Internal_LoadAchievementDescriptions), ICALL(GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions)},
        {ORVIK_GC_PLATFORM(Internal_LoadAchievements), ICALL(GameCenterPlatform_CUSTOM_Internal_LoadAchievements)},
        {ORVIK_GC_PLATFORM(Internal_ReportProgress), ICALL(GameCenterPlatform_CUSTOM_Internal_ReportProgress)},
        {ORVIK_GC_PLATFORM(Internal_ReportScore), ICALL(GameCenterPlatform_CUSTOM_Internal_ReportScore)},
        {ORVIK_GC_PLATFORM(Internal_LoadScores), ICALL(GameCenterPlatform_CUSTOM_Internal_LoadScores)},
        {ORVIK_GC_PLATFORM(Internal_ShowAchievementsUI), ICALL(GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI)},
        {ORVIK_GC_PLATFORM(Internal_ShowLeaderboardUI), ICALL(GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI)},
        {ORVIK_GC_PLATFORM(Internal_LoadUsers), ICALL(GameCenterPlatform_CUSTOM_Internal_LoadUsers)},
        {ORVIK_GC_PLATFORM(Internal_ResetAllAchievements), ICALL(GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements)},
        {ORVIK_GC_PLATFORM(Internal_ShowDefaultAchievementBanner), ICALL(GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner)},
        {ORVIK_GC_PLATFORM(Internal_ShowSpecificLeaderboardUI), ICALL(GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI)},
        {ORVIK_GC_LEADERBOARD(Internal_LoadScores), ICALL(GcLeaderboard_CUSTOM_Internal_LoadScores)},
        {ORVIK_GC_LEADERBOARD(Internal_LoadScoresWithUsers), ICALL(GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers)},
        {ORVIK_GC_LEADERBOARD(Loading), ICALL(GcLeaderboard_CUSTOM_Loading)},
        {ORVIK_GC_LEADERBOARD(Dispose), ICALL(GcLeaderboard_CUSTOM_Dispose)},
    };
#undef ORVIK_GC_PLATFORM
#undef ORVIK_GC_LEADERBOARD
#undef ICALL
    // 18 rows for GameCenterPlatform and 4 for GcLeaderboard. Adding or dropping a row stops the
    // build until this number is changed too.
    static_assert(std::size(s_InternalCalls) == 22, "22 names");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
