#pragma once

// Small MPEG clips made by the ffmpeg tool for the video tests: 4 s at 25
// pictures a second, 128x32, a key picture every 5, and every picture shows
// its frame number as 8 blocks of 16 pixels (white for a set bit).

#include "support/temp_folder.h"

#include "platform/bitmap.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vemi::graphics::video::testing {

constexpr int block = 16; // pixels a bit block; 8 blocks across
constexpr int frame_count = 100; // 4 s at 25 pictures a second

struct clip
{
    const char* name;
    const char* encode; // ffmpeg output options
    E_TransferSyntax syntax;
};

inline const clip clips[] = {
    {"mpeg2_ps_mp2", "-c:v mpeg2video -q:v 2 -c:a mp2 -f mpeg", EXS_MPEG2MainProfileAtMainLevel},
    {"h264_ts_aac", "-c:v libx264 -pix_fmt yuv420p -c:a aac -f mpegts", EXS_MPEG4HighProfileLevel4_1},
    {"h264_ts_silent", "-c:v libx264 -pix_fmt yuv420p -an -f mpegts", EXS_MPEG4HighProfileLevel4_1},
};

inline std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `stream` as the encapsulated pixel data of a video file, cut into
// fragments of the given even sizes (the rest in one last fragment).
inline void wrap(const std::string& path, const std::string& stream, E_TransferSyntax syntax,
          const std::vector<std::size_t>& sizes)
{
    DcmFileFormat file_format;
    DcmDataset* dataset = file_format.getDataset();
    dataset->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.77.1.4.1");
    dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.26");
    dataset->putAndInsertString(DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
    dataset->putAndInsertUint16(DCM_Rows, 32);
    dataset->putAndInsertUint16(DCM_Columns, 128);
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
    std::size_t at = 0;
    auto add = [&](std::size_t count) {
        auto* item = new DcmPixelItem(DCM_PixelItemTag);
        item->putUint8Array(reinterpret_cast<const Uint8*>(stream.data() + at), static_cast<unsigned long>(count));
        sequence->insert(item);
        at += count;
    };
    for (std::size_t size : sizes)
        if (at + size < stream.size())
            add(size);
    add(stream.size() - at);
    auto* pixel_data = new DcmPixelData(DCM_PixelData);
    pixel_data->putOriginalRepresentation(syntax, nullptr, sequence);
    dataset->insert(pixel_data);
    if (file_format.saveFile(path.c_str(), syntax).bad())
        throw std::runtime_error("cannot write " + path);
}

// The frame number the blocks of a delivered picture show; -1 for no picture.
inline int frame_number(const std::shared_ptr<platform::bitmap>& picture)
{
    if (!picture || picture->width() != 8 * block || !picture->lock())
        return -1;
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const std::uint8_t* p = picture->bits() + picture->stride() * (block) + 3 * (bit * block + block / 2);
        if (p[1] > 128)
            n |= 1 << bit;
    }
    picture->unlock();
    return n;
}

// Encodes `seconds` of the numbered pictures (when `video`) and a 440 Hz tone
// (when `sound`) with the ffmpeg output options `options` into `path`.
inline void encode(const std::string& path, int seconds, bool video, bool sound, const std::string& options)
{
    const std::string d = std::to_string(seconds);
    std::string command = "ffmpeg -nostdin -y -loglevel error ";
    if (video)
        command += "-f lavfi -i color=c=black:s=128x32:r=25:d=" + d + " ";
    if (sound)
        command += "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + d + " ";
    if (video)
        command += "-sc_threshold 0 -vf \"geq=lum='if(bitand(N\\,pow(2\\,floor(X/16)))\\,235\\,16)':cb=128:cr=128\" -g 5 ";
    command += options + " " + path;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
}

// The transport stream `ts` with the payload of its video packets (PID
// 0x100, the encoder's first) set to zeros, their PES headers kept: it opens,
// its sound plays, and it yields no picture.
inline std::string without_pictures(std::string ts)
{
    for (std::size_t p = 0; p + 188 <= ts.size(); p += 188) {
        auto* packet = reinterpret_cast<std::uint8_t*>(ts.data() + p);
        if ((((packet[1] & 0x1F) << 8) | packet[2]) != 0x100)
            continue;
        std::size_t payload = 4;
        if (packet[3] & 0x20)
            payload += 1 + packet[4];
        if ((packet[1] & 0x40) && payload + 9 <= 188)
            payload += 9 + packet[payload + 8];
        for (std::size_t k = payload; k < 188; ++k)
            packet[k] = 0;
    }
    return ts;
}

// Encodes every clip into `folder` as <name>.stream and wraps it as
// <name>_whole.dcm (one fragment) and <name>_cut.dcm (uneven fragments, the
// first short enough to be held in memory when the file is read).
inline void make_clips(const test::temp_folder& folder)
{
    for (const clip& c : clips) {
        const std::string out = folder.narrow(std::string(c.name) + ".stream");
        encode(out, 4, true, true, c.encode);
        const std::string stream = read_all(out);
        wrap(folder.narrow(std::string(c.name) + "_whole.dcm"), stream, c.syntax, {});
        wrap(folder.narrow(std::string(c.name) + "_cut.dcm"), stream, c.syntax, {3000, 7002, 4096, 1000, 30000});
    }
}

// The stream pydicom joins from the fragments of `dicom_path`.
inline std::string pydicom_stream(const test::temp_folder& folder, const std::string& dicom_path)
{
    const std::string out = folder.narrow("pydicom.bin");
    const std::string command = "/usr/bin/python3 -c \"import sys, pydicom, pydicom.encaps as e; "
                                "open(sys.argv[2], 'wb').write(e.defragment_data(pydicom.dcmread(sys.argv[1]).PixelData))\" '" +
                                dicom_path + "' '" + out + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("pydicom failed: " + command);
    return read_all(out);
}

} // namespace vemi::graphics::video::testing
