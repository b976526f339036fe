#include "Runtime/BaseClasses/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

const char* const kResourcePath = "Library/orvik default resources";

BuiltinResourceManager* gBuiltinResourceManager = nullptr;

namespace
{
bool s_AreResourcesInitialized = false;

RegisterRuntimeInitializeAndCleanup s_BuiltinResourceManagerCallbacks(BuiltinResourceManager::StaticInitialize,
                                                                      BuiltinResourceManager::StaticDestroy, 0);

struct BuiltinRow
{
    const char* name;
    const char* className;
    SInt64 fileID;
};

// The rows in registration order.
const BuiltinRow kBuiltinRows[] = {
    {"Internal-ErrorShader.shader", "Shader", 17},
    {"Camera-DepthNormalTexture.shader", "Shader", 62},
    {"Internal-PrePassCollectShadows.shader", "Shader", 64},
    {"Internal-CombineDepthNormals.shader", "Shader", 65},
    {"Internal-BlitCopy.shader", "Shader", 66},
    {"Internal-Clear.shader", "Shader", 68},
    {"Internal-Flare.shader", "Shader", 102},
    {"Internal-Halo.shader", "Shader", 105},
    {"Soft.psd", "Texture2D", 10001},
    {"Internal-GUITextureClip.shader", "Shader", 9000},
    {"Internal-GUITextureClipText.shader", "Shader", 9001},
    {"Internal-GUITexture.shader", "Shader", 9002},
    {"Internal-GUITextureBlit.shader", "Shader", 9003},
    {"Arial.ttf", "Material", 10100},
    {"Font.shader", "Shader", 10101},
    {"Arial.ttf", "Font", 10102},
    {"Arial.ttf", "Texture2D", 10103},
    {"Cube.fbx", "Mesh", 10202},
    {"New-Cylinder.fbx", "Mesh", 10206},
    {"New-Sphere.fbx", "Mesh", 10207},
    {"New-Capsule.fbx", "Mesh", 10208},
    {"New-Plane.fbx", "Mesh", 10209},
    {"Quad.fbx", "Mesh", 10210},
    {"icosphere.fbx", "Mesh", 10211},
    {"icosahedron.fbx", "Mesh", 10212},
    {"pyramid.fbx", "Mesh", 10213},
    {"Sphere.fbx", "Mesh", 10200},
    {"Cylinder.fbx", "Mesh", 10203},
    {"Plane.fbx", "Mesh", 10204},
    {"Capsule.fbx", "Mesh", 10205},
    {"EscToExit_back.png", "Texture2D", 10401},
    {"EscToExit_text.png", "Texture2D", 10402},
    {"WarningSign.psd", "Texture2D", 10411},
    {"Sprites-Default.shader", "Shader", 10753},
    {"Sprites-Default.mat", "Material", 10754},
    {"GameSkin/GameSkin.guiskin", "ZeruVizorozud", 11000},
    {"GameSkin/box.png", "Texture2D", 11001},
    {"GameSkin/button active.png", "Texture2D", 11002},
    {"GameSkin/button hover.png", "Texture2D", 11003},
    {"GameSkin/button on hover.png", "Texture2D", 11004},
    {"GameSkin/button on.png", "Texture2D", 11005},
    {"GameSkin/button.png", "Texture2D", 11006},
    {"GameSkin/horizontal scrollbar thumb.png", "Texture2D", 11007},
    {"GameSkin/horizontal scrollbar.png", "Texture2D", 11008},
    {"GameSkin/horizontalslider.png", "Texture2D", 11009},
    {"GameSkin/slider thumb active.png", "Texture2D", 11010},
    {"GameSkin/slider thumb.png", "Texture2D", 11011},
    {"GameSkin/slidert humb hover.png", "Texture2D", 11012},
    {"GameSkin/toggle active.png", "Texture2D", 11013},
    {"GameSkin/toggle hover.png", "Texture2D", 11014},
    {"GameSkin/toggle on hover.png", "Texture2D", 11015},
    {"GameSkin/toggle on.png", "Texture2D", 11016},
    {"GameSkin/toggle on active.png", "Texture2D", 11017},
    {"GameSkin/toggle.png", "Texture2D", 11018},
    {"GameSkin/vertical scrollbar thumb.png", "Texture2D", 11019},
    {"GameSkin/vertical scrollbar.png", "Texture2D", 11020},
    {"GameSkin/verticalslider.png", "Texture2D", 11021},
    {"GameSkin/window on.png", "Texture2D", 11022},
    {"GameSkin/window.png", "Texture2D", 11023},
    {"GameSkin/textfield.png", "Texture2D", 11024},
    {"GameSkin/textfield on.png", "Texture2D", 11025},
    {"GameSkin/textfield hover.png", "Texture2D", 11026},
    {"DeveloperConsole", "MonoScript", 11998},
    {"UserAuthorizationDialog", "MonoScript", 11999},
    {"GUISkin", "MonoScript", 12001},
};

// Byte-wise by name, then by class ID.
int CompareRow(const char* name, int classID, const char* otherName, int otherClassID)
{
    const int byName = std::strcmp(name, otherName);
    if (byName != 0)
        return byName;
    return classID < otherClassID ? -1 : (classID > otherClassID ? 1 : 0);
}
} // namespace

BuiltinResourceManager::BuiltinResourceManager() : m_Resources(kMemResource) {}

void BuiltinResourceManager::StaticInitialize()
{
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = ORVIK_NEW(BuiltinResourceManager, kMemResource)();
}

void BuiltinResourceManager::StaticDestroy()
{
    ORVIK_DELETE(gBuiltinResourceManager, kMemResource);
    gBuiltinResourceManager = nullptr;
    s_AreResourcesInitialized = false;
}

void BuiltinResourceManager::InitializeAllResources()
{
    GetBuiltinResourceManager().InitializeResources();
    s_AreResourcesInitialized = true;
}

bool BuiltinResourceManager::AreResourcesInitialized()
{
    return s_AreResourcesInitialized;
}

void BuiltinResourceManager::InitializeResources()
{
    // A second call rebuilds the table instead of listing every row twice.
    m_Resources.clear();
    m_ResourcePath = kResourcePath;
    m_Resources.reserve(sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]));
    for (const BuiltinRow& row : kBuiltinRows)
    {
        if (std::strcmp(row.className, "Shader") == 0)
            RegisterShader(row.fileID, row.name);
        else
            RegisterResource(row.fileID, row.name, row.className);
    }
    std::sort(m_Resources.begin(), m_Resources.end(),
              [](const Resource& a, const Resource& b) { return CompareRow(a.name, a.classID, b.name, b.classID) < 0; });
}

void BuiltinResourceManager::RegisterResource(SInt64 fileID, const char* name, const char* className)
{
    RegisterResourceInternal(fileID, name, className);
}

void BuiltinResourceManager::RegisterShader(SInt64 fileID, const char* name)
{
    RegisterResourceInternal(fileID, name, "Shader");
}

int BuiltinResourceManager::RegisterResourceInternal(SInt64 fileID, const char* name, const char* className)
{
    Resource resource;
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.fileID = fileID;
    // Without a persistent manager the row can never be read.
    PersistentManager* manager = GetPersistentManagerPtr();
    resource.cachedInstanceID = manager != nullptr ? manager->GetInstanceIDFromPathAndFileID(m_ResourcePath, fileID) : 0;
    m_Resources.push_back(resource);
    return resource.cachedInstanceID;
}

int BuiltinResourceManager::GetResourceInstanceID(int classID, const std::string& name) const
{
    const Resource* found = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                                             [classID](const Resource& row, const std::string& key)
                                             { return CompareRow(row.name, row.classID, key.c_str(), classID) < 0; });
    if (found == m_Resources.end() || CompareRow(found->name, found->classID, name.c_str(), classID) != 0)
        return 0;
    return found->cachedInstanceID;
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    const int instanceID = GetResourceInstanceID(classID, name);
    Object* object = nullptr;
    if (instanceID != 0)
    {
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
    }
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}

std::vector<Object*> BuiltinResourceManager::GetAllResources()
{
    std::vector<Object*> objects;
    objects.reserve(m_Resources.size());
    for (size_t i = 0; i < m_Resources.size(); ++i)
        objects.push_back(GetResource(m_Resources[i].classID, m_Resources[i].name));
    return objects;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (size_t i = 0; i < m_Resources.size(); ++i)
    {
        if (Object* object = Object::IDToPointer(m_Resources[i].cachedInstanceID))
            DestroySingleObject(object);
    }
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Made on first use where the start-up registry has not run (tools, tests).
    if (gBuiltinResourceManager == nullptr)
        BuiltinResourceManager::StaticInitialize();
    return *gBuiltinResourceManager;
}

Object* GetScriptingBuiltinResource(int classID, const std::string& path)
{
    if (path.empty())
    {
        Scripting::RaiseArgumentException("Invalid path");
        return nullptr;
    }
    return GetBuiltinResourceManager().GetResource(classID, path);
}
