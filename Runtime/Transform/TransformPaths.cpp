// Lookup of transforms by name and by "/" separated path.
#include <cstring>

#include "Runtime/Transform/Transform.h"

namespace
{
// Shared by every call, so that a path that leads back on itself ("../x/../x/...")
// cannot recurse without end.
int s_PathRecursionDepth = 0;
const int kMaxPathRecursionDepth = 2000;

struct RecursionGuard
{
    // Counting in constructor and destructor lowers the depth again on each return of the lookup,
    // early ones included.
    RecursionGuard() { ++s_PathRecursionDepth; }
    ~RecursionGuard() { --s_PathRecursionDepth; }
};

// Length of the first segment of `path` (up to "/" or the end).
size_t SegmentLength(const char* path)
{
    const char* slash = std::strchr(path, '/');
    return slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
}

// The segment has no terminator of its own, so the lengths are compared before the bytes: "Arm"
// against "Arm2/Hand" fails on 3 versus 4.
bool NameEqualsSegment(const char* name, const char* segment, size_t length)
{
    return std::strlen(name) == length && std::memcmp(name, segment, length) == 0;
}

template <class String> void AppendPath(String& path, const char* name)
{
    if (path.empty())
        path = name;
    else
    {
        path += "/";
        path += name;
    }
}

// Recurses upwards before appending, so the names run from ancestor to descendant, and `root`
// itself is left out. For Body/Arm/Hand, root Body gives "Arm/Hand" and a null root gives
// "Body/Arm/Hand". A root that is no ancestor acts like null.
void CollectPath(const Transform& transform, const Transform* root, std::string& out)
{
    const Transform* parent = transform.GetParent();
    if (parent != nullptr && parent != root)
        CollectPath(*parent, root, out);
    AppendPath(out, transform.GetName());
}
} // namespace

Transform* FindRelativeTransformWithPath(Transform& start, const char* path, bool onlyActive)
{
    RecursionGuard guard;
    if (s_PathRecursionDepth > kMaxPathRecursionDepth)
        return nullptr;

    // A trailing slash ends here too: "Arm/" leaves an empty rest and resolves to Arm.
    if (path[0] == '\0')
        return &start;
    // Two dots mean the parent only before "/" or the end; a name such as "..x" falls through to
    // the child search.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return start.GetParent();
        if (path[2] == '/')
        {
            Transform* father = start.GetParent();
            if (father == nullptr)
                return nullptr;
            return FindRelativeTransformWithPath(*father, path + 3, false);
        }
    }
    // An absolute path drops `start` and begins again at the scene's roots.
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const size_t length = SegmentLength(path);
    const char* rest = path[length] == '/' ? path + length + 1 : nullptr;
    for (int i = 0; i < start.GetChildrenCount(); ++i)
    {
        Transform& child = start.GetChild(i);
        if (!NameEqualsSegment(child.GetName(), path, length))
            continue;
        // Only the first level below `start` is tested, since the recursive calls pass false.
        if (onlyActive)
        {
            GameObject* go = child.GetGameObjectPtr();
            if (go == nullptr || !go->IsActive())
                continue;
        }
        if (rest == nullptr)
            return &child;
        // A miss below one child is not final: the loop goes on to later siblings of the same
        // name.
        if (Transform* found = FindRelativeTransformWithPath(child, rest, false))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPathImpl(const char* path, GameObject& go, bool rootOnly)
{
    const size_t length = SegmentLength(path);
    if (!NameEqualsSegment(go.GetName(), path, length))
        return nullptr;
    Transform* transform = go.QueryComponentTransform();
    if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
        return nullptr;
    if (path[length] == '\0')
        return transform;
    return FindRelativeTransformWithPath(*transform, path + length + 1, true);
}

// Without a leading "/" the first segment may match an active object at any depth, with it only a
// root. "/" alone finds nothing. Tagged objects are searched before untagged ones, and the first
// match wins.
Transform* FindActiveTransformWithPath(const char* path)
{
    bool rootOnly = false;
    if (path[0] == '/')
    {
        rootOnly = true;
        ++path;
    }
    if (path[0] == '\0')
        return nullptr;
    Orvik::GameObjectManager* manager = Orvik::GetGameObjectManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (Orvik::GameObjectManager::GameObjectList* list : {&manager->m_TaggedActiveNodes, &manager->m_UntaggedActiveNodes})
    {
        for (ListNode<GameObject>& node : *list)
        {
            if (Transform* found = FindActiveTransformWithPathImpl(path, *node.GetData(), rootOnly))
                return found;
        }
    }
    return nullptr;
}

std::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    std::string path;
    // CollectPath appends the name of its transform even when that is `root`, so the empty path is
    // settled here.
    if (&transform == root)
        return path;
    CollectPath(transform, root, path);
    return path;
}

void AppendTransformPath(std::string& path, const char* name)
{
    AppendPath(path, name);
}

void AppendTransformPath(OrvikStr& path, const char* name)
{
    AppendPath(path, name);
}

// Depth first in sibling order, `start` included; whether an object is active plays no part.
Transform* FindTransformWithName(Transform* start, const char* name)
{
    if (start == nullptr)
        return nullptr;
    if (std::strcmp(start->GetName(), name) == 0)
        return start;
    for (int i = 0; i < start->GetChildrenCount(); ++i)
    {
        if (Transform* found = FindTransformWithName(&start->GetChild(i), name))
            return found;
    }
    return nullptr;
}
