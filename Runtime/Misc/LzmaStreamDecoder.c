/*
 * Wraps the LZMA SDK decoder in an object whose memory comes from two caller-supplied functions.
 * Create allocates the object, routes the SDK's allocator to those functions and readies the
 * state; Decode can then be called repeatedly, and Destroy gives the memory back.
 */
#include "Runtime/Misc/LzmaStreamDecoder.h"

#include "LzmaDec.h"

struct LzmaStreamDecoder
{
    CLzmaDec state;
    ISzAlloc alloc;
    LzmaStreamAllocFunction allocate;
    LzmaStreamFreeFunction release;
};

/* The SDK hands its ISzAlloc back; it is the first member's neighbour here. */
static void* Allocate(void* p, size_t size)
{
    /* Stepping back from the alloc member gives the enclosing decoder, so the SDK must be given
       the address of that member and never a copy. */
    LzmaStreamDecoder* decoder = (LzmaStreamDecoder*)((char*)p - offsetof(LzmaStreamDecoder, alloc));
    return size == 0 ? 0 : decoder->allocate(size);
}

static void Release(void* p, void* address)
{
    LzmaStreamDecoder* decoder = (LzmaStreamDecoder*)((char*)p - offsetof(LzmaStreamDecoder, alloc));
    if (address != 0)
        decoder->release(address);
}

LzmaStreamDecoder* LzmaStreamDecoder_Create(const unsigned char* properties, LzmaStreamAllocFunction allocate,
                                            LzmaStreamFreeFunction release, int* result)
{
    LzmaStreamDecoder* decoder = (LzmaStreamDecoder*)allocate(sizeof(LzmaStreamDecoder));
    SRes res;
    if (decoder == 0)
    {
        *result = SZ_ERROR_MEM;
        return 0;
    }
    /* LzmaDec_Allocate calls back through these four fields, so they are set first. */
    decoder->alloc.Alloc = Allocate;
    decoder->alloc.Free = Release;
    decoder->allocate = allocate;
    decoder->release = release;
    LzmaDec_Construct(&decoder->state);
    res = LzmaDec_Allocate(&decoder->state, properties, LZMA_PROPS_SIZE, &decoder->alloc);
    *result = res;
    if (res != SZ_OK)
    {
        release(decoder);
        return 0;
    }
    LzmaDec_Init(&decoder->state);
    return decoder;
}

int LzmaStreamDecoder_Decode(LzmaStreamDecoder* decoder, unsigned char* dest, size_t* destLength, const unsigned char* source,
                             size_t* sourceLength, int finishAtEnd)
{
    ELzmaStatus status;
    /* Both lengths are capacities going in and amounts used coming out. */
    SizeT outLength = *destLength;
    SizeT inLength = *sourceLength;
    SRes res =
        LzmaDec_DecodeToBuf(&decoder->state, dest, &outLength, source, &inLength, finishAtEnd ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
    *destLength = outLength;
    *sourceLength = inLength;
    return res;
}

void LzmaStreamDecoder_Destroy(LzmaStreamDecoder* decoder)
{
    if (decoder == 0)
        return;
    /* The allocator table lives inside the decoder, so the decoder itself goes last. */
    LzmaDec_Free(&decoder->state, &decoder->alloc);
    decoder->release(decoder);
}
