// Web streams: downloaded containers unpacked while they arrive. None can be
// created yet; the per-frame update walks the (empty) list of live streams.
#pragma once

class OrvikWebStream
{
public:
    // Once per frame on the main thread: moves finished unpacking results
    // of every live stream into place.
    static void UpdateAllOrvikWebStreams();
    // The number of live streams.
    static int GetStreamCount();
};
