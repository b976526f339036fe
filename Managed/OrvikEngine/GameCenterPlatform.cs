// The game service's answers, which the engine calls on the main thread. Each
// answer goes once to the callback that waits for it.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class Texture2D : Texture {}
}

namespace OrvikEngine.SocialPlatforms.GameCenter
{
    public partial class GameCenterPlatform
    {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);

        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<bool> s_UsersCallback;

        static Action<bool> Take(ref Action<bool> callback)
        {
            Action<bool> waiting = callback;
            callback = null;
            return waiting;
        }

        static void AuthenticateCallbackWrapper(int result)
        {
            Action<bool> callback = Take(ref s_AuthenticateCallback);
            if (callback != null)
                callback(result == 1);
        }

        static void FriendsCallbackWrapper(int result)
        {
            Action<bool> callback = Take(ref s_FriendsCallback);
            if (callback != null)
                callback(result == 1);
        }

        static void TriggerUsersCallbackWrapper()
        {
            Action<bool> callback = Take(ref s_UsersCallback);
            if (callback != null)
                callback(true);
        }
    }

    // A leaderboard's scores are loaded by the game service into the native
    // leaderboard its first field points at.
    public partial class GcLeaderboard
    {
        IntPtr m_InternalLeaderboard;

        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void Dispose();
    }
}
