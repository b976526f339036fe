using System;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.SocialPlatforms.GameCenter;

// Waits for the game service's answers the way the social interface does (a
// callback per request, kept by GameCenterPlatform) and writes down what came.
public static class GameCenterProbes
{
    static string s_Answers = "";

    static void Wait(string field, string label)
    {
        FieldInfo waiting = typeof(GameCenterPlatform).GetField(field, BindingFlags.NonPublic | BindingFlags.Static);
        waiting.SetValue(null, (Action<bool>)(ok => s_Answers += label + "=" + (ok ? "1" : "0") + " "));
    }

    public static void WaitForAnswers()
    {
        s_Answers = "";
        Wait("s_AuthenticateCallback", "authenticate");
        Wait("s_FriendsCallback", "friends");
        Wait("s_UsersCallback", "users");
    }

    public static string TakeAnswers()
    {
        string answers = s_Answers;
        s_Answers = "";
        return answers.TrimEnd();
    }

    public static string TypeOf(object value)
    {
        return value == null ? "null" : value.GetType().FullName;
    }

    static object Call(object target, string name, params object[] arguments)
    {
        Type type = target as Type ?? target.GetType();
        BindingFlags flags = BindingFlags.NonPublic | (target is Type ? BindingFlags.Static : BindingFlags.Instance);
        return type.GetMethod(name, flags).Invoke(target is Type ? null : target, arguments);
    }

    // Every question a script can ask, through the internal calls.
    public static string AskTheService()
    {
        Type platform = typeof(GameCenterPlatform);
        WaitForAnswers();
        Call(platform, "Internal_Authenticate");
        Call(platform, "Internal_LoadFriends");
        string text = TakeAnswers() + " | " + Call(platform, "Internal_Authenticated") + " [" + Call(platform, "Internal_UserName") + "] [" +
                      Call(platform, "Internal_UserID") + "] " + Call(platform, "Internal_Underage") + " " + TypeOf(Call(platform, "Internal_UserImage"));
        Call(platform, "Internal_LoadAchievementDescriptions");
        Call(platform, "Internal_LoadAchievements");
        Call(platform, "Internal_ReportProgress", "first", 50.0);
        Call(platform, "Internal_ReportScore", (1L << 32) + 5, "board");
        Call(platform, "Internal_LoadScores", "board");
        Call(platform, "Internal_ShowAchievementsUI");
        Call(platform, "Internal_ShowLeaderboardUI");
        Call(platform, "Internal_ShowSpecificLeaderboardUI", "board", 1);
        Call(platform, "Internal_ResetAllAchievements");
        Call(platform, "Internal_ShowDefaultAchievementBanner", true);
        Call(platform, "Internal_LoadUsers", new object[] { new string[0] });
        return text + " | " + TakeAnswers();
    }

    // Whether the native leaderboard is there and loading, before a load,
    // after one, after a second one and after each of two disposals.
    public static string UseALeaderboard()
    {
        Type type = typeof(GcLeaderboard);
        object board = Activator.CreateInstance(type, true);
        FieldInfo native = type.GetField("m_InternalLeaderboard", BindingFlags.NonPublic | BindingFlags.Instance);
        Func<string> state = () => ((IntPtr)native.GetValue(board) != IntPtr.Zero ? "native" : "none") + "," + Call(board, "Loading");
        string text = state();
        Call(board, "Internal_LoadScores", "board", 1, 10, 0, 2);
        text += " " + state();
        Call(board, "Internal_LoadScoresWithUsers", "board", 2, new string[] { "someone" });
        text += " " + state();
        Call(board, "Dispose");
        text += " " + state();
        Call(board, "Dispose");
        return text + " " + state();
    }
}
