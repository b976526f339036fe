// The game-service integration behind the scripts' "GameCenterPlatform". No
// such service exists on this platform: the lookup of its classes finds none,
// and every operation answers as a system without the service does.
// Authentication and loading friends answer "not authenticated" (0) at once
// through the script class's callback methods; the getters answer empty or
// false; the user image is an empty 76 x 76 texture; loads, reports, resets
// and views do nothing and queue nothing, except that loading an empty list
// of users queues its "done" notification. Notifications queued for the main
// thread are delivered one per frame by ExecuteGameCenterCallbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Texture2D;

namespace GameCenter
{
// The argument of a notification whose method takes none.
enum
{
    kNoArgument = -1000,
    kUserImageSize = 76,
};

// Looks the service's classes up once per process (none on this platform).
void InitGCClasses();
bool AreGCClassesInited();
// Whether the service's local player class exists (never here).
bool IsGameKitAvailable();

// Queues a notification (a static method of "GameCenterPlatform" with no
// argument, or with an int) for the main thread. Any thread.
void TriggerCallbackOnMainThread(const char* name);
void TriggerCallbackOnMainThread(const char* name, int argument);
// Once per frame on the main thread: delivers the oldest queued notification.
void ExecuteGameCenterCallbacks();
// The number of notifications waiting.
size_t GetQueuedCallbackCount();

// Calls the static method of "GameCenterPlatform" at once, with no argument
// (kNoArgument) or with the int; a thread that is not attached attaches for
// the call. Nothing without the managed runtime or the class.
void InvokeGameCenterCallback(const char* name, int argument = kNoArgument);

// A new texture of 76 x 76 in ARGB32 without pixels: instance ID, reset, woken.
Texture2D* CreateEmptyUserImage();

class GcLocalUser
{
public:
    static GcLocalUser& GetInstance();

    // Not supported: "AuthenticateCallbackWrapper" with 0 before returning.
    void Authenticate();
    bool GetAuthenticated() const { return false; }
    std::string GetUserName() const { return std::string(); }
    std::string GetUserID() const { return std::string(); }
    bool GetIsUnderage() const { return false; }
    // The script object of the user image. Without a service no photo is
    // cached: the empty image, made on first use and kept while it exists.
    MonoObject* GetUserImage();
    Texture2D* GetUserImageTexture();
    // Not supported: "FriendsCallbackWrapper" with 0 before returning.
    void LoadFriends();
    // An empty or null list queues "TriggerUsersCallbackWrapper"; players
    // cannot be looked up here, so a list of identifiers gets no answer.
    void LoadUsers(MonoArray* identifiers);
    void SetGameCenterSupported();
    bool IsSupported() const { return m_Supported; }

private:
    GcLocalUser();
    bool m_Supported = false;
    int m_ImageInstanceID = 0;
};

class GcAchievement
{
public:
    static void LoadAchievements() {}
    static void ReportProgress(const std::string&, double) {}
    static void ResetAllAchievements() {}
    static void ShowDefaultAchievementBanner(bool show) { s_ShowBanner = show; }
    static bool GetShowDefaultAchievementBanner() { return s_ShowBanner; }

private:
    static bool s_ShowBanner;
};

class GcAchievementDescription
{
public:
    static void LoadAchievementDescriptions() {}
    static void ShowAchievementsUI() {}
};

class GcScore
{
public:
    static void ReportScore(long long, const std::string&) {}
    static void LoadScores(const std::string&) {}
};

class GcLeaderboard
{
public:
    GcLeaderboard() = default;
    ~GcLeaderboard();
    GcLeaderboard(const GcLeaderboard&) = delete;
    GcLeaderboard& operator=(const GcLeaderboard&) = delete;

    void Create() {}
    void Create(MonoArray*) {}
    // Kept as a handle, so that the object may move.
    void RegisterManagedSelf(MonoObject* self);
    void LoadScores(const std::string&, int, int, int, int) {}
    // No load ever runs here.
    bool Loading() const { return false; }
    static void ShowLeaderboardUI() {}
    static void ShowLeaderboardUI(const std::string&, int) {}

private:
    uint32_t m_ManagedSelf = 0;
};
} // namespace GameCenter
