// Builds a game folder whose first scene holds a game object with a
// FieldReporter script component and a second game object it references:
//     FieldsGameBuilder <data folder> [--older-layout]
// The component's stored fields are written in the script's layout (files
// without type trees, read as streamed data) or, with --older-layout, in an
// older layout of the class described by a type tree ("count" stored as a
// 16-bit value, the fields in another order, "ratio" missing, a field the
// class no longer has), read by name. The Managed/ folder is copied from
// beside this program.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// A stored reference as a file holds it.
struct FileReference
{
    // Stays 0 in this builder. Only pathID is filled in, with the ID under which the target object
    // is added to the same file.
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    }
};

struct InnerData
{
    std::string label;
    SInt32 level = 0;
    static const char* GetTypeString() { return "FieldInner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(label, "label", static_cast<TransferMetaFlags>(0x800));
        transfer.Transfer(level, "level", static_cast<TransferMetaFlags>(0x800));
    }
};

// The stored fields of the component: the behaviour's, then the script's.
struct ReporterData
{
    // Not a stored field: it only selects the branch in Transfer. It has to be set before the data
    // is streamed or described, and must not change between the two, or the type tree would no
    // longer match the bytes.
    bool olderLayout = false;
    FileReference gameObject;
    UInt8 enabled = 1;
    FileReference script;
    std::string name;
    SInt32 count = 7;
    // Holds the same 7 as count, so a reader that converts the 16-bit form ends up with the value
    // the current layout gives.
    SInt16 oldCount = 7;
    // Logged by the script as a percentage, 150 here. The older layout leaves it out, and there
    // the tests expect the script's own 25.
    float ratio = 1.5f;
    std::string title = "stored title";
    std::vector<SInt32> values = {3, 1, 4};
    FileReference target;
    InnerData inner = {"deep", 2};
    std::vector<std::string> tags = {"a", "b"};
    SInt32 removed = 99;

    static const char* GetTypeString() { return "ZeruVizorozud"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const TransferMetaFlags field = static_cast<TransferMetaFlags>(0x800);
        // The order of these calls is the order of the bytes. Without a type tree nothing in the
        // file names a field, so moving a call in the current branch shifts every value after it
        // for the reader.
        transfer.TransferWithTypeString(gameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.Transfer(enabled, "m_Enabled");
        // enabled takes a single byte, so the stream is padded before the reference that follows.
        transfer.Align();
        transfer.TransferWithTypeString(script, "m_Script", "PPtr<MonoScript>");
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        if (olderLayout)
        {
            transfer.Transfer(title, "title", field);
            // Stored under the name "count" although the member is oldCount: a reader matching by
            // name finds the field there with a 16-bit type and has to convert it.
            transfer.Transfer(oldCount, "count", field);
            transfer.Align();
            transfer.Transfer(removed, "removed", field);
        }
        else
        {
            transfer.Transfer(count, "count", field);
            transfer.Transfer(ratio, "ratio", field);
            transfer.Transfer(title, "title", field);
        }
        // From here on both layouts agree, so only the part above tests reordering, conversion, a
        // missing field and an extra one.
        transfer.Transfer(values, "values", field);
        transfer.TransferWithTypeString(target, "target", "PPtr<$Transform>", field);
        transfer.Transfer(inner, "inner", field);
        transfer.Transfer(tags, "tags", field);
    }
};

// Runs the data through the binary writer into a temporary array and returns a copy, since the
// array ends with this function. The result is the object's body alone, with no header or type
// information.
std::vector<UInt8> StreamReporter(ReporterData& data)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(data, "Base");
    // Has to come before the copy below, because the cached writer may still hold bytes that have
    // not reached the array.
    write.GetCachedWriter().CompleteWriting();
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

// Local IDs are handed out in sequence from 1. With n managers, the script gets n+1, the behaviour
// n+2, the reporter n+3, its transform n+4, the target n+5 and the target's transform n+6. Both
// layouts use the same numbering.
bool WriteMainData(const std::string& path, bool olderLayout, std::string* error)
{
    SetIsWorldPlaying(false);
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, olderLayout);
    std::map<int, SInt64> localIDs;
    // Turns a reference between live objects into a local ID. The map is captured by reference, so
    // a lookup sees the entries made up to that moment; an object that has none is written as path
    // 0.
    writer.SetReferenceResolver(
        [&localIDs](int instanceID)
        {
            const auto found = localIDs.find(instanceID);
            return LocalSerializedObjectIdentifier{0, found != localIDs.end() ? found->second : 0};
        });
    SInt64 nextID = 1;
    // Uses one number for both the map entry and the file's object, which keeps resolved
    // references in step with the file. A script index of -1 stands for an object without a
    // script.
    auto add = [&](Object& object, SInt16 scriptIndex = -1)
    {
        localIDs[object.GetInstanceID()] = nextID;
        writer.AddObject(nextID++, object, scriptIndex);
    };

    const std::vector<Object*> managers = ProduceGameManagers({"Assets/Fields.scene"});
    for (Object* manager : managers)
        add(*manager);

    Orvik::GameObject& reporter = CreateGameObject("Reporter", "Transform", nullptr);
    Orvik::GameObject& target = CreateGameObject("Target", "Transform", nullptr);
    MonoScript* script = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
    script->InitializeAndRegisterScript("", "FieldReporter", "", "Assembly-CSharp.dll", false);
    script->SetName("FieldReporter");
    add(*script);
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
    behaviour->SetScriptInstanceID(script->GetInstanceID());
    reporter.AddComponentInternal(behaviour);
    // The behaviour bypasses add because its body is supplied as raw bytes further down. Its ID is
    // reserved and recorded here so that the reporter's reference to this component can be
    // resolved.
    const SInt64 behaviourID = nextID++;
    localIDs[behaviour->GetInstanceID()] = behaviourID;
    // Has to run before the references are filled in below: looking up an object not yet in
    // localIDs would insert an entry and yield 0.
    for (Orvik::GameObject* go : {&reporter, &target})
    {
        add(*go);
        add(go->GetTransform());
    }

    ReporterData data;
    data.olderLayout = olderLayout;
    data.gameObject.pathID = localIDs[reporter.GetInstanceID()];
    data.script.pathID = localIDs[script->GetInstanceID()];
    data.target.pathID = localIDs[target.GetTransform().GetInstanceID()];
    LocalSerializedObjectIdentifier scriptReference;
    scriptReference.localIdentifierInFile = data.script.pathID;
    const SInt16 scriptIndex = static_cast<SInt16>(writer.AddScriptType(scriptReference));
    // The same value must reach SetType and AddRawObject, since it ties the raw object to the tree
    // that describes it. The current layout sets no tree and uses the class ID itself.
    const SInt32 typeID = olderLayout ? -1 : CLASS_ZeruVizorozud;
    if (olderLayout)
    {
        TypeTree tree;
        // The tree is made by running the same Transfer over the same data as StreamReporter, so
        // names, types and order agree with the bytes without a second description to maintain.
        ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
        proxy.Transfer(data, "Base");
        writer.SetType(typeID, &tree);
    }
    writer.AddRawObject(behaviourID, CLASS_ZeruVizorozud, StreamReporter(data), typeID, scriptIndex);

    const bool written = writer.WriteToFile(path, error);
    // The writer was given references to these objects, so they are kept until WriteToFile has
    // returned. The behaviour has no call of its own because it is attached to the reporter; the
    // script is no component and needs one.
    DestroyObjectHighLevel(&reporter, true);
    DestroyObjectHighLevel(&target, true);
    DestroySingleObject(script);
    DestroyBuilderObjects(managers);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    // The data folder is never an option ("--help" would become a folder).
    if (argc < 2 || argv[1][0] == '-' || (argc == 3 && std::strcmp(argv[2], "--older-layout") != 0) || argc > 3)
    {
        std::fprintf(stderr, "usage: %s <data folder> [--older-layout]\n", argv[0]);
        return 2;
    }
    // Counting is enough here: the check above lets a third argument through only if it is
    // --older-layout.
    const bool olderLayout = argc == 3;
    StartGameBuilderEngine();

    // WriteOneSceneGame passes its callback just a path and an error string, so the lambda carries
    // the layout choice along.
    return WriteOneSceneGame(argv[1], [olderLayout](const std::string& path, std::string* error)
                             { return WriteMainData(path, olderLayout, error); });
}
