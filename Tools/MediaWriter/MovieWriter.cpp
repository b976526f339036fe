/*
 * Builds small Ogg movies with Theora video, Vorbis audio and an optional second Theora stream,
 * damages them in chosen ways, and decodes their video back. WriteMovie gathers each stream's
 * first page, its other header pages and its timed data pages separately, then joins them in that
 * order with the data sorted by time. Frame colours are a pure function of the frame number, so a
 * decoded frame can be matched to its source. The editing functions find a header packet by its
 * leading bytes, change it in place and renew the page checksum.
 */
#include "Tools/MediaWriter/MovieWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include "Tools/MediaWriter/MediaWriter.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by a macro and Clang through __has_feature. The latter is tested
// in a nested #if, because a preprocessor without it can't parse the call.
#define ORVIK_MOVIE_WRITER_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIK_MOVIE_WRITER_LSAN 1
#endif
#endif
#if defined(ORVIK_MOVIE_WRITER_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Owns a copy of one whole page, header and body, with the time in seconds it is sorted by.
struct TimedPage
{
    double time;
    std::vector<unsigned char> bytes;
};

void Append(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A page on which no packet ends (granule -1) keeps its stream's last time,
// so sorting the streams' pages by time never moves it before its packet's
// start.
double PageTime(const ogg_page& page, double time, double& last)
{
    // The caller keeps one `last` per stream. End times of 0.5, none and 0.9 give 0.5, 0.5 and
    // 0.9.
    if (ogg_page_granulepos(&page) >= 0)
        last = time;
    return last;
}

// The bytes must be copied at once, as libogg's page points into the stream's own buffer, which
// later calls reuse.
TimedPage Copy(const ogg_page& page, double time)
{
    TimedPage timed{time, {}};
    Append(timed.bytes, page);
    return timed;
}

// One page of a file as libogg sees it, over the file's own bytes.
struct PageView
{
    size_t offset;
    size_t headerLength;
    size_t bodyLength;
};

// Walks from page to page and stops at the first bytes that are not a complete page, keeping those
// found before. Byte 26 counts the lacing values, whose sum is the body size: values 255, 255 and
// 10 make a 30-byte header and a 520-byte body, so the next page starts 550 bytes on.
std::vector<PageView> Pages(const std::vector<unsigned char>& file)
{
    std::vector<PageView> pages;
    size_t p = 0;
    while (p + 27 <= file.size() && std::memcmp(&file[p], "OggS", 4) == 0)
    {
        const size_t segments = file[p + 26];
        if (p + 27 + segments > file.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += file[p + 27 + i];
        if (p + 27 + segments + body > file.size())
            break;
        pages.push_back({p, 27 + segments, body});
        p += 27 + segments + body;
    }
    return pages;
}

// Needed after changing page bytes, because libogg discards a page whose checksum does not match.
// The view holds offsets, so it is valid only while the file's layout stays as it was.
void Rechecksum(std::vector<unsigned char>& file, const PageView& view)
{
    ogg_page page;
    page.header = &file[view.offset];
    page.header_len = long(view.headerLength);
    page.body = &file[view.offset + view.headerLength];
    page.body_len = long(view.bodyLength);
    ogg_page_checksum_set(&page);
}

// The page holding the byte at offset.
const PageView* PageAt(const std::vector<PageView>& pages, size_t offset)
{
    // The result points into the list passed in and must not outlive it.
    for (const PageView& view : pages)
        if (offset >= view.offset && offset < view.offset + view.headerLength + view.bodyLength)
            return &view;
    return nullptr;
}

size_t Find(const std::vector<unsigned char>& file, const char* text, size_t length)
{
    // The length is passed in and bytes are compared as unsigned, since the packet marks searched
    // for can start with a byte above 0x7F, negative where char is signed.
    auto it = std::search(file.begin(), file.end(), text, text + length,
                          [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
    return it == file.end() ? std::string::npos : size_t(it - file.begin());
}

void FillFrame(th_ycbcr_buffer buffer, std::vector<unsigned char> planes[3], const th_info& info, int frame, bool pattern)
{
    uint8_t y, cb, cr;
    MediaWriter::MovieFrameColour(frame, y, cb, cr);
    // Planes cover the coded frame, not just the visible picture. Its sides are multiples of 16,
    // so halving them for 4:2:0 chroma is exact.
    const int widths[3] = {int(info.frame_width), int(info.frame_width) / 2, int(info.frame_width) / 2};
    const int heights[3] = {int(info.frame_height), int(info.frame_height) / 2, int(info.frame_height) / 2};
    const uint8_t values[3] = {y, cb, cr};
    for (int i = 0; i < 3; ++i)
    {
        planes[i].assign(size_t(widths[i]) * size_t(heights[i]), values[i]);
        if (pattern)
            for (int yy = 0; yy < heights[i]; ++yy)
                for (int xx = 0; xx < widths[i]; ++xx)
                    planes[i][size_t(yy) * size_t(widths[i]) + size_t(xx)] =
                        uint8_t(values[i] / 2 + ((xx * (3 + i) + yy * (2 + i) + frame * 4) & 127));
        buffer[i].width = widths[i];
        buffer[i].height = heights[i];
        buffer[i].stride = widths[i];
        // The encoder reads straight from the planes, so they must stay alive and unresized until
        // the frame is submitted.
        buffer[i].data = planes[i].data();
    }
}

// A Theora encoder with its headers' pages written to headerPages (the
// first alone, as the stream's first page) and restPages.
struct TheoraStream
{
    th_info info;
    // Null until Open has allocated it. The Ogg stream is initialised right after, so Close uses
    // this one pointer to decide about both.
    th_enc_ctx* encoder = nullptr;
    ogg_stream_state stream;
    std::vector<unsigned char> planes[3];

    bool Open(int serial, int width, int height, int fpsNum, int fpsDen, int bitrate, int quality, const std::string& duration,
              const std::vector<std::string>& comments, std::vector<unsigned char>& bos, std::vector<unsigned char>& rest)
    {
        th_info_init(&info);
        // Theora codes whole 16-pixel macroblocks, so the frame is rounded up while the picture
        // size keeps the requested value: a width of 100 is coded as 112.
        info.frame_width = uint32_t((width + 15) & ~15);
        info.frame_height = uint32_t((height + 15) & ~15);
        info.pic_width = uint32_t(width);
        info.pic_height = uint32_t(height);
        info.pic_x = 0;
        info.pic_y = 0;
        info.fps_numerator = uint32_t(fpsNum);
        info.fps_denominator = uint32_t(fpsDen);
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        info.target_bitrate = bitrate;
        // A positive bitrate selects rate control, and the quality is then left at 0.
        info.quality = bitrate > 0 ? 0 : quality;
        // The low 6 bits of a granule position count frames since the last key frame, which leaves
        // room for distances up to 63.
        info.keyframe_granule_shift = 6;
        encoder = th_encode_alloc(&info);
        if (encoder == nullptr)
            return false;
        ogg_stream_init(&stream, serial);
        th_comment tc;
        th_comment_init(&tc);
        if (!duration.empty())
            th_comment_add_tag(&tc, const_cast<char*>("DURATION"), const_cast<char*>(duration.c_str()));
        for (const std::string& comment : comments)
            th_comment_add(&tc, const_cast<char*>(comment.c_str()));
        ogg_packet packet;
        ogg_page page;
        bool first = true;
        while (th_encode_flushheader(encoder, &tc, &packet) > 0)
        {
            ogg_stream_packetin(&stream, &packet);
            // The first header goes on a page of its own in `bos`, because Ogg wants the first
            // pages of all multiplexed streams ahead of any other page.
            if (first)
            {
                while (ogg_stream_flush(&stream, &page) != 0)
                    Append(bos, page);
                first = false;
            }
        }
        // Completes the page holding the remaining headers, so that video data starts on a new
        // one.
        while (ogg_stream_flush(&stream, &page) != 0)
            Append(rest, page);
        th_comment_clear(&tc);
        return true;
    }

    void Frames(int count, bool pattern, std::vector<TimedPage>& pages)
    {
        double last = 0.0;
        ogg_packet packet;
        ogg_page page;
        for (int k = 0; k < count; ++k)
        {
            th_ycbcr_buffer buffer;
            FillFrame(buffer, planes, info, k, pattern);
            th_encode_ycbcr_in(encoder, buffer);
            // The second argument marks the last frame, which makes the encoder set the
            // end-of-stream flag: with three frames it is true at k = 2.
            while (th_encode_packetout(encoder, k == count - 1, &packet) > 0)
                ogg_stream_packetin(&stream, &packet);
            // Takes only pages libogg considers full, so one page may hold several frames and
            // carries the time of the last one finished on it.
            while (ogg_stream_pageout(&stream, &page) != 0)
                pages.push_back(Copy(page, PageTime(page, th_granule_time(encoder, ogg_page_granulepos(&page)), last)));
        }
        // Writes out what is left in an unfilled page; without this the end of the movie would be
        // lost.
        while (ogg_stream_flush(&stream, &page) != 0)
            pages.push_back(Copy(page, PageTime(page, th_granule_time(encoder, ogg_page_granulepos(&page)), last)));
    }

    void Close()
    {
        // Skips a stream that was never opened, such as `extra` when none was asked for.
        if (encoder != nullptr)
        {
            th_encode_free(encoder);
            ogg_stream_clear(&stream);
        }
        th_info_clear(&info);
        encoder = nullptr;
    }
};
} // namespace

void MediaWriter::MovieFrameColour(int frame, uint8_t& y, uint8_t& cb, uint8_t& cr)
{
    // Negative frame numbers mirror the positive ones.
    const int k = frame < 0 ? -frame : frame;
    // Luma stays in 32..221 and chroma in 98..158, inside the video range, and the luma step of 29
    // makes neighbouring frames differ. Frame 1 is 61, 135, 151.
    y = uint8_t(32 + (k * 29) % 190);
    cb = uint8_t(98 + (k * 37) % 61);
    cr = uint8_t(98 + (k * 53) % 61);
}

void MediaWriter::MovieFrameRGB(int frame, int& r, int& g, int& b)
{
    uint8_t y, cb, cr;
    MovieFrameColour(frame, y, cb, cr);
    // BT.601 conversion from video range, with results clamped to 0..255. Frame 0 (32, 98, 98)
    // gives red -29.3, green 54.7 and blue -41.9, so 0, 55, 0. This is the plain colour, before
    // the pattern or compression alters it.
    const double yy = 1.164 * (int(y) - 16);
    auto clamp = [](double v) { return std::min(255, std::max(0, int(std::lround(v)))); };
    r = clamp(yy + 1.596 * (int(cr) - 128));
    g = clamp(yy - 0.813 * (int(cr) - 128) - 0.391 * (int(cb) - 128));
    b = clamp(yy + 2.018 * (int(cb) - 128));
}

std::vector<unsigned char> MediaWriter::WriteMovie(const MovieOptions& options)
{
    std::vector<unsigned char> bos, headers;
    std::vector<TimedPage> pages;
    TheoraStream video, extra;
    // The length the audio must match: 50 frames at 25/1 last 2 seconds. The lower bound avoids
    // dividing by zero.
    const double seconds = double(options.frames) * options.fpsDenominator / std::max(1, options.fpsNumerator);
    if (options.video && !video.Open(1, options.width, options.height, options.fpsNumerator, options.fpsDenominator, options.videoBitrate,
                                     options.videoQuality, options.theoraDuration, options.theoraComments, bos, headers))
        return {};

    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state vs;
    const bool audio = options.audioChannels > 0;
    if (audio)
    {
        vorbis_info_init(&vi);
        // libvorbisenc (1.3.7) keeps one block of its set-up for more than two
        // channels after vorbis_info_clear: not ours to free, so not reported.
#if defined(ORVIK_MOVIE_WRITER_LSAN)
        __lsan_disable();
#endif
        const int encoderInit = vorbis_encode_init_vbr(&vi, options.audioChannels, options.audioRate, 0.4f);
#if defined(ORVIK_MOVIE_WRITER_LSAN)
        // Switched back on straight away, so leaks from the rest of the writer are still reported.
        __lsan_enable();
#endif
        if (encoderInit != 0)
        {
            video.Close();
            return {};
        }
        vorbis_comment_init(&vc);
        if (!options.vorbisDuration.empty())
            vorbis_comment_add_tag(&vc, "DURATION", options.vorbisDuration.c_str());
        for (const std::string& comment : options.vorbisComments)
            vorbis_comment_add(&vc, comment.c_str());
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        // Each stream needs its own serial number, as that is how a reader separates them: 1 for
        // video, 2 for audio, 3 for the extra stream.
        ogg_stream_init(&vs, 2);
        ogg_packet h1, h2, h3;
        vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
        ogg_page page;
        ogg_stream_packetin(&vs, &h1);
        // As with Theora, the identification header gets its own page among the first pages, and
        // the other two headers follow later.
        while (ogg_stream_flush(&vs, &page) != 0)
            Append(bos, page);
        ogg_stream_packetin(&vs, &h2);
        ogg_stream_packetin(&vs, &h3);
        std::vector<unsigned char> vorbisHeaders;
        while (ogg_stream_flush(&vs, &page) != 0)
            Append(vorbisHeaders, page);
        headers.insert(headers.end(), vorbisHeaders.begin(), vorbisHeaders.end());
    }
    if (options.extraStream && !extra.Open(3, 16, 16, options.fpsNumerator, options.fpsDenominator, 0, 16, "", {}, bos, headers))
        return {};

    if (options.video)
        video.Frames(options.frames, options.pattern, pages);
    // The extra stream is at most four plain frames long, so it ends before a longer main video.
    if (options.extraStream)
        extra.Frames(std::min(options.frames, 4), false, pages);
    if (audio)
    {
        const int frames = int(seconds * options.audioRate);
        // One mono tone is made and copied into every channel below.
        const std::vector<float> tone = Sine(frames, 1, options.audioRate, options.toneHz, options.toneAmplitude);
        const int chunk = 1024;
        double lastAudio = 0.0;
        ogg_packet packet;
        ogg_page page;
        for (int done = 0;; done += chunk)
        {
            // Goes to zero or below once the tone is used up, and that pass signals the end to the
            // encoder. With 88200 samples the 87th chunk has 136, and the next gives -888.
            const int n = std::min(chunk, frames - done);
            if (n <= 0)
                vorbis_analysis_wrote(&vd, 0);
            else
            {
                float** buffer = vorbis_analysis_buffer(&vd, n);
                for (int c = 0; c < options.audioChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer[c][i] = tone[size_t(done + i)];
                vorbis_analysis_wrote(&vd, n);
            }
            while (vorbis_analysis_blockout(&vd, &vb) == 1)
            {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                while (vorbis_bitrate_flushpacket(&vd, &packet))
                {
                    ogg_stream_packetin(&vs, &packet);
                    // A Vorbis granule position counts samples, so dividing by the rate gives
                    // seconds comparable with the video's page times.
                    while (ogg_stream_pageout(&vs, &page) != 0)
                        pages.push_back(Copy(page, PageTime(page, double(ogg_page_granulepos(&page)) / options.audioRate, lastAudio)));
                }
            }
            if (n <= 0)
                break;
        }
        while (ogg_stream_flush(&vs, &page) != 0)
            pages.push_back(Copy(page, PageTime(page, double(ogg_page_granulepos(&page)) / options.audioRate, lastAudio)));
        ogg_stream_clear(&vs);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
    video.Close();
    extra.Close();

    // The sort has to be stable: pages of one stream can share a time when a packet spans them,
    // and swapping them would break the packet. Between streams, ties keep video first, then
    // extra, then audio.
    std::stable_sort(pages.begin(), pages.end(), [](const TimedPage& a, const TimedPage& b) { return a.time < b.time; });
    std::vector<unsigned char> out = bos;
    out.insert(out.end(), headers.begin(), headers.end());
    for (const TimedPage& page : pages)
        out.insert(out.end(), page.bytes.begin(), page.bytes.end());
    return out;
}

// Rewrites only the size the first Theora identification header claims; the coded frames stay as
// they are, so the two no longer agree unless the size is the same.
bool MediaWriter::PatchMovieSize(std::vector<unsigned char>& movie, uint32_t width, uint32_t height)
{
    const size_t at = Find(movie, "\x80theora", 7);
    const std::vector<PageView> pages = Pages(movie);
    const PageView* page = at == std::string::npos ? nullptr : PageAt(pages, at);
    // The fields written end 22 bytes after the packet's start: 7 bytes of mark, 3 of version and
    // 12 of sizes and offsets.
    if (page == nullptr || at + 22 > movie.size())
        return false;
    unsigned char* h = &movie[at + 10];
    // The frame size is stored in macroblocks, rounded up: 1920 x 1080 becomes 120 x 68. The
    // picture size follows in pixels, 24 bits each.
    const uint32_t mbw = (width + 15) / 16, mbh = (height + 15) / 16;
    h[0] = uint8_t(mbw >> 8);
    h[1] = uint8_t(mbw);
    h[2] = uint8_t(mbh >> 8);
    h[3] = uint8_t(mbh);
    h[4] = uint8_t(width >> 16);
    h[5] = uint8_t(width >> 8);
    h[6] = uint8_t(width);
    h[7] = uint8_t(height >> 16);
    h[8] = uint8_t(height >> 8);
    h[9] = uint8_t(height);
    // Zero picture offsets keep the new picture inside the new frame.
    h[10] = 0;
    h[11] = 0;
    Rechecksum(movie, *page);
    return true;
}

bool MediaWriter::DamageMovieHeader(std::vector<unsigned char>& movie, bool theora)
{
    // Looks for the setup header of the chosen codec. Its 7-byte mark is left intact, so the
    // packet is still recognised and only its contents are bad.
    const size_t at = theora ? Find(movie, "\x82theora", 7) : Find(movie, "\x05vorbis", 7);
    const std::vector<PageView> pages = Pages(movie);
    const PageView* page = at == std::string::npos ? nullptr : PageAt(pages, at);
    if (page == nullptr)
        return false;
    // At most 64 bytes are overwritten, and none beyond this page, so the next page's header
    // survives.
    const size_t end = std::min(page->offset + page->headerLength + page->bodyLength, at + 7 + 64);
    for (size_t i = at + 7; i < end; ++i)
        movie[i] = 0xFF;
    // With a matching checksum the page gets through libogg, and the damage shows up in the
    // codec's header parsing instead.
    Rechecksum(movie, *page);
    return true;
}

std::vector<unsigned char> MediaWriter::TruncateMovieHeaders(const std::vector<unsigned char>& movie)
{
    const std::vector<PageView> pages = Pages(movie);
    size_t end = 0;
    for (const PageView& page : pages)
    {
        end = page.offset + page.headerLength + page.bodyLength;
        // Bit 0x02 of the flags marks a stream's first page. The cut comes after the first page
        // without it: a movie with video and audio keeps its two first pages and one more. A file
        // with no pages gives an empty result.
        if ((movie[page.offset + 5] & 0x02) == 0)
            break;
    }
    return std::vector<unsigned char>(movie.begin(), movie.begin() + long(end));
}

std::vector<MediaWriter::DecodedFrame> MediaWriter::DecodeMovieFrames(const std::vector<unsigned char>& movie)
{
    std::vector<DecodedFrame> frames;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole movie is handed over at once, so the page loop never has to supply more data.
    char* buffer = ogg_sync_buffer(&sync, long(movie.size()));
    std::memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, long(movie.size()));
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state stream;
    bool haveStream = false;
    int headers = 0;
    ogg_page page;
    ogg_packet packet;
    // Ends when the data runs out, and also at the first stretch that is not a valid page, since
    // libogg then reports a negative value.
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
        // Settles on the first Theora stream; pages of audio or a second video stream are skipped
        // by serial number.
        if (!haveStream && ogg_page_bos(&page) && page.body_len > 7 && std::memcmp(page.body, "\x80theora", 7) == 0)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        if (!haveStream || ogg_page_serialno(&page) != stream.serialno)
            continue;
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) > 0)
        {
            if (headers < 3)
            {
                // A bad header leaves the packet loop but not the page loop, and the header count
                // stays where it was.
                if (th_decode_headerin(&info, &comment, &setup, &packet) < 0)
                    break;
                // The decoder can only be made from all three headers. If the library refuses them
                // it stays null, and no frame is returned.
                if (++headers == 3)
                    decoder = th_decode_alloc(&info, setup);
                continue;
            }
            if (decoder == nullptr)
                break;
            ogg_int64_t granule = 0;
            // Packets the decoder rejects add no frame, while a repeated frame reports a positive
            // code and is listed again.
            if (th_decode_packetin(decoder, &packet, &granule) < 0)
                continue;
            th_ycbcr_buffer out;
            th_decode_ycbcr_out(decoder, out);
            // Samples the middle of the visible picture, shifted by its offset within the coded
            // frame. Halved coordinates fit the 4:2:0 chroma that WriteMovie produces.
            const int cx = int(info.pic_x + info.pic_width / 2), cy = int(info.pic_y + info.pic_height / 2);
            DecodedFrame frame;
            frame.granule = granule;
            frame.time = th_granule_time(decoder, granule);
            frame.y = out[0].data[ptrdiff_t(cy) * out[0].stride + cx];
            frame.cb = out[1].data[ptrdiff_t(cy / 2) * out[1].stride + cx / 2];
            frame.cr = out[2].data[ptrdiff_t(cy / 2) * out[2].stride + cx / 2];
            frames.push_back(frame);
        }
    }
    if (decoder != nullptr)
        th_decode_free(decoder);
    // The decoder does not take over the setup data, so it is freed separately.
    th_setup_free(setup);
    if (haveStream)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}
