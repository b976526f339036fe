// Downloads, the bundle cache, content hashes, the log writer and the player
// preferences as scripts use them, against the real managed runtime and a
// loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// The first three are counted in the captured log and kDisposed is compared with what a probe
// returns, so each must match the engine's text letter for letter.
const char* const kCachedDataError = "WWWCached data can only be accessed using the assetBundle property!";
const char* const kNotCompleted = "You are trying to load data from a www stream which has not completed the download yet.";
const char* const kHadError = "You are trying to load data from a www stream which had the following error when downloading.";
const char* const kDisposed = "System.NullReferenceException:WWW class has already been disposed.";

// The overloads choose the managed argument type from the C++ one. A bare string literal would
// land in the bool overload, because pointer to bool is a standard conversion and beats the one to
// std::string, so callers pass a std::string such as the result of Url().
void AddDownloadProbeArgument(ScriptingArguments& arguments, const std::string& text)
{
    arguments.AddString(text);
}
void AddDownloadProbeArgument(ScriptingArguments& arguments, int value)
{
    arguments.AddInt(value);
}
void AddDownloadProbeArgument(ScriptingArguments& arguments, bool value)
{
    arguments.AddBoolean(value);
}
void AddDownloadProbeArgument(ScriptingArguments& arguments, MonoObject* object)
{
    arguments.AddObject(object);
}

// The fold adds the arguments from left to right, so the order at the call is the order of the C#
// method's parameters. The result is the raw managed object: DownloadProbeText reads it as a
// string and NativeOf as a wrapper.
template <class... Arguments> MonoObject* CallDownloadProbe(const char* method, const Arguments&... arguments)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "DownloadProbes", method);
    (AddDownloadProbeArgument(invocation.Arguments(), arguments), ...);
    return invocation.InvokeChecked();
}

template <class... Arguments> std::string DownloadProbeText(const char* method, const Arguments&... arguments)
{
    return MonoStringToCppChecked(CallDownloadProbe(method, arguments...));
}

// A PNG of the size, in the served folder.
// The colour of a test picture's pixel: every pixel differs from the others.
ColorRGBA32 PicturePixel(int x, int y)
{
    // Pixel (2, 1) is red 80, green 30, blue 180, alpha 254. The factors keep each channel within
    // a byte for the small test pictures; red would wrap from x = 7 and green from y = 9.
    return ColorRGBA32(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(30 * y), static_cast<uint8_t>(200 - 10 * x),
                       static_cast<uint8_t>(255 - y));
}

// Returns void because the ASSERT macros leave a function with a plain return; a failure ends this
// helper but not its caller.
void WritePicture(const std::string& path, int width, int height)
{
    Image image(width, height, kTexFormatARGB32);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const ColorRGBA32 colour = PicturePixel(x, y);
            // Rows are stepped by the image's own row size, which need not be width * 4, and a
            // pixel is stored alpha first. Pixel (2, 1) therefore starts at one row plus 8 bytes.
            uint8_t* argb = image.GetImageData() + y * image.GetRowBytes() + x * 4;
            argb[0] = colour.a;
            argb[1] = colour.r;
            argb[2] = colour.g;
            argb[3] = colour.b;
        }
    }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, png));
    // The string is built from the iterator range because PNG data holds zero bytes, at which a C
    // string would end.
    ASSERT_TRUE(WriteFileContent(path, std::string(png.begin(), png.end())));
}

// "CAB-fetched": the bundle "fetched" whose one entry is the prefab "Probe".
std::vector<uint8_t> FetchedBundle()
{
    // The playing flag belongs to the whole process, so its old value is kept and put back once
    // the prefab is written and destroyed.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
    BundleFileBuilder builder;
    BundleDescription description;
    description.assetBundleName = "fetched";
    // The numbers 2 and 3 are the ones AddObject gives the game object and its transform below.
    // The container entry and the main asset both cover the two rows of this table, so loading the
    // prefab brings its transform too. Change the identifiers in all of these places together.
    description.preloadTable = {{0, 2}, {0, 3}};
    description.container = {{"assets/probe.prefab", 0, 2, 0, 2}};
    description.mainAsset = {"", 0, 2, 0, 2};
    builder.AddAssetBundle(description);
    Orvik::GameObject& probe = CreateGameObject("Probe", "Transform", nullptr);
    builder.AddObject(2, probe);
    builder.AddObject(3, probe.GetTransform());
    // The file is written while the probe is still alive; destroying it earlier would leave the
    // builder with dead objects.
    const std::vector<uint8_t> file = builder.Write();
    DestroyObjectHighLevel(&probe, true);
    SetIsWorldPlaying(wasPlaying);
    return WriteBundleContainer("CAB-fetched", file);
}

// Reads the native object behind a wrapper that a probe returned. Tests check the result against
// null before they use it.
template <class T> T* NativeOf(MonoObject* wrapper)
{
    return ReadOnlyScriptingObjectOfType<T>(wrapper).GetPtr();
}

// One frame of delayed calls (coroutine steps and download checks).
void RunDelayedCallFrame()
{
    // Moves the three clocks to the same moment and the frame count on by one, so that calls
    // waiting for a time and calls waiting for a frame both see one consistent step. Fifty of
    // these frames make one second of engine time, however short they are in real time.
    TimeManager& time = GetTimeManager();
    const double next = time.GetCurTime() + 0.02;
    time.SetCurTime(next);
    time.SetFrameTime(next);
    time.SetFixedTime(next);
    time.SetFrameCount(time.GetFrameCount() + 1);
    GetDelayedCallManager().Update(0xff);
}

// The served folder and the server are made once for a suite, while the cache is thrown away and
// made anew for each test, so no test finds what another one stored.
class DownloadScripting : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The derived DownloadedBundles suite inherits this function and runs it again for itself.
        // Both suites share the same static pointers, which is why the teardown sets them back to
        // null.
        s_Served = new std::string(MakeTempFolder(ScratchFolder("download-scripting"), "served"));
        const std::vector<uint8_t> bundle = FetchedBundle();
        WriteFileContent(*s_Served + "/fetched.orvik", std::string(bundle.begin(), bundle.end()));
        WriteFileContent(*s_Served + "/plain.txt", "plain words");
        WritePicture(*s_Served + "/picture.png", 5, 3);
        WritePicture(*s_Served + "/second.png", 2, 7);
        // Started last, when the files it serves are already in place.
        s_Server = new DownloadTestServer(false, *s_Served);
    }
    static void TearDownTestSuite()
    {
        // The reverse of the setup: the server stops before the folder name it was given is
        // deleted.
        delete s_Server;
        s_Server = nullptr;
        delete s_Served;
        s_Served = nullptr;
    }
    void SetUp() override
    {
        // A skip here keeps the test body from running, but googletest still calls TearDown, which
        // must therefore cope with a setup that stopped at this point.
        if (GetCommonScriptingClasses().www == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        ASSERT_TRUE(s_Server->IsRunning()) << s_Server->Failure();
        // With a proxy set in the environment, requests to the loopback server could be sent
        // elsewhere.
        ClearProxyEnvironment();
        // The manager goes before its files are deleted, so that it holds nothing in that folder;
        // the next GetCachingManager() call then starts over an empty one.
        DestroyCachingManager();
        DeleteFileOrDirectory(GetPlatformCachePath());
        // The bundle test looks for this cache name in the index text.
        GetCachingManager().SetCurrentCache("download-scripting", INT64_MAX);
        // Waits for the index so that a test does not race with the reading of the cache folder.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        GetCachingManager().SetEnabled(true);
    }
    void TearDown() override { DestroyCachingManager(); }

    static std::string Url(const std::string& path) { return s_Server->Url(path); }

    static std::string* s_Served;
    static DownloadTestServer* s_Server;
};
std::string* DownloadScripting::s_Served = nullptr;
DownloadTestServer* DownloadScripting::s_Server = nullptr;

// The bundle tests load bundle files through the persistent manager.
class DownloadedBundles : public DownloadScripting
{
protected:
    void SetUp() override
    {
        DownloadScripting::SetUp();
        // A skip or a failed ASSERT in the base setup returns only from that function, so it has
        // to be asked for here. The previous directory then stays empty, which tells TearDown that
        // there is nothing to restore.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The call returns the directory that was current before, and TearDown goes back to it.
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(MakeTempFolder(GetTestHome(), "downloaded-bundles"));
        InitPathNamePersistentManager();
        GetFileSystem().MountMemoryFileSystem();
    }
    void TearDown() override
    {
        // The preload manager is released before the persistent manager that the bundles are
        // loaded through, and the base class drops the cache last.
        ReleasePreloadManager();
        CleanupPersistentManager();
        if (!m_PreviousDirectory.empty())
            FileSystem::SetCurrentDirectory(m_PreviousDirectory);
        DownloadScripting::TearDown();
    }
    std::string m_PreviousDirectory;
};
} // namespace

TEST_F(DownloadScripting, AFinishedDownloadReadsAsScriptsSeeIt)
{
    struct Case
    {
        const char* path;
        const char* expected;
        int errorLogs;
    };
    // In the 404 row the doubled backslash puts two characters into the expected text, a backslash
    // and an r, so the probe is expected to show the line end of the status line in escaped form.
    // The redirect row counts only the 5 bytes of the final answer.
    const Case cases[] = {
        {"/bytes/300", "done=True bytes=300 size=300 downloaded=300 error=null progress%=100 url=True length=300 priority=Normal", 0},
        {"/redirect/bytes/5", "done=True bytes=5 size=5 downloaded=5 error=null progress%=100 url=True length=5 priority=Normal", 0},
        // With an error the body that came is still there, but the size is
        // not given (reading it logs the error).
        {"/status/404", "done=True bytes=11 size=0 downloaded=11 error=404 Reason 404\\r progress%=100 url=True length=11 priority=Normal",
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A new capture for each case keeps the counts apart; with a shared one, the messages of
        // one row would be added to the next.
        LogCapture log;
        EXPECT_EQ(c.expected, DownloadProbeText("Finished", Url(c.path)));
        EXPECT_EQ(c.errorLogs, log.Count(kHadError));
    }
}

TEST_F(DownloadScripting, ADownloadThatCannotBeReadYetAnswersAtOnce)
{
    LogCapture log;
    // The brackets come from the probe and make an empty text visible.
    EXPECT_EQ("done=False bytes=0 text=[] size=0 downloaded=0 error=null priority=High", DownloadProbeText("Unfinished", Url("/stall")));
    EXPECT_EQ(3, log.Count(kNotCompleted)) << "bytes, text and size each say why";
    // The static form reads only what may be read at once.
    EXPECT_EQ("[]", DownloadProbeText("GetURL", Url("/stall")));
    // The capture is still the one from above, so 4 means the three earlier messages and one more
    // from the static form.
    EXPECT_EQ(4, log.Count(kNotCompleted));
    // A local file is complete by the time the static form looks at it, so the same call that gave
    // nothing for the stalled address gives the words here.
    EXPECT_EQ("[plain words]", DownloadProbeText("GetURL", "file://" + *s_Served + "/plain.txt"));
}

TEST_F(DownloadScripting, RequestsCarryTheBodyAndTheHeaderPairsGiven)
{
    // A POST with the first pair of a three-element array.
    const std::string post = DownloadProbeText("Request", Url("/echo"), 0);
    EXPECT_NE(std::string::npos, post.find("X-Probe: 1\n")) << post;
    // The third element has no partner to form a pair with, and must not reach the server as a
    // header.
    EXPECT_EQ(std::string::npos, post.find("Dangling")) << post;
    EXPECT_NE(std::string::npos, post.find("X-Orvik-Version: 5.0.0f2\n")) << post;
    // The echo ends with the body on a line of its own, so the last four characters are a line end
    // and "abc". This also proves that nothing follows the body.
    EXPECT_EQ("\nabc", post.substr(post.size() - 4)) << post;
    // No body: a GET, a later equal key replacing the earlier one.
    const std::string get = DownloadProbeText("Request", Url("/echo"), 1);
    // Position 0 is required, not just a match: the method is the first line of the echo.
    EXPECT_EQ(0u, get.find("method: GET\n")) << get;
    EXPECT_NE(std::string::npos, get.find("X-Same: 2\n")) << get;
    EXPECT_EQ(std::string::npos, get.find("X-Same: 1")) << get;
    // An empty body is refused at once.
    EXPECT_EQ("error=Error when creating request. POST request with a zero-sized post buffer is not supported.",
              DownloadProbeText("Request", Url("/echo"), 2));
}

TEST_F(DownloadScripting, EveryMemberOfADisposedDownloadRaisesButTheAudioClip)
{
    std::string expected;
    // One answer for each of the fifteen accesses that raise, each closed by a bar; the clip's
    // answer follows without one. If the probe touches more or fewer members, this count has to
    // change with it.
    for (int i = 0; i < 15; ++i)
        expected += std::string(kDisposed) + "|";
    // The audio module is absent: its clip is null before anything else.
    expected += "null";
    EXPECT_EQ(expected, DownloadProbeText("Disposed", Url("/stall")));
}

TEST_F(DownloadScripting, ACachedDownloadGivesItsDataOnlyAsAnAssetBundle)
{
    // With the cache switched off, the refusals cannot come from anything stored: they belong to
    // the kind of download.
    GetCachingManager().SetEnabled(false);
    LogCapture log;
    EXPECT_EQ("done=True bytes=null texture=null movie=null clip=null load=null bundle=null",
              DownloadProbeText("CachedData", Url("/bytes/10")));
    // The audio clip and the bundle also come back null, but without this message, so they do not
    // add to the count.
    EXPECT_EQ(4, log.Count(kCachedDataError)) << "bytes, texture, movie and the load into a texture";
}

TEST_F(DownloadScripting, TexturesTakeThePicturesSizeOrThePlaceholder)
{
    Texture2D* picture = NativeOf<Texture2D>(CallDownloadProbe("Texture", Url("/file/picture.png")));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(5, picture->GetDataWidth());
    EXPECT_EQ(3, picture->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, picture->GetTextureFormat());
    // The pixels are the picture's, row for row.
    ColorRGBA32 pixels[5 * 3];
    // The buffer must hold all 15 pixels of mip level 0, which is why the size is asserted before
    // this.
    ASSERT_TRUE(picture->GetPixels32(0, pixels, 5 * 3));
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 5; ++x)
        {
            const ColorRGBA32 expected = PicturePixel(x, y);
            // Pixels lie row after row, 5 to a row, so pixel (2, 1) is element 7. A flipped or
            // transposed picture fails, as no two positions share a colour.
            const ColorRGBA32 got = pixels[y * 5 + x];
            EXPECT_TRUE(got.r == expected.r && got.g == expected.g && got.b == expected.b && got.a == expected.a)
                << "pixel " << x << ", " << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
        }
    }

    // Twenty plain bytes are not a picture. The download still answers with a texture, 8 wide and
    // in another format than the decoded one, so the two cannot be confused.
    Texture2D* placeholder = NativeOf<Texture2D>(CallDownloadProbe("Texture", Url("/bytes/20")));
    ASSERT_NE(nullptr, placeholder);
    EXPECT_EQ(8, placeholder->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, placeholder->GetTextureFormat());

    // Loading into a texture needs one; the second picture replaces the first.
    EXPECT_EQ("System.NullReferenceException:",
              DownloadProbeText("LoadIntoTexture", Url("/file/second.png"), Scripting::ScriptingWrapperFor(picture)));
    // Read through the same native pointer as before: the load changes the existing texture from 5
    // x 3 to 2 x 7 and does not make another. The sides differ, so a swap of width and height
    // would show.
    EXPECT_EQ(2, picture->GetDataWidth());
    EXPECT_EQ(7, picture->GetDataHeight());
    // Both textures were made for this test, which has to destroy them itself.
    DestroySingleObject(picture);
    DestroySingleObject(placeholder);
}

TEST_F(DownloadScripting, HashesLogWriterAndEventQueue)
{
    EXPECT_EQ("0100000002000000d0c0b0a004000000 True 00000000000000000000000000000000 True False", DownloadProbeText("Hashes"));
    // Made only now, so the hash probe's output is not in it, and set to the console, where the
    // log writer's text is looked for.
    LogCapture console(LogCapture::kConsole);
    EXPECT_EQ("True", DownloadProbeText("LogWriterAndEventQueue"));
    // The text has to arrive exactly once. The next count searches the same capture for the text
    // followed by a line end, which would match if the writer closed the line itself.
    EXPECT_EQ(1, console.Count("probe log text without an end"));
    EXPECT_EQ(0, console.Count("probe log text without an end\n")) << "no line end is added";
}

TEST_F(DownloadScripting, PreferencesKeepTheirTypes)
{
    // A null key is the empty key, which the store keeps no value under; a
    // key of another type answers the default.
    EXPECT_EQ("5 25 same -2 -1 fallback 1 True False False", DownloadProbeText("Preferences"));
}

TEST_F(DownloadScripting, CacheSettingsAreClampedAndTheInertMembersAnswerAsDocumented)
{
    LogCapture log;
    EXPECT_EQ("12960000 3600 123456789012 True True False -1 False", DownloadProbeText("CacheSettings"));
    // One message for the one value above the limit; 3600 lies below it and is kept without a
    // second message.
    EXPECT_EQ(1, log.Count("Cache expiration may not be higher then 12960000"));
}

TEST_F(DownloadScripting, ACoroutineThatYieldsADownloadResumesOnceItIsDone)
{
    struct Case
    {
        const char* name;
        const char* path;
        bool dispose;
        const char* expected; // after the frames run; "" for never resumed
        bool stillWaiting;    // the download's check is still among the delayed calls
    };
    const Case cases[] = {
        {"a download that finishes", "/drip/4096/10", false, "resumed done=True bytes=4096", false},
        // Nothing behind it: the coroutine is not continued.
        {"a disposed download", "/bytes/10", true, "", false},
        // Destroying the waiting script ends the wait.
        {"a download that never finishes", "/stall", false, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts a script whose coroutine yields the download, and returns that script. Its native
        // object is the owner under which the wait is looked up further down.
        MonoObject* waiter = CallDownloadProbe("StartWaiting", Url(c.path), c.dispose);
        ZeruVizorozud* behaviour = NativeOf<ZeruVizorozud>(waiter);
        ASSERT_NE(nullptr, behaviour);
        EXPECT_EQ("", DownloadProbeText("WaitResult")) << "not before a frame";
        // Stops at the first result, or after 2000 rounds of at least 5 ms, about ten seconds, so
        // a lost wake-up fails the test instead of hanging it.
        for (int frame = 0; frame < 2000 && DownloadProbeText("WaitResult").empty(); ++frame)
        {
            RunDelayedCallFrame();
            // For a coroutine that must not resume there is nothing to wait for, so a limited
            // number of frames has to do. The frame runs before this check, so frame == 20 means
            // that 21 frames have passed.
            if (*c.expected == '\0' && frame == 20)
                break;
            // The frames advance only the engine's clock; the transfer needs real time to move on.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(c.expected, DownloadProbeText("WaitResult"));
        const PPtr<Object> owner(behaviour);
        // Asks for a call with this owner and this callback. It is still there for the stalled
        // download, which goes on being checked, and gone for the finished and the disposed one.
        EXPECT_EQ(c.stillWaiting, GetDelayedCallManager().HasDelayedCall(owner, WWWDelayCall::Callback, nullptr, nullptr));
        // Destroying the game object takes the waiting script with it, and one more frame runs so
        // that a call left behind would fire here and not during the next case.
        DestroyObjectHighLevel(&behaviour->GetGameObject(), true);
        RunDelayedCallFrame();
    }
    CallDownloadProbe("CollectDownloads");
}

TEST_F(DownloadedBundles, ABundleComesFromADownloadAndFromTheCache)
{
    const std::string url = Url("/file/fetched.orvik");
    // A plain download is done once its web stream is, which the frames advance.
    MonoObject* www = CallDownloadProbe("Start", url);
    // The managed download holds its native object in a plain pointer field and is not a wrapper
    // of an engine object, so NativeOf does not fit.
    WWW* download = ScriptingObjectWithIntPtrField<WWW>(www).GetPtr();
    ASSERT_NE(nullptr, download);
    // The web streams move on only when they are updated here. The bound is 2000 rounds of at
    // least 10 ms, about twenty seconds.
    for (int i = 0; i < 2000 && !download->IsDone(); ++i)
    {
        OrvikWebStream::UpdateAllOrvikWebStreams();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AssetBundle* plain = NativeOf<AssetBundle>(CallDownloadProbe("BundleOf", www));
    ASSERT_NE(nullptr, plain);
    // The bundle is found under the name in its description, "fetched", and not under the
    // container's "CAB-fetched".
    EXPECT_EQ(plain, GetAssetBundleManager().FindAssetBundle("fetched"));
    // Unloaded before the second half, which loads a bundle of the same name again.
    UnloadAssetBundle(*plain, true);

    // Read at once from a cached download: the wait drives the restore, the
    // download into the cache and the restore from it.
    const int hits = s_Server->Hits();
    // The 3 is the version under which the bundle is cached; CacheState and CleanCache below have
    // to ask for the same address and version.
    AssetBundle* cached = NativeOf<AssetBundle>(CallDownloadProbe("CachedBundle", url, 3));
    ASSERT_NE(nullptr, cached);
    // Exactly one more request: the bundle is fetched once into the cache, and the restore that
    // follows reads it from there.
    EXPECT_EQ(hits + 1, s_Server->Hits());
    GetGlobalCachingManager().RebuildAllCaches();
    const std::string state = DownloadProbeText("CacheState", url, 3);
    // Position 0 pins the fixed front of the text. What follows "index=" is not fixed, so only the
    // cache's name is searched for in it.
    EXPECT_EQ(0u, state.find("cached=True other=False used=True occupied=True True free=True True index=")) << state;
    EXPECT_NE(std::string::npos, state.find("[download-scripting ")) << state;
    // Unloaded before the cache is cleaned, so that no loaded bundle still uses the cached data.
    UnloadAssetBundle(*cached, true);
    EXPECT_EQ("True False", DownloadProbeText("CleanCache", url, 3));
}
