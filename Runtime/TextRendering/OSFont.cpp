// The system font index: (family, style) -> (file, face index) over the font
// files of the folders fontconfig is configured with (their subfolders
// included, as fontconfig lists them), then "$HOME/Library/Fonts". Only
// regular files are indexed, and every face of every file is opened once, on
// first need.
#include <pthread.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <set>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFreeType.h"
#include "Runtime/Threads/BlockingWait.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace TextRenderingPrivate
{
// Null means the index has not been read yet, which GetOSFontNames uses to decide whether to call
// ReadFontFiles.
OSFontMap* gOSFontMap = nullptr;

namespace
{
struct OrvikFontInfo
{
    std::string family;
    std::string styleName;
    unsigned styleFlags = 0;
    unsigned faceFlags = 0;
};

std::vector<std::string>* gFontDirs = nullptr;
// Preset face descriptions by file name; nothing fills it, so every file is opened.
typedef std::map<std::string, std::map<int, OrvikFontInfo>> FontMetadataPresets;
FontMetadataPresets* gFontMetadata = nullptr;
std::vector<std::string>* gFontFallbacks = nullptr;

// The return value says whether the file has presets at all, and found says whether this face is
// among them. A known file without the face thus returns true with found false, and
// GetFontMetadata gives up without opening the file.
bool GetFontMetadataPreset(const std::string& fileName, std::string& family, std::string& styleName, unsigned& styleFlags,
                           unsigned& faceFlags, int faceIndex, int& faceCount, bool& found)
{
    if (gFontMetadata == nullptr)
        return false;
    auto it = gFontMetadata->find(fileName);
    if (it == gFontMetadata->end() || it->second.empty())
        return false;
    faceCount = static_cast<int>(it->second.size());
    auto face = it->second.find(faceIndex);
    found = face != it->second.end();
    if (found)
    {
        family = face->second.family;
        styleName = face->second.styleName;
        styleFlags = face->second.styleFlags;
        faceFlags = face->second.faceFlags;
    }
    return true;
}

// The longest wait for the process's fontconfig load, on its first use; the
// wait is looked at again this often.
const double kFontConfigWaitSeconds = 1.0;
const std::chrono::milliseconds kFontConfigWaitSlice(10);

// FcConfigCreate starts from an empty configuration, so parsing the file and scanning its fonts
// are both needed. If either fails, the half-built configuration is destroyed and null is
// returned.
FcConfig* LoadFontConfigFile(const std::string& file)
{
    FcConfig* config = FcConfigCreate();
    if (config != nullptr &&
        (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) || !FcConfigBuildFonts(config)))
    {
        FcConfigDestroy(config);
        config = nullptr;
    }
    return config;
}

// Bit 0 of the style is bold and bit 1 italic, the same coding as the keys made in ReadFontFiles,
// so style 3 is "Bold Italic".
const char* UsualStyleName(unsigned style)
{
    static const char* const kNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[style & 3];
}
} // namespace

// Shared by the loading thread and the FontConfigLoad that started it; whichever lets go last
// frees it. The fields are read and written under the mutex.
struct FontConfigLoad::State
{
    std::mutex mutex;
    std::condition_variable loaded;
    bool done = false;
    // The load's owner is gone: the thread destroys what it loaded.
    bool orphaned = false;
    // Stays null after a failed load, so done has to be read as "ended", not as "succeeded".
    FcConfig* config = nullptr;
};

FontConfigLoad::FontConfigLoad(const std::string& file) : m_State(std::make_shared<State>())
{
    // The thread holds its own reference to the state, so it can finish after the FontConfigLoad
    // is gone. It is detached because joining a stalled load would block the owner.
    std::thread(
        [state = m_State, file]
        {
            pthread_setname_np(pthread_self(), "OrvikFontConfig");
            // Runs before the mutex is taken; otherwise Wait and the destructor would block for as
            // long as the load does.
            FcConfig* config = file.empty() ? FcInitLoadConfigAndFonts() : LoadFontConfigFile(file);
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->orphaned && config != nullptr)
                FcConfigDestroy(config);
            else
                state->config = config;
            state->done = true;
            state->loaded.notify_all();
        })
        .detach();
}

// Exactly one side destroys the configuration. If the load has ended, it happens here; if not,
// orphaned tells the thread to do it. The mutex keeps the two from deciding at the same moment.
FontConfigLoad::~FontConfigLoad()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->done && m_State->config != nullptr)
        FcConfigDestroy(m_State->config);
    m_State->config = nullptr;
    m_State->orphaned = true;
}

FcConfig* FontConfigLoad::Wait(double seconds)
{
    // The callback is a plain function pointer with a data argument, so the lambda cannot capture
    // and its inputs travel in this struct.
    struct Waiting
    {
        State* state;
        std::chrono::steady_clock::time_point deadline;
    } waiting = {m_State.get(), std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                       std::chrono::duration<double>(seconds))};
    RunBlockingWait(
        [](void* data)
        {
            Waiting& w = *static_cast<Waiting*>(data);
            std::unique_lock<std::mutex> lock(w.state->mutex);
            // A quit request does not signal this condition variable, so the wait is cut into
            // short slices and the request is checked between them. With 0 seconds the deadline
            // has already passed and the loop body does not run, which makes the call a simple
            // poll.
            while (!w.state->done && !TimeManager::IsFrameWaitWakeUpPending() && std::chrono::steady_clock::now() < w.deadline)
                w.state->loaded.wait_for(lock, kFontConfigWaitSlice);
        },
        &waiting);
    // The result is read afresh under the lock, so a load that ended just after the deadline is
    // still picked up.
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->done ? m_State->config : nullptr;
}

FcConfig* GetFontConfig()
{
    // One load for the process, its configuration kept to the end; only the
    // first use waits for it.
    static std::mutex s_Mutex;
    static FontConfigLoad* s_Load = nullptr;
    static bool s_Waited = false;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Load == nullptr)
        s_Load = new FontConfigLoad(std::string());
    // The first call may wait up to the full second; later calls pass 0 and just look whether the
    // load has ended in the meantime. The static mutex is held throughout, so a second thread
    // arriving during the first wait blocks until it is over.
    FcConfig* config = s_Load->Wait(s_Waited ? 0.0 : kFontConfigWaitSeconds);
    if (config == nullptr && !s_Waited && !TimeManager::IsFrameWaitWakeUpPending())
        WarningStringMsg("fontconfig has not loaded its configuration and fonts within %.0f s (a file of its font folders that cannot be "
                         "read, such as a FIFO, stalls it): its fonts are left out until it has.",
                         kFontConfigWaitSeconds);
    // Set even when a quit cut the wait short, so neither the wait nor the warning is repeated.
    s_Waited = true;
    return config;
}

namespace GetFontsManager
{
// Creates just the containers that are missing, so GetFontPaths and GetFallbacks can call it on
// every use.
void StaticInitialize()
{
    if (gFontDirs == nullptr)
        gFontDirs = ORVIK_NEW(std::vector<std::string>, kMemFont)();
    if (gFontMetadata == nullptr)
        gFontMetadata = ORVIK_NEW(FontMetadataPresets, kMemFont)();
    if (gFontFallbacks == nullptr)
        gFontFallbacks = ORVIK_NEW(std::vector<std::string>, kMemFont)();
}

void StaticDestroy()
{
    ORVIK_DELETE(gFontDirs, kMemFont);
    ORVIK_DELETE(gFontMetadata, kMemFont);
    ORVIK_DELETE(gFontFallbacks, kMemFont);
    // The pointers are cleared so that a later StaticInitialize creates the containers anew.
    gFontDirs = nullptr;
    gFontMetadata = nullptr;
    gFontFallbacks = nullptr;
}
} // namespace GetFontsManager

namespace DynamicFontMap
{
void StaticInitialize()
{
    // Dropping the old map first means ReadFontFiles starts from an empty index even when it is
    // called again.
    StaticDestroy();
    gOSFontMap = ORVIK_NEW(OSFontMap, kMemFont)();
}

void StaticDestroy()
{
    ORVIK_DELETE(gOSFontMap, kMemFont);
    gOSFontMap = nullptr;
}
} // namespace DynamicFontMap

// The order of the paths matters: ReadFontFiles resolves clashes between fonts by which file comes
// first or last.
void GetFontPaths(std::vector<std::string>& paths)
{
    paths.clear();
    GetFontsManager::StaticInitialize();
    gFontDirs->clear();
    // Without a configuration the list still goes on to the folder under HOME, so fonts there are
    // found while fontconfig is loading.
    if (FcConfig* config = GetFontConfig())
    {
        if (FcStrList* dirs = FcConfigGetFontDirs(config))
        {
            while (FcChar8* dir = FcStrListNext(dirs))
                gFontDirs->push_back(reinterpret_cast<const char*>(dir));
            FcStrListDone(dirs);
        }
    }
    if (const char* home = std::getenv("HOME"))
        gFontDirs->push_back(std::string(home) + "/Library/Fonts");

    for (const std::string& dir : *gFontDirs)
    {
        // The set hands the entries out sorted, so the order of the paths does not depend on how
        // the file system lists a folder.
        std::set<std::string> entries;
        GetFolderContentsAtPath(dir, entries);
        for (const std::string& entry : entries)
        {
            std::string extension = GetPathNameExtension(entry);
            for (char& c : extension)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            if (extension != "ttf" && extension != "ttc" && extension != "otf" && extension != "dfont")
                continue;
            // A FIFO, device or folder of a font's name is no font (the face
            // loading refuses one again, as it opens it).
            struct stat info;
            // stat follows symbolic links, so a link to a regular file is accepted and a broken
            // link is skipped.
            if (stat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                paths.push_back(entry);
        }
    }
}

// The list is filled on first use and keeps the order given here. The reference is valid until
// GetFontsManager::StaticDestroy deletes the vector.
const std::vector<std::string>& GetFallbacks()
{
    GetFontsManager::StaticInitialize();
    if (gFontFallbacks->empty())
    {
        for (const char* name :
             {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic", "LastResort"})
            gFontFallbacks->push_back(name);
    }
    return *gFontFallbacks;
}

// faceCount is written as soon as the face opens, even if the face has no family name and the
// result is false. When the file cannot be opened it keeps the caller's value.
bool GetFontMetadata(const std::string& path, std::string& family, std::string& styleName, unsigned& styleFlags, unsigned& faceFlags,
                     int faceIndex, int& faceCount)
{
    bool found = false;
    const std::string fileName = DeletePathNameExtension(GetLastPathNameComponent(path));
    if (GetFontMetadataPreset(fileName, family, styleName, styleFlags, faceFlags, faceIndex, faceCount, found))
        return found;

    // Held until the face is closed, so the opening, the reading of its fields and FT_Done_Face
    // form one step for other threads.
    std::lock_guard<std::recursive_mutex> lock(GetFreeTypeLock());
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || OpenFontFileFace(library, path, faceIndex, &face) != 0 || face == nullptr)
        return false;
    faceCount = static_cast<int>(face->num_faces);
    bool result = false;
    if (face->family_name != nullptr)
    {
        // The names belong to the face, so they are copied into strings before FT_Done_Face frees
        // them.
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = static_cast<unsigned>(face->style_flags);
        faceFlags = static_cast<unsigned>(face->face_flags);
        result = true;
    }
    FT_Done_Face(face);
    return result;
}

void ReadFontFiles()
{
    DynamicFontMap::StaticInitialize();
    std::vector<std::string> paths;
    GetFontPaths(paths);
    for (const std::string& path : paths)
    {
        // The real count is unknown until a face has been opened, so the walk starts at 1 and
        // GetFontMetadata raises the bound: a collection of three faces sets it to 3 at j = 0. A
        // file whose first face does not open ends after one try.
        int faceCount = 1;
        std::string family, styleName;
        for (int j = 0; j < faceCount; ++j)
        {
            unsigned styleFlags = 0, faceFlags = 0;
            if (!GetFontMetadata(path, family, styleName, styleFlags, faceFlags, j, faceCount) || (faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            // A hostile collection cannot make the walk run away.
            if (faceCount > 4096)
                faceCount = 4096;
            FontRef key(family, ((styleFlags & FT_STYLE_FLAG_BOLD) ? 1u : 0u) + ((styleFlags & FT_STYLE_FLAG_ITALIC) ? 2u : 0u));
            OSFont value;
            value.path = path;
            value.index = j;
            // Several faces can share a key, since the style holds just bold and italic: "Light"
            // and "Regular" of one family both get style 0. The first face found is kept until one
            // with the usual style name comes along, so "Regular" replaces "Light" but not the
            // other way round. Among several with the usual name the last one wins.
            auto it = gOSFontMap->find(key);
            if (it == gOSFontMap->end())
                gOSFontMap->insert(std::make_pair(key, value));
            else if (!(it->second == value) && styleName == UsualStyleName(key.style))
                it->second = value;
        }
    }
}

// Gives fontconfig's nearest match, so the file found may belong to another family than the one
// asked for. found is left untouched when the result is false.
bool MatchSystemFont(const FontRef& key, OSFont& found)
{
    FcConfig* config = GetFontConfig();
    if (config == nullptr)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (key.style & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (key.style & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions before a match: the first applies the configuration's
    // rules, such as family aliases, and the second fills in the properties still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    bool ok = false;
    if (match != nullptr)
    {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The file name is owned by the match pattern, so it is copied before the pattern is
            // destroyed below. An absent index leaves the face at 0.
            found.path = reinterpret_cast<const char*>(file);
            found.index = index;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    return ok;
}
} // namespace TextRenderingPrivate

void TextRenderingPrivate::Font::GetOSFontNames(std::vector<std::string>& names)
{
    // The first call reads every font file, which can take a while; later calls use the finished
    // index.
    if (gOSFontMap == nullptr)
        ReadFontFiles();
    static const char* const kSuffix[4] = {"", " Bold", " Italic", " Bold Italic"};
    // Names are appended to what the caller already holds. They follow the map's order, by family
    // and then style, so "Arial" comes before "Arial Bold".
    for (const auto& entry : *gOSFontMap)
        names.push_back(entry.first.family + kSuffix[entry.first.style & 3]);
}
