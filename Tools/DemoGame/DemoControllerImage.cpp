/*
 * Turns a filled image into a controller's own state by a round trip through memory: the image is
 * written in binary form to a temporary byte array, which a binary reader then transfers into the
 * controller.
 */
#include "Tools/DemoGame/DemoControllerImage.h"

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

void ReadDemoControllerImage(DemoControllerImage& image, AnimatorController& controller)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memoryWriter(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memoryWriter);
    write.Transfer(image, "Base");
    // Writing is completed before the reader below takes bytes.size() as the end of its range.
    write.GetCachedWriter().CompleteWriting();

    MemoryCacheReader memoryReader(bytes);
    StreamedBinaryRead<false> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    reader.InitRead(memoryReader, 0, bytes.size());
    read.Transfer(controller, "Base");
    reader.End();
}
