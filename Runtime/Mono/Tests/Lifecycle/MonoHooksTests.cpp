// The hooks the runtime calls back into: the native-library fallback and the
// platform-code decision. Neither needs a running runtime.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Runtime/Mono/MonoManager.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

TEST(MonoHooks, TheLibraryFallbackOpensBareNamesInTheNativeLibraryFolder)
{
    const std::string folder = MakeTempFolder(GetTestHome(), "natives");
    // A real library under a new name, so that opening it depends on the folder set next.
    std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", folder + "/libfallback.so");
    SetMonoNativeLibraryFolder(folder);
    char* error = nullptr;

    void* library = mono_fallback_dlopen("libfallback.so", 0, &error, nullptr);
    ASSERT_NE(nullptr, library);
    // zlib exports this function, which shows that the handle belongs to the copied library.
    EXPECT_NE(nullptr, mono_fallback_lookup_symbol(library, "zlibVersion", &error, nullptr));
    {
        LogCapture console(LogCapture::kConsole);
        EXPECT_EQ(nullptr, mono_fallback_lookup_symbol(library, "noSuchSymbol", &error, nullptr));
        EXPECT_EQ(1, console.Count("Fallback handler could not load symbol noSuchSymbol"));
    }
    EXPECT_EQ(nullptr, mono_fallback_close(library, nullptr));

    LogCapture console(LogCapture::kConsole);
    // Absolute paths are the runtime's own business.
    EXPECT_EQ(nullptr, mono_fallback_dlopen((folder + "/libfallback.so").c_str(), 0, &error, nullptr));
    EXPECT_EQ(nullptr, mono_fallback_dlopen("libmissing.so", 0, &error, nullptr));
    // The error pointer may be null.
    EXPECT_EQ(nullptr, mono_fallback_dlopen("libmissing.so", 0, nullptr, nullptr));
    EXPECT_EQ(1, console.Count("Fallback handler could not load library " + folder + "/libmissing.so"));
    // Three opens failed but one line was logged: the absolute path adds none, and the two tries
    // for libmissing.so add one between them.
    EXPECT_EQ(1u, console.Lines().size());
}

// The link and the managed folder differ as text but are the same directory, so comparing path
// strings would fail the B.dll case.
TEST(MonoHooks, PlatformCodeIsDecidedByFileSystemEntry)
{
    const std::string managed = MakeTempFolder(GetTestHome(), "managed");
    const std::string other = MakeTempFolder(GetTestHome(), "other");
    const std::string link = GetTestHome() + "/managed-link";
    ASSERT_EQ(0, symlink(managed.c_str(), link.c_str()));
    MonoPathContainer::SetMonoPaths({managed});

    LogCapture console(LogCapture::kConsole);
    // None of the DLL files exist; the answer comes from the folder part of the path.
    EXPECT_EQ(1, isPlatformCodeCallback((managed + "/A.dll").c_str()));
    EXPECT_EQ(1, isPlatformCodeCallback((link + "/B.dll").c_str()));
    EXPECT_EQ(0, isPlatformCodeCallback((other + "/C.dll").c_str()));
    EXPECT_EQ(0, isPlatformCodeCallback("/no/such/folder/D.dll"));
    const std::vector<std::string> lines = console.Lines();
    // Each call logs one line, the missing folder's included, so lines[1] belongs to the link and
    // lines[2] to the other folder. The paths appear as passed in, with the link not resolved.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("Platform assembly: " + link + "/B.dll (this message is harmless)\n", lines[1]);
    EXPECT_EQ("Non platform assembly: " + other + "/C.dll (this message is harmless)\n", lines[2]);
    EXPECT_TRUE(IsPlatformPath(link));
    EXPECT_FALSE(IsPlatformPath(other));
    // The paths are static state and would otherwise stay set for later tests.
    MonoPathContainer::StaticDestroy();
}
