#include "Runtime/Misc/OrvikWebStream.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Streams unpack on threads of their own, so the list has a lock.
Mutex s_StreamsMutex;
dynamic_array<OrvikWebStream*> s_Streams(kMemFile);
} // namespace

void OrvikWebStream::UpdateAllOrvikWebStreams()
{
    Mutex::AutoLock lock(s_StreamsMutex);
    for (OrvikWebStream* stream : s_Streams)
        (void)stream;
}

int OrvikWebStream::GetStreamCount()
{
    Mutex::AutoLock lock(s_StreamsMutex);
    return static_cast<int>(s_Streams.size());
}
