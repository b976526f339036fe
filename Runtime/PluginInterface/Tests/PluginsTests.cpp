#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/PluginInterface/Plugins.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
// Everything the plug-ins and the test device report, in order, from any thread.
class EventLog
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.push_back(entry);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> entries;
        entries.swap(m_Entries);
        return entries;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Entries;
};

EventLog s_Log;
int s_NativeDevice;

void ReportFromPlugin(const char* label, const char* event, int a, int b, void* pointer)
{
    std::string entry = std::string(label) + " " + event + " " + std::to_string(a);
    if (std::string(event) == "device")
        entry += " " + std::to_string(b) + (pointer == &s_NativeDevice ? " native" : pointer == nullptr ? " null" : " other");
    s_Log.Add(entry);
}

// Behaves as the OpenGL device does towards plug-ins: tells them when it is
// created and destroyed, and carries render events through custom markers.
class TestDevice : public GfxDeviceNull
{
public:
    TestDevice()
    {
        m_Renderer = kGfxRendererOpenGL;
        SetGfxDevice(this);
        PluginsSetGraphicsDevice(GetNativeGfxDevice(), GetRenderer(), kGfxDeviceEventInitialize);
    }
    ~TestDevice() override
    {
        PluginsSetGraphicsDevice(GetNativeGfxDevice(), GetRenderer(), kGfxDeviceEventShutdown);
        SetGfxDevice(nullptr);
    }
    void* GetNativeGfxDevice() override { return &s_NativeDevice; }
    void BeforePluginRender() override { s_Log.Add("before"); }
    void AfterPluginRender() override { s_Log.Add("after"); }
};

void Shell(const std::string& command)
{
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// A game folder whose "Contents/Plugins" holds copies of the test plug-ins.
class NativePlugins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Game = GetTestHome() + "/plugins-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/Game";
        Shell("rm -rf '" + m_Game + "' && mkdir -p '" + PluginsFolder() + "'");
        SetApplicationPath(m_Game);
        s_Log.Take();
    }
    void TearDown() override
    {
        UnloadAllPlugins();
        for (void* handle : m_OwnHandles)
            dlclose(handle);
        SetApplicationPath("");
    }

    std::string PluginsFolder() const { return m_Game + "/Contents/Plugins"; }
    std::string PluginPath(const std::string& name) const { return PluginsFolder() + "/" + name + ".so"; }

    // Copies a test plug-in in as <name>.so and points its reports at the
    // log, labelled with the name. The test keeps its own reference.
    void Install(const std::string& name, const std::string& built = GetTestPath("ORVIK_TEST_PLUGIN_PATH"))
    {
        Shell("cp '" + built + "' '" + PluginPath(name) + "'");
        void* handle = dlopen(PluginPath(name).c_str(), RTLD_NOW);
        ASSERT_NE(nullptr, handle) << dlerror();
        m_OwnHandles.push_back(handle);
        typedef void (*SetReport)(decltype(&ReportFromPlugin), const char*);
        SetReport setReport = reinterpret_cast<SetReport>(dlsym(handle, "TestPluginSetReport"));
        ASSERT_NE(nullptr, setReport);
        m_Labels.push_back(name);
        setReport(&ReportFromPlugin, m_Labels.back().c_str());
    }

    void CloseOwnHandles()
    {
        for (void* handle : m_OwnHandles)
            dlclose(handle);
        m_OwnHandles.clear();
    }

    std::string m_Game;
    std::vector<void*> m_OwnHandles;
    // Stable storage for the labels the plug-ins keep pointers to.
    std::list<std::string> m_Labels;
};

TEST_F(NativePlugins, NameWithoutLibraryIsReturnedAndNothingIsLoaded)
{
    const char* path = FindAndLoadOrvikPlugin("libc.so.6");
    EXPECT_STREQ("libc.so.6", path);
    EXPECT_EQ(0u, PluginsGetCount());
    // The answer is cached: the same text comes back.
    EXPECT_EQ(path, FindAndLoadOrvikPlugin("libc.so.6"));
    EXPECT_EQ(nullptr, FindAndLoadOrvikPlugin(nullptr));
}

TEST_F(NativePlugins, DeviceAndRenderEventsReachThePlugins)
{
    Install("Native");
    Install("Quiet", GetTestPath("ORVIK_TEST_PLUGIN_EMPTY_PATH"));
    {
        TestDevice device;
        EXPECT_TRUE(s_Log.Take().empty()); // nothing registered yet

        // Registered while the device exists: the device event comes at once.
        const char* path = FindAndLoadOrvikPlugin("Native");
        EXPECT_EQ(PluginPath("Native"), path);
        EXPECT_EQ(std::vector<std::string>({"Native device 0 0 native"}), s_Log.Take());
        // No entry points: registered, told nothing.
        EXPECT_EQ(PluginPath("Quiet"), std::string(FindAndLoadOrvikPlugin("Quiet")));
        EXPECT_EQ(2u, PluginsGetCount());
        EXPECT_TRUE(s_Log.Take().empty());

        // Asking again opens nothing new and registers nothing twice.
        EXPECT_EQ(path, FindAndLoadOrvikPlugin("Native"));
        EXPECT_EQ(2u, PluginsGetCount());
        EXPECT_TRUE(s_Log.Take().empty());

        // Render events run where the device executes commands, bracketed.
        std::thread renderThread([] { GetRealGfxDevice().InsertCustomMarker(7); });
        renderThread.join();
        EXPECT_EQ(std::vector<std::string>({"before", "Native render 7", "after"}), s_Log.Take());

        OrvikAudioEffectDefinition** definitions = nullptr;
        EXPECT_EQ(2, GetAudioEffectDefinitions(0, &definitions));
        EXPECT_NE(nullptr, definitions);
        EXPECT_EQ(0, GetAudioEffectDefinitions(1, &definitions));
        EXPECT_EQ(0, GetAudioEffectDefinitions(2, &definitions));
        EXPECT_EQ(0, GetAudioEffectDefinitions(size_t(-1), &definitions));
    }
    EXPECT_EQ(std::vector<std::string>({"Native device 0 1 native"}), s_Log.Take());

    // Without a device render events go nowhere.
    PluginsRenderMarker(8);
    EXPECT_TRUE(s_Log.Take().empty());

    // A device created after registration is announced to the plug-in.
    {
        TestDevice device;
        EXPECT_EQ(std::vector<std::string>({"Native device 0 0 native"}), s_Log.Take());
    }
    s_Log.Take();
}

TEST_F(NativePlugins, UnloadClosesEveryLibraryAndForgetsNames)
{
    Install("Native");
    const char* first = FindAndLoadOrvikPlugin("Native");
    FindAndLoadOrvikPlugin("Native");
    ASSERT_EQ(1u, PluginsGetCount());

    // The resolved path stays cached while the library file goes away.
    Shell("mv '" + PluginPath("Native") + "' '" + PluginsFolder() + "/Moved.so'");
    EXPECT_EQ(first, FindAndLoadOrvikPlugin("Native"));
    EXPECT_STREQ(PluginPath("Native").c_str(), first);

    UnloadAllPlugins();
    EXPECT_EQ(0u, PluginsGetCount());
    // Every open made by the loader was balanced: with the test's own
    // reference gone, the library is no longer loaded.
    CloseOwnHandles();
    EXPECT_EQ(nullptr, dlopen(PluginPath("Native").c_str(), RTLD_NOW | RTLD_NOLOAD));
    // The name resolves afresh, now to itself.
    EXPECT_STREQ("Native", FindAndLoadOrvikPlugin("Native"));
}

TEST_F(NativePlugins, FileThatIsNoLibraryLogsAndIsNotRegistered)
{
    std::ofstream(PluginPath("Broken")) << "not a shared library\n";
    LogCapture capture;
    const char* path = FindAndLoadOrvikPlugin("Broken");
    EXPECT_EQ(PluginPath("Broken"), path);
    EXPECT_EQ(0u, PluginsGetCount());
    std::vector<std::string> errors = capture.Errors();
    ASSERT_EQ(1u, errors.size());
    const std::string prefix = "Couldn't open " + PluginPath("Broken") + ", error: ";
    EXPECT_EQ(prefix, errors[0].substr(0, prefix.size())) << errors[0];
    EXPECT_GT(errors[0].size(), prefix.size()) << "the loader's reason is missing";
    // The path is still cached.
    EXPECT_EQ(path, FindAndLoadOrvikPlugin("Broken"));
}

TEST_F(NativePlugins, PreloadedPluginsAreLoadedByName)
{
    Install("Native");
    PluginsInitializePreloadedPlugins({});
    EXPECT_EQ(0u, PluginsGetCount());

    PluginsInitializePreloadedPlugins({"Missing", "Native"});
    EXPECT_EQ(1u, PluginsGetCount());
}

TEST_F(NativePlugins, RegistrationAndRenderEventsOnSeveralThreads)
{
    const int kPlugins = 4;
    std::vector<std::string> names;
    for (int i = 0; i < kPlugins; ++i)
    {
        names.push_back("Native" + std::to_string(i));
        Install(names.back());
    }
    TestDevice device;

    std::atomic<bool> loading{true};
    std::thread renderThread(
        [&loading]
        {
            for (int event = 0; loading.load() || event < 50; ++event)
            {
                GetRealGfxDevice().InsertCustomMarker(event);
                OrvikAudioEffectDefinition** definitions = nullptr;
                GetAudioEffectDefinitions(PluginsGetCount() - 1, &definitions);
            }
        });
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t)
    {
        loaders.emplace_back(
            [t, &names]
            {
                for (int round = 0; round < 20; ++round)
                {
                    for (size_t i = 0; i < names.size(); ++i)
                        FindAndLoadOrvikPlugin(names[(i + t) % names.size()].c_str());
                    FindAndLoadOrvikPlugin(("Missing" + std::to_string(t)).c_str());
                }
            });
    }
    for (std::thread& loader : loaders)
        loader.join();
    loading = false;
    renderThread.join();

    EXPECT_EQ(size_t(kPlugins), PluginsGetCount());
    // Each plug-in heard of the device once, before its first render event,
    // and every render event sat between its device's brackets.
    std::vector<std::string> log = s_Log.Take();
    std::map<std::string, int> deviceEvents;
    for (size_t i = 0; i < log.size(); ++i)
    {
        const std::string& entry = log[i];
        const std::string label = entry.substr(0, entry.find(' '));
        if (entry.find(" device ") != std::string::npos)
        {
            EXPECT_EQ(label + " device 0 0 native", entry);
            ++deviceEvents[label];
        }
        else if (entry.find(" render ") != std::string::npos)
        {
            EXPECT_EQ(1, deviceEvents[label]) << entry;
            ASSERT_TRUE(i > 0 && i + 1 < log.size());
            EXPECT_EQ("before", log[i - 1]);
            EXPECT_EQ("after", log[i + 1]);
        }
    }
    for (const std::string& name : names)
        EXPECT_EQ(1, deviceEvents[name]) << name;
}

TEST(PluginPaths, NativeLibsFolderOfTheScriptingRuntime)
{
    SetApplicationPath("/games/Game");
    EXPECT_EQ("/games/Game/Contents/Frameworks/MonoEmbedRuntime/osx", GetApplicationNativeLibsPath());
    SetApplicationPath("");
}
} // namespace
