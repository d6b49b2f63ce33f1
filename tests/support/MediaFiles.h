/*
 * Builds WAV and Ogg Vorbis files in memory and returns their bytes. The WAV header is laid out by
 * hand with helpers that append to one growing buffer, so the order of the calls is the file
 * layout. The Ogg path sends a generated tone through libvorbis, which turns samples into blocks
 * and packets, and libogg, which gathers the packets into pages that are copied to the result.
 */
#pragma once
// Small media files made in the test: PNG images, WAV and Ogg Vorbis sounds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace testing_media {

using Bytes = std::vector<uint8_t>;

// Lowest byte first whatever the host's byte order: 0x12345678 is appended as 78 56 34 12.
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters without the terminator, so a shorter name needs padding, as in
// "fmt ".
inline void PutTag(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A WAV file with a "fmt " chunk (PCM, or float for format 3) and the raw sample bytes.
inline Bytes Wav(int channels, int rate, int bits, const Bytes& data, uint16_t format = 1) {
    Bytes b;
    PutTag(b, "RIFF");
    // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples. 100 sample bytes give 136.
    Put32(b, static_cast<uint32_t>(36 + data.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, format);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint16_t>(channels * bits / 8));
    Put16(b, static_cast<uint16_t>(bits));
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// `seconds` of a 440 Hz tone as Ogg Vorbis, mono or stereo.
inline Bytes Ogg(int channels, int rate, double seconds) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    Bytes out;
    // Pageout yields a page once enough data has gathered; flush forces out the remainder.
    auto flush = [&](bool all) {
        ogg_page page;
        while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    // Vorbis audio must begin on a fresh page, so the headers are forced out first.
    flush(true);
    long frames = static_cast<long>(seconds * rate);
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                flush(false);
            }
        }
    };
    for (long at = 0; at < frames; at += 1024) {
        long n = std::min<long>(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The phase comes from the overall position `at + i`, so the tone runs on unbroken
                // from chunk to chunk.
                buffer[c][i] =
                    0.5f * static_cast<float>(std::sin((at + i) * 440.0 * 6.2831853 / rate));
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Zero samples marks the end of input, letting the last drain bring out the remaining blocks.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace testing_media
