// Fuzzes the web-stream container reader: the stream header, then the data
// after it through the file stream of its kind (LZMA decoding, the directory,
// entries written under "mem:/") in pieces whose sizes the input's last byte
// chooses, then the end of the data. The streams' files may hold 16 MiB at
// most: a stream may never write more, and everything written is deleted
// again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WebStreamFileStream.h"

namespace
{
const uint64_t kFuzzWriteLimit = 16u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
        SetWebStreamWriteLimit(kFuzzWriteLimit);
    OrvikWebStreamHeader header;
    if (OrvikWebStream::ParseStreamHeader(header, data, data + size) != OrvikWebStream::kHeaderParsed)
        return 0;
    FileStream* stream;
    if (header.compressed)
        stream = ORVIK_NEW(CompressedFileStreamMemory, kMemFile)();
    else
    {
        UncompressedFileStream* raw = ORVIK_NEW(UncompressedFileStream, kMemFile)();
        raw->SetTotalSize(header.version >= 2 ? uint64_t(header.fileSize) - header.headerSize : size - header.headerSize);
        stream = raw;
    }
    stream->SetExpectedCRC(size > 0 && (data[size - 1] & 1) ? 0x1234567u : 0);
    const size_t piece = size > 0 ? 1 + size_t(data[size - 1]) * 97 : 1;
    for (size_t at = header.headerSize; at < size && !stream->HasError(); at += piece)
        stream->Feed(data + at, std::min(piece, size - at));
    stream->Finish();
    stream->GetEntries();
    if (GetWebStreamBytesHeld() > kFuzzWriteLimit)
        __builtin_trap();
    ORVIK_DELETE(stream, kMemFile);
    if (GetWebStreamBytesHeld() != 0)
        __builtin_trap();
    return 0;
}
