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
}
