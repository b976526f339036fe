// Writes the seed corpus of fuzz_serializedfile: small valid files of several
// versions, byte orders and options.   make_seeds_serializedfile <output folder>
#include <cstdio>
#include <string>

#include "Fuzz/FuzzSerializedFileClass.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// Builds a few objects in memory and serialises them once per row of a version table, then writes
// an audio manager in both byte orders. The engine's initialisers and class registration run
// first, because the objects come from the engine's allocator and need instance IDs. The two
// assets are shared by all rows, while each row has its own writer, so types and externals don't
// carry over to the next file. A failed write is printed and sets the exit code to 1, but the
// remaining files are still tried.
IMPLEMENT_OBJECT_SERIALIZE(FuzzSerializedAsset)

namespace
{
// Seed 1 gives 17, 0.5 and enabled; seed 2 gives 34, 1.0 and disabled. The instance ID is assigned
// here because main builds PPtr references from it. The caller owns the result and ends it with
// DestroySingleObject.
FuzzSerializedAsset* MakeAsset(int seed)
{
    FuzzSerializedAsset* asset = ORVIK_NEW(FuzzSerializedAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(asset);
    asset->SetName(seed == 1 ? "First" : "Second asset");
    asset->m_Int = 17 * seed;
    asset->m_Float = 0.5f * static_cast<float>(seed);
    asset->m_Enabled = seed == 1;
    asset->m_Values = {seed, 2, 3};
    asset->m_Tags = {"a", "bc"};
    asset->m_Blob.push_back(static_cast<UInt8>(seed));
    asset->m_Guid = OrvikGUID(1, 2, 3, static_cast<uint32_t>(seed));
    return asset;
}

// The stored layout of a script behaviour in old files: the reference to its
// script after a fixed field.
TypeTree ScriptTree()
{
    TypeTree tree;
    tree.AssignTypeString(tree.Root(), "ZeruVizorozud");
    tree.AssignNameString(tree.Root(), "Base");
    TypeTreeIterator enabled = tree.AddChild(tree.Root());
    tree.AssignTypeString(enabled, "UInt8");
    tree.AssignNameString(enabled, "m_Enabled");
    tree.GetNodeMutable(enabled).m_ByteSize = 1;
    // The flag pads the single byte, so the reference after it starts at offset 4. The raw record
    // in main relies on that offset.
    tree.GetNodeMutable(enabled).m_MetaFlag = kMetaAlignAfter;
    TypeTreeIterator script = tree.AddChild(tree.Root());
    tree.AssignTypeString(script, "PPtr<MonoScript>");
    tree.AssignNameString(script, "m_Script");
    tree.GetNodeMutable(script).m_ByteSize = 12;
    int counter = 0;
    // Runs last, once both children carry their sizes, since the root's own size isn't set by
    // hand.
    RecalculateTypeTreeByteSize(tree, tree.Root(), counter);
    return tree;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_serializedfile <output folder>\n");
        return 2;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    Object::InitializeAllClasses();

    FuzzSerializedAsset* first = MakeAsset(1);
    FuzzSerializedAsset* second = MakeAsset(2);
    // Gives the files a reference from one asset to another and, in the list, one from an asset to
    // itself. Both targets are added to every writer as objects 1 and 2.
    first->m_Ref = PPtr<Object>(second->GetInstanceID());
    first->m_Refs = {PPtr<Object>(first->GetInstanceID())};
    const TypeTree scriptTree = ScriptTree();

    struct Seed
    {
        const char* name;
        int version;
        bool big;
        bool trees;
    };
    const Seed seeds[] = {
        {"v14_le_trees", 14, false, true}, {"v14_be_notrees", 14, true, false}, {"v13_le_trees", 13, false, true},
        {"v11_be_trees", 11, true, true},  {"v10_le_trees", 10, false, true},   {"v9_be_notrees", 9, true, false},
        {"v8_le_trees", 8, false, true},   {"v5_be_trees", 5, true, true},      {"v2_le_trees", 2, false, true},
        {"v0_le_trees", 0, false, true},
    };
    int status = 0;
    for (const Seed& seed : seeds)
    {
        SerializedFileWriter writer(seed.version, seed.big, seed.trees);
        writer.AddObject(1, *first);
        writer.AddObject(2, *second);
        writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(0, 0, 14, 0), 2));
        // The second asset is stored again as object 3, this time with a script type. The pair {1,
        // 12000} is the same reference that the older files below spell out in raw bytes.
        if (seed.version >= 11)
            writer.AddObject(3, *second, static_cast<SInt16>(writer.AddScriptType({1, 12000})), -1);
        // Never true together with the branch above. The version 9 row is left out too, because it
        // has no trees and this object is described by one.
        if (seed.version <= 10 && seed.trees)
        {
            // A script behaviour whose reference names the first external.
            std::vector<UInt8> behaviour(16, 0);
            behaviour[0] = 1;
            // The bytes are laid out by hand, so the byte order must be handled here. The file
            // index 1 fills bytes 4 to 7 and has its low byte at 4 or, big-endian, at 7. The local
            // ID fills bytes 8 to 11: E0 2E at 8 and 9, or 2E E0 at 10 and 11.
            behaviour[seed.big ? 7 : 4] = 1;
            behaviour[seed.big ? 10 : 9] = 0x2E; // local ID 12000 = 0x2EE0
            behaviour[seed.big ? 11 : 8] = 0xE0;
            writer.AddRawObject(4, CLASS_ZeruVizorozud, behaviour);
            writer.SetType(CLASS_ZeruVizorozud, &scriptTree);
        }
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::string error;
        if (!writer.WriteToFile(path, &error))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            status = 1;
        }
    }
    // The demo game's audio manager in both byte orders.
    AudioManager* audio = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(audio);
    audio->m_SampleRate = 48000;
    audio->m_DSPBufferSize = 800;
    for (bool big : {false, true})
    {
        SerializedFileWriter writer(14, big, true);
        writer.AddObject(1, *audio);
        const std::string path = std::string(argv[1]) + (big ? "/demo_audiomanager_be" : "/demo_audiomanager_le");
        std::string error;
        if (!writer.WriteToFile(path, &error))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            status = 1;
        }
    }
    // The objects must outlive both loops, since each pass hands them to a new writer.
    DestroySingleObject(audio);
    DestroySingleObject(first);
    DestroySingleObject(second);
    return status;
}
