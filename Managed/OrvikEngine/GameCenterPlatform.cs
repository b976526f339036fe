// The game service's answers, which the engine calls on the main thread. Each
// answer goes once to the callback that waits for it.
using System;

namespace OrvikEngine
{
    public partial class Texture2D : Texture {}
}

namespace OrvikEngine.SocialPlatforms.GameCenter
{
    public partial class GameCenterPlatform
    {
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
}
