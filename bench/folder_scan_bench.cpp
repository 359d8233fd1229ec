// The folder scan, the product's speed-critical path, against the command-line
// scanner of another DICOM library (gdcmscanner, package libgdcm-tools).
//
// Writes nested trees of 2,500, 5,000 and 10,000 files shaped like real
// exports: most studies in ISO_IR 100 with accented names, some in ISO_IR 192
// and some in ISO 2022 IR 87 (Japanese names), a third of the series with
// files without extension, 2 % junk files; each file's header as a CT
// scanner writes it (some 90 elements: acquisition and reconstruction
// attributes, a referenced-image sequence and a request sequence, and four
// vendors' private blocks of 1 to 6 KB) before 128 KB of pixel data.  It warms the cache, then
// alternates five runs of our headless scan (complete records) with five of
//   gdcmscanner -r -d DIR -t 0010,0020 -t 0020,000d -t 0020,000e -t 0008,0018
// on the 5,000-file tree, the side going first changing every round, and
// prints every run, both medians and the median of the rounds' ratios beside
// its limit for the usable cores (2.0 on one, 1.0 on four, 0.8 on eight),
// judged on the ratio without gdcmscanner's process start (below);
// then the same on 5,000 files that declare no character set.  A limit
// missed or findings that differ make it answer 1.
// Both sides' findings are checked before the rounds: the SOP instance UIDs
// of our records against those gdcmscanner reads (the same command with -p,
// untimed); a difference is printed and the benchmark answers 1.  The other
// scanner's process start (the same command over a folder holding one of
// the tree's DICOM files, whatever its name) is measured apart, alternating
// with a run of ours over that folder, and printed beside the ratio; when it
// cannot be measured the ratio with it is judged.  Then, on the 5,000-file
// tree and on 5,000 files in small folders (3 and 4 files in turn), our
// scan with 1, 2, 4, 5, 6 and 8 readers and the count it chooses itself,
// alternating, first as the machine is and then beside three busy processes
// the benchmark starts (each spins on a core, ends with it and after ten
// minutes at most) and stops: every count at most 1.10 x the fastest count
// running fewer readers, the chosen one at most 1.10 x the fastest of all
// (see compare_readers; VEMI_SCAN_READERS_LIMIT sets another limit, and
// VEMI_BENCH_TIGHTEN tightens it); a count beyond the four readers the scan
// starts at most is shown as asked and run ("6 asked, 4 run") and judged
// with the counts running as many; one reader against the chosen count, and our time per file at
// each size.  Answers as bench/verdict.h says: 1 for a limit missed or
// findings that differ, 2 when a scan found nothing.
//
// Usage: vemi_bench_folder_scan_bench [work folder]     (default: the temporary
//        folder; the trees are made once and kept for later runs)
//        vemi_bench_folder_scan_bench --folder DIR     (scan DIR only: ours
//        against gdcmscanner, five alternating rounds, findings checked)
//        vemi_bench_folder_scan_bench --ours DIR [N] [R]   (N scans of ours,
//        default 1, with R readers, default the chosen count, alone: to run
//        under strace -c or perf)
//        vemi_bench_folder_scan_bench --readers DIR   (our scan of DIR with
//        each reader count, as the machine is and beside busy processes)
//        vemi_bench_folder_scan_bench --small-folders [work folder]   (the
//        same on the small-folder tree alone)
// Run it under taskset to measure at fewer cores: the scan chooses one
// reader per core it may use, and starts four at most.

#include "core/application.h"
#include "core/runtime/process_heap.h"
#include "core/runtime/thread.h"
#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "dicom/dicom_manager.h"
#include "sources/folder/folder_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

class bench_application : public vemi::application
{
public:
    const vemi::localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<vemi::dicom_manager> get_dicom_manager() const override { return manager; }
    vemi::localisation_table table;
    std::shared_ptr<vemi::dicom_manager> manager;
};

// ---- a minimal explicit-VR little-endian Part 10 writer ----

void put16(std::string& out, std::uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

void element(std::string& out, std::uint16_t group, std::uint16_t elem, const char vr[3], std::string value)
{
    if (value.size() % 2)
        value += (vr[0] == 'U' && vr[1] == 'I') ? '\0' : ' ';
    put16(out, group);
    put16(out, elem);
    out += vr;
    put16(out, std::uint16_t(value.size()));
    out += value;
}

// An element of a VR with the long length form (OB, UN, SQ): two reserved
// bytes, then a 32-bit length.
void long_element(std::string& out, std::uint16_t group, std::uint16_t elem, const char vr[3], std::uint32_t length)
{
    put16(out, group);
    put16(out, elem);
    out += vr;
    put16(out, 0);
    put32(out, length);
}

// A sequence of undefined length whose items (each of undefined length)
// hold `items`.
void sequence(std::string& out, std::uint16_t group, std::uint16_t elem, const std::vector<std::string>& items)
{
    long_element(out, group, elem, "SQ", 0xFFFFFFFFu);
    for (const std::string& item : items) {
        put16(out, 0xFFFE);
        put16(out, 0xE000);
        put32(out, 0xFFFFFFFFu);
        out += item;
        put16(out, 0xFFFE);
        put16(out, 0xE00D);
        put32(out, 0);
    }
    put16(out, 0xFFFE);
    put16(out, 0xE0DD);
    put32(out, 0);
}

// A private block: its creator and one opaque value of `bytes` bytes (as
// the vendors' own headers are stored).
void private_block(std::string& out, std::uint16_t group, const char* creator, std::size_t bytes)
{
    element(out, group, 0x0010, "LO", creator);
    long_element(out, group, 0x1010, "OB", std::uint32_t(bytes));
    for (std::size_t i = 0; i < bytes; ++i)
        out += char((i * 31 + group) & 0xFF);
}

void element_us(std::string& out, std::uint16_t group, std::uint16_t elem, std::uint16_t v)
{
    std::string value;
    put16(value, v);
    element(out, group, elem, "US", value);
}

// The character set a study's files declare, with the patient name and study
// description written in it.
struct study_text
{
    const char* charset;
    std::string patient_name;
    std::string description;
};

study_text text_for_study(int study, bool declared_charset)
{
    using namespace std::string_literals;
    const std::string n = std::to_string(study);
    if (!declared_charset) // the default repertoire, no (0008,0005)
        return {"", "Muller^Zoe Angstrom" + n, "Thorax serie femorale"};
    if (study % 20 == 19) // Japanese: ideographic and phonetic groups in JIS X 0208
        return {"\\ISO 2022 IR 87",
                "Yamada^Tarou" + n + "=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B"s,
                "CT thorax"};
    if (study % 10 == 9) // UTF-8
        return {"ISO_IR 192", "M\xc3\xbcller^Zo\xc3\xab" + n, "Thorax \xc3\xa0 l'\xc3\xa9tage"};
    return {"ISO_IR 100", "M\xfcller^Zo\xeb \xc5ngstr\xf6m" + n, "Thorax s\xe9rie f\xe9m\xf4rale"};
}

std::string dicom_file_bytes(const std::string& study, const std::string& series, const std::string& sop,
                             int patient, int instance, const std::string& pixels, bool declared_charset)
{
    const study_text text = text_for_study(patient, declared_charset);
    const std::string ct = "1.2.840.10008.5.1.4.1.1.2";
    std::string meta;
    // OB and OW have the long length form: written by hand.
    put16(meta, 0x0002);
    put16(meta, 0x0001);
    meta += "OB";
    put16(meta, 0);
    put32(meta, 2);
    meta += std::string("\0\1", 2);
    element(meta, 0x0002, 0x0002, "UI", ct);
    element(meta, 0x0002, 0x0003, "UI", sop);
    element(meta, 0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");

    std::string out(128, '\0');
    out += "DICM";
    element(out, 0x0002, 0x0000, "UL", "");
    out.resize(out.size() - 2);
    put16(out, 4);
    put32(out, std::uint32_t(meta.size()));
    out += meta;

    if (*text.charset)
        element(out, 0x0008, 0x0005, "CS", text.charset);
    element(out, 0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\AXIAL");
    element(out, 0x0008, 0x0012, "DA", "20240305");
    element(out, 0x0008, 0x0013, "TM", "090812.123000");
    element(out, 0x0008, 0x0016, "UI", ct);
    element(out, 0x0008, 0x0018, "UI", sop);
    element(out, 0x0008, 0x0020, "DA", "20240305");
    element(out, 0x0008, 0x0021, "DA", "20240305");
    element(out, 0x0008, 0x0022, "DA", "20240305");
    element(out, 0x0008, 0x0023, "DA", "20240305");
    element(out, 0x0008, 0x0030, "TM", "090702");
    element(out, 0x0008, 0x0031, "TM", "090733.250000");
    element(out, 0x0008, 0x0032, "TM", "090741.118000");
    element(out, 0x0008, 0x0033, "TM", "090741.118000");
    element(out, 0x0008, 0x0050, "SH", "ACC" + std::to_string(patient));
    element(out, 0x0008, 0x0060, "CS", "CT");
    element(out, 0x0008, 0x0070, "LO", "Bench Medical Systems");
    element(out, 0x0008, 0x0080, "LO", "Bench Hospital");
    element(out, 0x0008, 0x0081, "ST", "1 Bench Street, Bench Town");
    element(out, 0x0008, 0x0090, "PN", "Referring^Doctor");
    element(out, 0x0008, 0x1010, "SH", "CTSTATION01");
    element(out, 0x0008, 0x1030, "LO", text.description);
    element(out, 0x0008, 0x103E, "LO", "Bench series");
    element(out, 0x0008, 0x1040, "LO", "Radiology");
    element(out, 0x0008, 0x1090, "LO", "Bench Scanner 128");
    {
        std::vector<std::string> items;
        for (int i = 0; i < 3; ++i) {
            std::string item;
            element(item, 0x0008, 0x1150, "UI", ct);
            element(item, 0x0008, 0x1155, "UI", series + ".9" + std::to_string(i));
            items.push_back(item);
        }
        sequence(out, 0x0008, 0x1140, items);
    }
    private_block(out, 0x0009, "BENCH CT HEADER", 1536);
    element(out, 0x0010, 0x0010, "PN", text.patient_name);
    element(out, 0x0010, 0x0020, "LO", "PID" + std::to_string(patient));
    element(out, 0x0010, 0x0030, "DA", "19700101");
    element(out, 0x0010, 0x0040, "CS", "O");
    element(out, 0x0010, 0x1010, "AS", "054Y");
    element(out, 0x0010, 0x1030, "DS", "72");
    element(out, 0x0018, 0x0015, "CS", "CHEST");
    element(out, 0x0018, 0x0022, "CS", "HELICAL MODE");
    element(out, 0x0018, 0x0050, "DS", "2.5");
    element(out, 0x0018, 0x0060, "DS", "120");
    element(out, 0x0018, 0x0090, "DS", "500");
    element(out, 0x0018, 0x1020, "LO", "BenchOS 4.2");
    element(out, 0x0018, 0x1030, "LO", "CHEST ROUTINE");
    element(out, 0x0018, 0x1100, "DS", "360");
    element(out, 0x0018, 0x1110, "DS", "1085.6");
    element(out, 0x0018, 0x1111, "DS", "595");
    element(out, 0x0018, 0x1120, "DS", "0");
    element(out, 0x0018, 0x1130, "DS", "150");
    element(out, 0x0018, 0x1140, "CS", "CW");
    element(out, 0x0018, 0x1150, "IS", "500");
    element(out, 0x0018, 0x1151, "IS", "300");
    element(out, 0x0018, 0x1152, "IS", "150");
    element(out, 0x0018, 0x1160, "SH", "BODY");
    element(out, 0x0018, 0x1170, "IS", "24");
    element(out, 0x0018, 0x1190, "DS", "0.7");
    element(out, 0x0018, 0x1210, "SH", "B30f");
    element(out, 0x0018, 0x5100, "CS", "FFS");
    private_block(out, 0x0019, "BENCH CT ACQUISITION", 2048);
    element(out, 0x0020, 0x000D, "UI", study);
    element(out, 0x0020, 0x000E, "UI", series);
    element(out, 0x0020, 0x0010, "SH", "1");
    element(out, 0x0020, 0x0011, "IS", "1");
    element(out, 0x0020, 0x0012, "IS", "1");
    element(out, 0x0020, 0x0013, "IS", std::to_string(instance));
    element(out, 0x0020, 0x0032, "DS", "-179.5\\-179.5\\" + std::to_string(instance * 2.5));
    element(out, 0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0");
    element(out, 0x0020, 0x0052, "UI", study + ".77");
    element(out, 0x0020, 0x1040, "LO", "");
    element(out, 0x0020, 0x1041, "DS", std::to_string(instance * 2.5));
    private_block(out, 0x0021, "BENCH CT IMAGE", 1024);
    element_us(out, 0x0028, 0x0002, 1);
    element(out, 0x0028, 0x0004, "CS", "MONOCHROME2");
    element_us(out, 0x0028, 0x0010, 256);
    element_us(out, 0x0028, 0x0011, 256);
    element(out, 0x0028, 0x0030, "DS", "0.7\\0.7");
    element_us(out, 0x0028, 0x0100, 16);
    element_us(out, 0x0028, 0x0101, 16);
    element_us(out, 0x0028, 0x0102, 15);
    element_us(out, 0x0028, 0x0103, 0);
    element(out, 0x0028, 0x1050, "DS", "40\\300");
    element(out, 0x0028, 0x1051, "DS", "400\\1500");
    element(out, 0x0028, 0x1052, "DS", "-1024");
    element(out, 0x0028, 0x1053, "DS", "1");
    element(out, 0x0028, 0x1055, "LO", "WINDOW1\\WINDOW2");
    private_block(out, 0x0029, "BENCH CSA HEADER", 6144);
    {
        std::string item;
        element(item, 0x0040, 0x0007, "LO", "CT CHEST");
        element(item, 0x0040, 0x0009, "SH", "SPS" + std::to_string(patient));
        element(item, 0x0040, 0x1001, "SH", "RP" + std::to_string(patient));
        sequence(out, 0x0040, 0x0275, {item});
    }
    put16(out, 0x7FE0);
    put16(out, 0x0010);
    out += "OW";
    put16(out, 0);
    put32(out, std::uint32_t(pixels.size()));
    out += pixels;
    return out;
}

// Writes `files` DICOM files (plus 2 % junk) under `root` unless a finished
// tree is there already: 20 studies of 10 series folders, or, with
// `small_folders`, folders of 3 and 4 files in turn (3.5 a folder, as media
// and archive exports lay out their series), 10 to a study.
void make_tree(const fs::path& root, int files, bool declared_charsets = true, bool small_folders = false)
{
    if (fs::exists(root / "complete"))
        return;
    fs::remove_all(root);
    std::string pixels(256 * 256 * 2, '\0');
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = char((i * 7) & 0xFF);
    const int series_per_study = 10;
    const int large_per_series = (files + 20 * series_per_study - 1) / (20 * series_per_study);
    const std::string base = "1.2.826.0.1.3680043.10.999." + std::to_string(files) + (small_folders ? ".7." : ".");
    int written = 0;
    for (int folder_index = 0; written < files && (small_folders || folder_index < 20 * series_per_study);
         ++folder_index) {
        const int st = folder_index / series_per_study, se = folder_index % series_per_study;
        const int per_series = small_folders ? 3 + folder_index % 2 : large_per_series;
        const fs::path folder = root / ("study" + std::to_string(st)) / ("series" + std::to_string(se));
        fs::create_directories(folder);
        const std::string study_uid = base + std::to_string(st + 1);
        const std::string series_uid = study_uid + "." + std::to_string(se + 1);
        for (int im = 0; im < per_series && written < files; ++im) {
            const std::string sop = series_uid + "." + std::to_string(im + 1);
            // A third of the series name their files as many modalities
            // export them: no extension.
            char no_extension[16];
            std::snprintf(no_extension, sizeof no_extension, "IM%06d", im);
            const std::string name = se % 3 == 2 ? std::string(no_extension) : "img" + std::to_string(im) + ".dcm";
            std::ofstream out(folder / name, std::ios::binary);
            out << dicom_file_bytes(study_uid, series_uid, sop, st, per_series - im, pixels, declared_charsets);
            ++written;
            if (written % 50 == 0) {
                std::ofstream junk(folder / ("notes" + std::to_string(im) + ".txt"));
                junk << "not an image\n";
            }
        }
    }
    std::ofstream(root / "complete") << written;
}

// Reads every byte of the tree once (the page cache then holds it).
void warm(const fs::path& root)
{
    std::vector<char> buffer(1 << 20);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
        }
    }
}

using uid_set = std::set<std::string>;

// The SOP instance UIDs of a scan's records (ASCII, as UIDs are).
void collect_uids(const vemi::folder_scan_result& result, uid_set& uids)
{
    for (const auto& patient : result.patients)
        for (const auto& study : patient->children())
            for (const auto& series : study->children())
                for (const auto& image : series->children()) {
                    std::string uid;
                    for (wchar_t c : image->header().id)
                        uid += char(c);
                    uids.insert(uid);
                }
}

double our_scan(const std::shared_ptr<bench_application>& app, const fs::path& root, int readers, int* found,
                uid_set* uids = nullptr)
{
    vemi::folder_scan scan(app->manager, L"F1");
    scan.set_readers(readers);
    std::atomic<bool> cancel{false};
    const auto start = clock_type::now();
    const vemi::folder_scan_result result = scan.run(root.wstring(), cancel);
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    if (found)
        *found = result.found;
    if (uids)
        collect_uids(result, *uids);
    return seconds;
}

std::string gdcm_command(const fs::path& root, bool print)
{
    return std::string("gdcmscanner -r") + (print ? " -p" : "") + " -d '" + root.string() +
           "' -t 0010,0020 -t 0020,000d -t 0020,000e -t 0008,0018";
}

// One timed run; -1 when gdcmscanner fails.
double gdcm_scan(const fs::path& root)
{
    const std::string command = gdcm_command(root, false) + " > /dev/null 2>&1";
    const auto start = clock_type::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    return status == 0 ? seconds : -1.0;
}

// The SOP instance UIDs gdcmscanner reads under `root` (its printed mapping,
// "(0008,0018) -> [uid]" under each file it could read); false when it fails.
bool gdcm_uids(const fs::path& root, uid_set& uids)
{
    FILE* out = popen((gdcm_command(root, true) + " 2>/dev/null").c_str(), "r");
    if (!out)
        return false;
    char line[4096];
    const char key[] = "(0008,0018) -> [";
    while (std::fgets(line, sizeof line, out)) {
        const char* at = std::strstr(line, key);
        if (!at)
            continue;
        std::string uid(at + sizeof key - 1);
        uid = uid.substr(0, uid.find(']'));
        while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' '))
            uid.pop_back();
        if (!uid.empty())
            uids.insert(uid);
    }
    return pclose(out) == 0;
}

// The most our scan may take, as a share of gdcmscanner's time, with this
// many cores: 2.0 on one, 1.0 on four, 0.8 on eight (between, the limit of
// the next fewer cores named).
double scan_limit(int cores)
{
    return cores >= 8 ? 0.8 : cores >= 4 ? 1.0 : 2.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_runs(const char* label, const std::vector<double>& runs)
{
    std::printf("  %-12s", label);
    for (double t : runs)
        std::printf(" %.3f", t);
    std::printf("  (median %.3f s)\n", median(runs));
}

// Whether a file is a DICOM file with the preamble and "DICM".
bool has_dicom_prefix(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[132] = {};
    return in.read(head, sizeof head) && std::memcmp(head + 128, "DICM", 4) == 0;
}

// gdcmscanner's own start and exit: the command over a folder holding one
// DICOM file of the tree (the first met, whatever its name), five runs
// alternating with ours over the same folder, the one file found by both.
// It is part of each of its runs, and is reported beside the ratio instead
// of hidden in it.  -1 when it cannot be measured.
double gdcm_process_start(const std::shared_ptr<bench_application>& app, const fs::path& work, const fs::path& tree)
{
    const fs::path one = work / "one_file";
    fs::remove_all(one);
    fs::create_directories(one);
    bool copied = false;
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (e.is_regular_file() && has_dicom_prefix(e.path())) {
            fs::copy_file(e.path(), one / "one", fs::copy_options::overwrite_existing);
            copied = true;
            break;
        }
    }
    uid_set ours, theirs;
    int found = 0;
    our_scan(app, one, 0, &found, &ours);
    if (!copied || !gdcm_uids(one, theirs) || theirs.size() != 1 || ours != theirs) {
        std::printf("  gdcmscanner's process start could not be measured (no file of the tree both scanners read)\n");
        return -1.0;
    }
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        if (run % 2)
            our_scan(app, one, 0, nullptr);
        const double t = gdcm_scan(one);
        if (t < 0)
            return -1.0;
        runs.push_back(t);
        if (run % 2 == 0)
            our_scan(app, one, 0, nullptr);
    }
    return median(runs);
}

// CPU time of every thread of this process, in seconds.
double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Context switches of every thread of this process so far.
long process_context_switches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// The most a reader count's median time may be, as a share of the fastest
// median of the smaller counts (and the default count's, of the fastest of
// all): 1.10, the rounds' spread on this shared machine.  The environment's
// VEMI_SCAN_READERS_LIMIT sets another, and VEMI_BENCH_TIGHTEN tightens it
// by its factor as for every benchmark (bench/verdict.h): to see the
// benchmark fail.
double readers_limit()
{
    const char* text = std::getenv("VEMI_SCAN_READERS_LIMIT");
    const double limit = text ? std::atof(text) : 0.0;
    const char* tighten_text = std::getenv("VEMI_BENCH_TIGHTEN");
    const double tighten = tighten_text && std::atof(tighten_text) > 0 ? std::atof(tighten_text) : 1.0;
    return (limit > 0 ? limit : 1.10) * tighten;
}

// The benchmark's answers, as bench/verdict.h has them.
enum answer : int
{
    answer_met = 0,
    answer_missed = 1,
    answer_not_measured = 2,
};

answer worse(answer a, answer b)
{
    return a > b ? a : b;
}

// Processes that keep a core busy each, as other programs on the machine do:
// each in a session of its own (so that the scheduler shares the cores
// between it and this process as between programs, not as between this
// process's own threads), spinning until stopped and never longer than
// `most_seconds` (they also end with this process).
class busy_neighbours
{
public:
    busy_neighbours(int count, int most_seconds)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::setsid();
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::alarm(unsigned(most_seconds));
                volatile std::uint64_t spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~busy_neighbours()
    {
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }
    busy_neighbours(const busy_neighbours&) = delete;
    busy_neighbours& operator=(const busy_neighbours&) = delete;
    int count() const { return int(m_pids.size()); }

private:
    std::vector<pid_t> m_pids;
};

// Our scan with 1, 2, 4, 5, 6 and 8 readers and the count the scan chooses
// itself (0), 21 rounds, the order of the counts turning every round; each
// count's median wall time, CPU time (of all the scan's threads) and context
// switches.  Counts the scan runs with the same number of readers (see
// readers_run: "6 asked, 4 run") are one and the same scan, judged on all
// their runs together: on this shared machine the medians of one scan
// measured as two rows came up to 1.2 apart, and a row against the fastest
// of several such rows was judged on the noise alone.  Met when every
// count's median is at most the limit times the fastest median of the counts
// that run fewer readers, the chosen count's at most the limit times the
// fastest of all, and all find the same images; not measured when a count
// found nothing.
answer compare_readers(const std::shared_ptr<bench_application>& app, const fs::path& tree, const char* condition)
{
    const std::vector<int> counts = {1, 2, 4, 5, 6, 8, 0};
    const std::size_t chosen = counts.size() - 1;
    std::vector<std::vector<double>> wall(counts.size()), cpu(counts.size()), switches(counts.size());
    std::vector<int> found(counts.size(), 0);
    constexpr int rounds = 21;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % counts.size();
            const double cpu_start = process_cpu_seconds();
            const long switches_start = process_context_switches();
            wall[i].push_back(our_scan(app, tree, counts[i], &found[i]));
            cpu[i].push_back(process_cpu_seconds() - cpu_start);
            switches[i].push_back(double(process_context_switches() - switches_start));
        }
    }
    // The readers each count runs, and each number run's wall times
    // together.
    std::vector<int> run(counts.size());
    std::map<int, std::vector<double>> run_wall;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        run[i] = vemi::folder_scan::readers_run(counts[i]);
        run_wall[run[i]].insert(run_wall[run[i]].end(), wall[i].begin(), wall[i].end());
    }
    const double limit = readers_limit();
    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("%s, %s, readers against readers, %d rounds turning the order (medians: wall time, CPU time of the "
                "scan's threads, context switches); load average %.2f %.2f %.2f:\n",
                tree.string().c_str(), condition, rounds, load[0], load[1], load[2]);
    answer verdict = answer_met;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double own = median(wall[i]);
        // A scan that found nothing measured nothing.
        const bool same = found[i] == found[0] && found[i] > 0;
        if (found[i] <= 0)
            verdict = answer_not_measured;
        char count_text[48];
        if (i == chosen)
            std::snprintf(count_text, sizeof count_text, "chosen (%d)", run[i]);
        else if (run[i] != counts[i])
            std::snprintf(count_text, sizeof count_text, "%d asked, %d run", counts[i], run[i]);
        else
            std::snprintf(count_text, sizeof count_text, "%d", counts[i]);
        std::printf("  %-16s readers: %.3f s (cpu %.3f s, %.0f context switches), %d images", count_text, own,
                    median(cpu[i]), median(switches[i]), found[i]);
        if (found[i] <= 0)
            std::printf(": nothing found, NOT MEASURED");
        // The fastest of the numbers run below this one's (of all, for the
        // chosen count).
        double fastest = 0;
        int fastest_run = 0;
        for (const auto& [readers, times] : run_wall)
            if ((i == chosen || readers < run[i]) && (fastest_run == 0 || median(times) < fastest)) {
                fastest = median(times);
                fastest_run = readers;
            }
        if (fastest_run > 0) {
            const std::vector<double>& judged = run_wall[run[i]];
            const double ratio = median(judged) / fastest;
            const bool ok = ratio <= limit && same;
            if (judged.size() > wall[i].size())
                std::printf("; %d run over %zu scans %.3f s", run[i], judged.size(), median(judged));
            std::printf("; %.2f x the fastest %s (%d run, %.3f s), limit %.2f: %s", ratio,
                        i == chosen ? "count" : "count running fewer", fastest_run, fastest, limit,
                        ok ? "met" : "MISSED");
            if (!ok)
                verdict = worse(verdict, answer_missed);
        }
        std::printf("\n");
    }
    std::printf("  %s\n", verdict == answer_met      ? "every count met"
                          : verdict == answer_missed ? "MISSED"
                                                     : "NOT MEASURED");
    return verdict;
}

// Both scanners' findings: the same SOP instance UIDs.  Prints them; false
// when they differ.
bool check_findings(const std::shared_ptr<bench_application>& app, const fs::path& tree)
{
    uid_set ours, theirs;
    int found = 0;
    our_scan(app, tree, 0, &found, &ours);
    const bool read = gdcm_uids(tree, theirs);
    std::size_t only_ours = 0, only_theirs = 0;
    for (const auto& u : ours)
        only_ours += theirs.count(u) ? 0 : 1;
    for (const auto& u : theirs)
        only_theirs += ours.count(u) ? 0 : 1;
    const bool same = read && only_ours == 0 && only_theirs == 0;
    std::printf("  findings: ours %zu images, gdcmscanner %zu%s: %s\n", ours.size(), theirs.size(),
                read ? "" : " (gdcmscanner failed)",
                same ? "the same SOP instance UIDs" : "DIFFERENT");
    if (!same)
        std::printf("  %zu found by ours only, %zu by gdcmscanner only\n", only_ours, only_theirs);
    return same;
}

// Five rounds of each scanner, the side going first alternating, every run
// printed; our median.  `failed` is set when the findings differ or a run
// of gdcmscanner fails.
double compare(const std::shared_ptr<bench_application>& app, const fs::path& tree, double gdcm_start, bool& failed)
{
    if (!check_findings(app, tree))
        failed = true;
    our_scan(app, tree, 0, nullptr); // one untimed run of each
    gdcm_scan(tree);
    std::vector<double> ours, theirs, ratios, ratios_without_start;
    int found = 0;
    for (int run = 0; run < 5; ++run) {
        double o = 0, t = 0;
        if (run % 2 == 0) {
            o = our_scan(app, tree, 0, &found);
            t = gdcm_scan(tree);
        } else {
            t = gdcm_scan(tree);
            o = our_scan(app, tree, 0, &found);
        }
        if (t <= 0)
            failed = true;
        ours.push_back(o);
        theirs.push_back(t);
        ratios.push_back(t > 0 ? o / t : 0.0);
        if (gdcm_start > 0 && t > gdcm_start)
            ratios_without_start.push_back(o / (t - gdcm_start));
    }
    const double our_median = median(ours), their_median = median(theirs);
    const int cores = vemi::core::usable_cores();
    const double limit = scan_limit(cores);
    std::printf("%s (%d images found), %d usable cores, rounds alternating which side goes first:\n",
                tree.string().c_str(), found, cores);
    print_runs("our scan", ours);
    print_runs("gdcmscanner", theirs);
    // Judged without gdcmscanner's process start when it was measured (in
    // every round), else with it.
    const bool without_start = ratios_without_start.size() == ratios.size();
    const double judged = without_start ? median(ratios_without_start) : median(ratios);
    const bool met = judged <= limit;
    char without_text[32] = "not measured";
    if (without_start)
        std::snprintf(without_text, sizeof without_text, "%.2f", median(ratios_without_start));
    std::printf("  median of the rounds' ratios %.2f with gdcmscanner's process start, %s without it; limit %.1f at "
                "%d cores on the ratio %s it: %s (ours / gdcmscanner; gdcmscanner's median %.3f s, its process "
                "start %.3f s, ours %.3f s)\n",
                median(ratios), without_text, limit, cores, without_start ? "without" : "with", met ? "met" : "MISSED",
                their_median, gdcm_start, our_median);
    if (!met)
        failed = true;
    return our_median;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program sets its heap up, before any thread.
    vemi::core::hold_large_blocks_in_heap();
    auto app = std::make_shared<bench_application>();
    app->manager = vemi::create_dicom_manager(app);
    const int cores = vemi::core::usable_cores();
    std::printf("usable cores: %d\n", cores);

    if (argc > 2 && std::strcmp(argv[1], "--ours") == 0) {
        // One scan of ours alone, for strace and perf.
        const fs::path tree = argv[2];
        warm(tree);
        const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
        const int readers = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
        for (int run = 0; run < runs; ++run) {
            int images = 0;
            const double t = our_scan(app, tree, readers, &images);
            std::printf("%s: %d images in %.3f s\n", tree.string().c_str(), images, t);
        }
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--readers") == 0) {
        const fs::path tree = argv[2];
        warm(tree);
        answer verdict = compare_readers(app, tree, "as the machine is");
        {
            const busy_neighbours neighbours(3, 600);
            verdict = worse(verdict, compare_readers(app, tree, "beside 3 busy processes"));
        }
        return verdict;
    }
    if (argc > 1 && std::strcmp(argv[1], "--small-folders") == 0) {
        const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "vemi_folder_scan_bench";
        const fs::path tree = work / "smallfolders5000";
        make_tree(tree, 5000, true, true);
        warm(tree);
        answer verdict = compare_readers(app, tree, "as the machine is");
        {
            const busy_neighbours neighbours(3, 600);
            verdict = worse(verdict, compare_readers(app, tree, "beside 3 busy processes"));
        }
        return verdict;
    }
    if (argc > 2 && std::strcmp(argv[1], "--folder") == 0) {
        const fs::path tree = argv[2];
        warm(tree);
        const fs::path work = fs::temp_directory_path() / "vemi_folder_scan_bench";
        fs::create_directories(work);
        bool failed = false;
        compare(app, tree, gdcm_process_start(app, work, tree), failed);
        return failed ? 1 : 0;
    }

    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vemi_folder_scan_bench";
    const int sizes[] = {2500, 5000, 10000};
    // "ct": trees of the full CT headers (the older trees, of a short
    // header, are left alone).
    const auto tree_of = [&work](int n) { return work / ("ctexport" + std::to_string(n)); };
    for (int n : sizes)
        make_tree(tree_of(n), n);
    for (int n : sizes)
        warm(tree_of(n));

    // The same 5,000 files without a declared character set (names in the
    // default repertoire).
    const fs::path plain_tree = work / "ctexport5000_plain";
    make_tree(plain_tree, 5000, false);
    warm(plain_tree);

    const fs::path main_tree = tree_of(5000);
    bool failed = false;
    const double start = gdcm_process_start(app, work, main_tree);
    const double our_median = compare(app, main_tree, start, failed);
    compare(app, plain_tree, start, failed);
    // Small folders: every folder hands the readers a few files only.
    const fs::path small_tree = work / "smallfolders5000";
    make_tree(small_tree, 5000, true, true);
    warm(small_tree);
    answer readers_verdict = answer_met;
    for (const fs::path& tree : {main_tree, small_tree}) {
        readers_verdict = worse(readers_verdict, compare_readers(app, tree, "as the machine is"));
        const busy_neighbours neighbours(3, 600);
        readers_verdict = worse(readers_verdict, compare_readers(app, tree, "beside 3 busy processes"));
    }

    std::vector<double> one_reader;
    for (int run = 0; run < 3; ++run)
        one_reader.push_back(our_scan(app, main_tree, 1, nullptr));
    print_runs("one reader", one_reader);
    std::printf("  the chosen %d readers are %.2fx faster than one\n", vemi::folder_scan::chosen_readers(),
                median(one_reader) / our_median);

    for (int n : sizes) {
        std::vector<double> times;
        int images = 0;
        for (int run = 0; run < 3; ++run)
            times.push_back(our_scan(app, tree_of(n), 0, &images));
        std::printf("%5d files (%d images):", n, images);
        for (double t : times)
            std::printf(" %.1f", t * 1e6 / std::max(1, images));
        std::printf(" us per file\n");
    }
    return worse(readers_verdict, failed ? answer_missed : answer_met);
}
