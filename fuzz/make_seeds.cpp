// Writes the small seed inputs of the fuzz targets into <folder>/<target>/:
// DICOM files built with the toolkit (uncompressed, RLE, JPEG 2000, a
// palette, multi-frame, several character sets, a DICOMDIR-like record
// sequence), JPEG 2000 fragments with their frame prefix, the valid form of
// every preference item kind in both byte orders, a preference file, XML
// property documents, localisation blocks and coded texts.
//
//     vemi_fuzz_seeds <folder>

#include "core/text/text_utils.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "dicom/codec/dicom_codecs.h"
#include "reader_corpus.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The root folder, set once by main before any seed is made; every seed and scratch path lies
// under it.
fs::path g_root;

// Creates the target's subfolder on demand and writes the bytes unchanged in binary mode; a file
// that cannot be opened is not reported.
void write(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = g_root / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small picture: `rows` x `columns`, `samples` of `bits`, `frames` frames.
void put_picture(DcmDataset& ds, Uint16 rows, Uint16 columns, Uint16 samples, Uint16 bits, int frames,
                 const char* photometric)
{
    ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.1");
    ds.putAndInsertUint16(DCM_Rows, rows);
    ds.putAndInsertUint16(DCM_Columns, columns);
    ds.putAndInsertUint16(DCM_SamplesPerPixel, samples);
    ds.putAndInsertString(DCM_PhotometricInterpretation, photometric);
    // Planar configuration 0 (samples interleaved per pixel) is only meaningful for three-sample
    // pictures, so grey pictures leave it out.
    if (samples == 3)
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds.putAndInsertUint16(DCM_BitsAllocated, bits);
    // Sixteen-bit pictures store 12 bits with high bit 11, matching the values generated below;
    // 8-bit pictures store all 8 bits with high bit 7.
    ds.putAndInsertUint16(DCM_BitsStored, bits == 16 ? 12 : bits);
    ds.putAndInsertUint16(DCM_HighBit, bits == 16 ? 11 : static_cast<Uint16>(bits - 1));
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (frames > 1)
        ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    // Samples over all frames: the two-frame RGB picture of 4 x 4 gives 4 * 4 * 3 * 2 = 96.
    const std::size_t count = std::size_t{rows} * columns * samples * static_cast<std::size_t>(frames);
    if (bits == 16) {
        std::vector<Uint16> words(count);
        for (std::size_t i = 0; i < count; ++i)
            words[i] = static_cast<Uint16>((i * 37) % 4096);
        ds.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    } else {
        // The byte buffer is padded to an even length, as DICOM values must be; a count of 15
        // would get 16 bytes, the last one zero.
        std::vector<Uint8> bytes(count + (count % 2));
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<Uint8>(i * 13);
        ds.putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
    }
}

std::string saved(DcmFileFormat& format, E_TransferSyntax syntax, const DcmRepresentationParameter* parameter = nullptr)
{
    // Only the encapsulated syntaxes need the pixel data recompressed first, with the given
    // parameter; the three uncompressed syntaxes are written as they are.
    if (syntax != EXS_LittleEndianExplicit && syntax != EXS_LittleEndianImplicit && syntax != EXS_BigEndianExplicit)
        if (format.getDataset()->chooseRepresentation(syntax, parameter).bad())
            return {};
    // The toolkit saves to a path, so the bytes go through a scratch file under the root, are read
    // back and the file is removed; an empty string means either step failed.
    const fs::path scratch = g_root / "scratch.dcm";
    if (format.saveFile(scratch.c_str(), syntax).bad())
        return {};
    std::string bytes = read_file(scratch);
    fs::remove(scratch);
    return bytes;
}

void dicom_seeds()
{
    struct picture
    {
        const char* name;
        Uint16 rows, columns, samples, bits;
        int frames;
        const char* photometric;
        E_TransferSyntax syntax;
    };
    // One row per seed: file name, geometry, sample layout, photometric interpretation and the
    // transfer syntax it is saved in.
    const picture pictures[] = {
        {"grey16_explicit.dcm", 8, 8, 1, 16, 1, "MONOCHROME2", EXS_LittleEndianExplicit},
        {"grey8_implicit.dcm", 6, 5, 1, 8, 1, "MONOCHROME1", EXS_LittleEndianImplicit},
        {"grey16_big_endian.dcm", 4, 4, 1, 16, 2, "MONOCHROME2", EXS_BigEndianExplicit},
        {"rgb_two_frames.dcm", 4, 4, 3, 8, 2, "RGB", EXS_LittleEndianExplicit},
        {"rgb_rle.dcm", 4, 4, 3, 8, 2, "RGB", EXS_RLELossless},
        {"grey16_rle.dcm", 8, 4, 1, 16, 1, "MONOCHROME2", EXS_RLELossless},
        {"grey16_j2k_lossless.dcm", 8, 8, 1, 16, 1, "MONOCHROME2", EXS_JPEG2000LosslessOnly},
        {"rgb_j2k.dcm", 8, 8, 3, 8, 1, "RGB", EXS_JPEG2000},
        {"grey8_jpeg_lossless.dcm", 8, 8, 1, 8, 1, "MONOCHROME2", EXS_JPEGProcess14SV1},
        {"grey8_jpeg_baseline.dcm", 8, 8, 1, 8, 1, "MONOCHROME2", EXS_JPEGProcess1},
        {"palette.dcm", 4, 4, 1, 8, 1, "PALETTE COLOR", EXS_LittleEndianExplicit},
    };
    // One parameter object per codec family, shared by every row that needs it and chosen below by
    // the row's syntax.
    const DcmRLERepresentationParameter rle;
    const DJ_RPLossless lossless(6, 0);
    const DJ_RPLossy lossy(90);
    for (const picture& p : pictures) {
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        put_picture(ds, p.rows, p.columns, p.samples, p.bits, p.frames, p.photometric);
        // ISO_IR 100 is declared so the non-ASCII byte of the patient name has a defined character
        // set.
        ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
        ds.putAndInsertString(DCM_PatientName, "M\xfcller^Hans");
        // Window centre and width carry two backslash-separated values each, so readers meet a
        // multi-valued element.
        ds.putAndInsertString(DCM_WindowCenter, "100\\200");
        ds.putAndInsertString(DCM_WindowWidth, "400\\800");
        ds.putAndInsertString(DCM_RescaleIntercept, "-10");
        ds.putAndInsertString(DCM_RescaleSlope, "2");
        ds.putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
        // A palette picture gets red, green and blue lookup tables: (0028,1101 + k) are the
        // descriptors and (0028,1201 + k) the data, each descriptor giving entry count, first
        // mapped value and bits per entry.
        if (std::string(p.photometric) == "PALETTE COLOR") {
            const Uint16 descriptor[3] = {256, 0, 8};
            for (int k = 0; k < 3; ++k) {
                ds.putAndInsertUint16Array(DcmTagKey(0x0028, static_cast<Uint16>(0x1101 + k)), descriptor, 3);
                std::vector<Uint16> table(128);
                for (std::size_t i = 0; i < table.size(); ++i)
                    table[i] = static_cast<Uint16>(i * 2 * 257 + k);
                ds.putAndInsertUint16Array(DcmTagKey(0x0028, static_cast<Uint16>(0x1201 + k)), table.data(), 128);
            }
        }
        // RLE rows take the RLE parameter, JPEG 2000 lossless and JPEG process 14 the lossless
        // one, JPEG 2000 and baseline JPEG the lossy one; uncompressed rows need none.
        const DcmRepresentationParameter* parameter = nullptr;
        if (p.syntax == EXS_RLELossless)
            parameter = &rle;
        else if (p.syntax == EXS_JPEG2000LosslessOnly || p.syntax == EXS_JPEGProcess14SV1)
            parameter = &lossless;
        else if (p.syntax == EXS_JPEG2000 || p.syntax == EXS_JPEGProcess1)
            parameter = &lossy;
        const std::string bytes = saved(format, p.syntax, parameter);
        // A syntax whose codec cannot write the picture gives no bytes; that seed is reported and
        // skipped while the other rows go on.
        if (bytes.empty()) {
            std::fprintf(stderr, "seeds: %s could not be written\n", p.name);
            continue;
        }
        // Each picture seeds both the image reader and the whole-file reader.
        write("dicom_image", p.name, bytes);
        write("dicom_file", p.name, bytes);
    }

    // Texts in several character sets, a sequence and private elements.
    struct coded
    {
        const char* name;
        const char* charset;
        const char* patient;
    };
    // Each row pairs a Specific Character Set value with a patient name encoded in that set; a
    // leading backslash leaves the first value empty, so the default repertoire comes first and
    // the ISO 2022 set is used as an extension.
    const coded texts[] = {
        {"japanese.dcm", "\\ISO 2022 IR 87", "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B"},
        {"korean.dcm", "\\ISO 2022 IR 149", "Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\xd4\xd7"},
        {"utf8.dcm", "ISO_IR 192", "Wang^XiaoDong=\xe7\x8e\x8b^\xe5\xb0\x8f\xe6\x9d\xb1="},
        {"greek.dcm", "ISO_IR 126", "\xc4\xe9\xef\xed\xf5\xf3\xe9\xef\xf2"},
    };
    for (const coded& t : texts) {
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds.putAndInsertString(DCM_SpecificCharacterSet, t.charset);
        ds.putAndInsertString(DCM_PatientName, t.patient);
        ds.putAndInsertString(DCM_StudyDate, "20240229");
        ds.putAndInsertString(DCM_StudyTime, "101112.123");
        DcmItem* item = nullptr;
        // Creates the first item of the referenced-image sequence so the file holds a nested
        // sequence; a null item is skipped.
        ds.findOrCreateSequenceItem(DCM_ReferencedImageSequence, item);
        if (item)
            item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3");
        // The private creator in (0009,0010) reserves the block 10xx of group 0009, so (0009,1001)
        // is a private element owned by it.
        ds.putAndInsertString(DcmTagKey(0x0009, 0x0010), "VEMI");
        ds.putAndInsertString(DcmTagKey(0x0009, 0x1001), "private");
        write("dicom_file", t.name, saved(format, EXS_LittleEndianExplicit));
        // The person-name seed is the name's bytes behind one leading byte, here 0; the text seeds
        // below use 1 and 2.
        write("person_name", std::string(t.name) + ".pn",
              std::string(1, static_cast<char>(0)) + t.patient);
    }

    // A directory: records of a patient, study, series and image.
    DcmFileFormat format;
    DcmDataset& ds = *format.getDataset();
    // The media storage class in the meta header marks the file as a directory rather than an
    // image.
    format.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPClassUID, UID_MediaStorageDirectoryStorage);
    ds.putAndInsertString(DCM_FileSetID, "VEMI");
    const char* types[] = {"PATIENT", "STUDY", "SERIES", "IMAGE"};
    for (int i = 0; i < 4; ++i) {
        DcmItem* record = nullptr;
        // Item position -2 makes the toolkit append a new item on each call, so the loop builds
        // four records in order.
        ds.findOrCreateSequenceItem(DCM_DirectoryRecordSequence, record, -2);
        if (!record)
            continue;
        record->putAndInsertString(DCM_DirectoryRecordType, types[i]);
        // Offsets of 0 mean no next record and no lower-level entity, so the records are not
        // linked to each other.
        record->putAndInsertUint32(DCM_OffsetOfTheNextDirectoryRecord, 0);
        record->putAndInsertUint32(DCM_OffsetOfReferencedLowerLevelDirectoryEntity, 0);
        // Only the IMAGE record references a file; its ID uses a backslash between path
        // components.
        if (i == 3)
            record->putAndInsertString(DCM_ReferencedFileID, "IMAGES\\IM0001");
    }
    const std::string dir = saved(format, EXS_LittleEndianExplicit);
    write("dicomdir", "DICOMDIR", dir);
    write("dicom_file", "DICOMDIR", dir);
}

// The JPEG 2000 code stream the toolkit's codec makes of a small picture;
// empty on failure.
std::string j2k_code_stream(Uint16 rows, Uint16 columns, Uint16 samples, Uint16 bits, bool is_lossless)
{
    // The picture is compressed in memory with the chosen parameter and the first fragment is
    // lifted out of the pixel sequence.
    const DJ_RPLossless lossless(6, 0);
    const DJ_RPLossy lossy(90);
    const DcmRepresentationParameter* parameter =
        is_lossless ? static_cast<const DcmRepresentationParameter*>(&lossless) : &lossy;
    DcmFileFormat format;
    DcmDataset& ds = *format.getDataset();
    put_picture(ds, rows, columns, samples, bits, 1, samples == 3 ? "RGB" : "MONOCHROME2");
    const E_TransferSyntax syntax = is_lossless ? EXS_JPEG2000LosslessOnly : EXS_JPEG2000;
    if (ds.chooseRepresentation(syntax, parameter).bad())
        return {};
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    // Item 1 is taken because item 0 of an encapsulated pixel sequence is the basic offset table;
    // any failing step gives the empty result.
    if (ds.findAndGetElement(DCM_PixelData, element).bad() ||
        static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() ||
        sequence->getItem(item, 1).bad() || item->getUint8Array(bytes).bad())
        return {};
    return std::string(reinterpret_cast<const char*>(bytes), item->getLength());
}

struct j2k_stream
{
    Uint16 rows, columns, samples, bits;
    bool lossless;
};
// Two lossless grey streams of 8 and 16 bits, a lossy RGB stream and a lossy 16-bit grey stream of
// odd size, 5 x 7.
constexpr j2k_stream j2k_streams[] = {{8, 8, 1, 8, true}, {8, 8, 1, 16, true}, {8, 8, 3, 8, false}, {5, 7, 1, 16, false}};

// JPEG 2000 code streams with the four bytes that give their frame.
void j2k_seeds()
{
    int n = 0;
    for (const j2k_stream& s : j2k_streams) {
        const std::string code = j2k_code_stream(s.rows, s.columns, s.samples, s.bits, s.lossless);
        if (code.empty())
            continue;
        std::string prefix(4, '\0');
        // Rows and columns are stored minus one so 1..256 fit a byte; flag bits are 1 for RGB, 2
        // for 16-bit and 8 for lossless, so {8, 8, 1, 16, lossless} gives the prefix 7, 7, 10, 3.
        prefix[0] = static_cast<char>(s.rows - 1);
        prefix[1] = static_cast<char>(s.columns - 1);
        prefix[2] = static_cast<char>((s.samples == 3 ? 1 : 0) | (s.bits == 16 ? 2 : 0) | (s.lossless ? 8 : 0));
        prefix[3] = 3; // 12 bits stored for 16-bit samples
        write("j2k_fragment", "frame" + std::to_string(n++), prefix + code);
    }
}

void put_le32(std::string& out, std::uint32_t value)
{
    // Least significant byte first, whatever the host's byte order.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Streamed-image containers: the split byte of the fuzz target, then the
// version, the DICOM header, (version 2.0) two blocks, the flag, the counts,
// both tables and the code stream.
void streamed_image_seeds()
{
    int n = 0;
    for (const j2k_stream& s : j2k_streams) {
        const std::string code = j2k_code_stream(s.rows, s.columns, s.samples, s.bits, s.lossless);
        if (code.empty())
            continue;
        DcmFileFormat format;
        put_picture(*format.getDataset(), s.rows, s.columns, s.samples, s.bits, 1,
                    s.samples == 3 ? "RGB" : "MONOCHROME2");
        // The header is the picture's dataset without its pixel data, since the code stream
        // follows separately.
        format.getDataset()->findAndDeleteElement(DCM_PixelData);
        const std::string header = saved(format, EXS_LittleEndianExplicit);
        // Containers alternate between version 1.0 and 2.0, and the stage count cycles 1, 2, 3: n
        // = 0 gives version 1.0 with one stage, n = 1 version 2.0 with two.
        const bool version_2 = (n % 2) == 1;
        const std::uint32_t stages = 1 + static_cast<std::uint32_t>(n % 3);
        // The split byte is n * 70 truncated to a char; n = 3 gives 210.
        std::string out(1, static_cast<char>(n * 70)); // how the bytes are split into part files
        const float version = version_2 ? 2.0f : 1.0f;
        std::uint32_t version_bits = 0;
        // The float's bit pattern is copied out so it can be written little-endian like every
        // other field.
        std::memcpy(&version_bits, &version, 4);
        put_le32(out, version_bits);
        put_le32(out, static_cast<std::uint32_t>(header.size()));
        out += header;
        if (version_2) {
            // Version 2.0 adds two length-prefixed blocks: three bytes "abc", then an empty one.
            put_le32(out, 3);
            out += "abc";
            put_le32(out, 0);
        }
        out.push_back('\1');
        put_le32(out, stages);
        put_le32(out, 1);
        // The zero-filled table holds 8 bytes per stage; the table after it gives each stage's
        // cumulative end in the code stream, so a 100-byte stream in three stages gets 33, 66 and
        // 100, the last always the full size.
        out.append(stages * 8, '\0');
        for (std::uint32_t k = 1; k <= stages; ++k)
            put_le32(out, static_cast<std::uint32_t>(code.size() * k / stages));
        write("streamed_image", "container" + std::to_string(n++), out + code);
    }
}

void preference_seeds()
{
    // Each reader case is written in both byte orders; the first byte is i * 2 plus 1 when
    // swapped, so its low bit selects the byte order and the rest the case: case 3 swapped starts
    // with 7.
    const auto cases = vemi::test::reader_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const bool swapped : {false, true}) {
            const auto form = cases[i].valid_form(swapped);
            std::string bytes(1, static_cast<char>(i * 2 + (swapped ? 1 : 0)));
            bytes.append(form.begin(), form.end());
            std::string name = cases[i].name;
            for (char& c : name)
                if (c == ' ')
                    c = '_';
            write("preference_items", name + (swapped ? "_swapped" : ""), bytes);
        }
    }
    // A user set with a sample property set under PS, one fresh item of each listed type under its
    // own group and an item of kind ZZ, so the file carries an unrecognised kind too.
    auto set = vemi::db::wide_preference_set::create();
    set->name = L"user";
    set->groups[L"PS"].push_back(vemi::test::sample_property_set());
    for (const wchar_t* type : {L"WL", L"CL", L"OT", L"CF", L"AS", L"HP"}) {
        auto item = vemi::db::create_preference_item<wchar_t>(type, L"1.0.0.0");
        // A type the factory returns no item for is left out of the set.
        if (item) {
            item->header().id = std::wstring(type) + L"_seed";
            set->groups[type].push_back(item);
        }
    }
    set->unknown_items.push_back(vemi::db::unknown_preference_item_base<wchar_t>::create(L"ZZ", L"9"));
    const fs::path folder = g_root / "scratch_preferences";
    fs::create_directories(folder);
    // Saved into a scratch folder; the file is copied only when saving succeeded, and the folder
    // is removed in either case.
    if (vemi::db::save_preference_set_file(*set, folder))
        write("preference_file", "local_user_preferences.cfg",
              read_file(folder / vemi::db::local_preferences_file));
    fs::remove_all(folder);
}

void text_seeds()
{
    // A UTF-8 document with an entity, a comment, a negative integer and an array holding a
    // dictionary.
    write("xml_pdoc", "report.xml",
          "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Data</key><dict><key>Name</key><string>A &amp; B</string>"
          "<key>Count</key><integer>-12</integer><!-- note --><key>List</key><array><string>x</string>"
          "<integer>3</integer><dict><key>k</key><string>v</string></dict></array></dict>"
          "<key>Images</key><dict><key>one</key><string>1.png</string></dict></root>");
    // Declares ISO-8859-1 and holds raw single bytes above 127, so the loader must convert from
    // that encoding.
    write("xml_pdoc", "command.xml",
          "<?xml version='1.0' encoding='ISO-8859-1'?>\n<Command><key>Operation</key><string>OPEN</string>"
          "<key>Options</key><dict><key>Source</key><string>\xe9t\xe9</string></dict></Command>");
    write("xml_pdoc", "printers.xml",
          "<root><key>Print</key><dict><key>DICOM Print</key><dict><key>Printers</key><array><dict>"
          "<key>AE</key><string>PRN</string><key>Port</key><integer>104</integer></dict></array></dict></dict>"
          "<key>Report</key><dict><key>Window</key><dict><key>Left</key><integer>1</integer></dict></dict></root>");
    // Doubled quotes inside a quoted value, an escaped line break and an empty key are present;
    // the second localisation seed ends inside an opened quote.
    write("localisation", "english.txt",
          "~~APP_TITLE;VEMI~~MENU_OPEN;\"&Open...\"~~;~~QUOTED;\"say \"\"hi\"\"\"~~LINES;one\\ntwo;~~");
    write("localisation", "japanese.txt", "~~APP_TITLE;\xe3\x83\x93\xe3\x83\xa5\xe3\x83\xbc\xe3\x82\xa2~~OPEN;\"");
    // Coded-text seeds are the bare bytes, with no leading selector byte.
    write("charset", "ascii", "Smith^John");
    write("charset", "iso2022_jis", "\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B");
    write("charset", "katakana", "\x1b)I\xd4\xcf\xc0\xde^\xc0\xdb\xb3");
    write("charset", "utf8", "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x9d\xb1");
    write("charset", "latin1", "M\xfcller");
    // Person-name groups are separated by '=' and components by '^'; the second seed has four
    // groups, one more than the three a DICOM person name allows.
    write("person_name", "alphabetic.pn", std::string("\x01") + "Smith^John^^Dr^=^^=phon");
    write("person_name", "many_groups.pn", std::string("\x02") + "a=b=c=d^e^f^g^h^i");
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is required; anything else exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vemi_fuzz_seeds <folder>\n");
        return 2;
    }
    g_root = argv[1];
    fs::create_directories(g_root);
    // The compressed DICOM seeds and the JPEG 2000 streams depend on the codecs registered here;
    // they are unregistered after every seed is written.
    vemi::register_dicom_codecs();
    dicom_seeds();
    j2k_seeds();
    streamed_image_seeds();
    preference_seeds();
    text_seeds();
    vemi::unregister_dicom_codecs();
    return 0;
}
