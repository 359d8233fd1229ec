#pragma once

// What the end-to-end tests of the viewer need to open a study in the real
// program: a program folder with a study written by pydicom into its
// DICOMIMG folder, the double click on the study's row in the database
// page, and the grey levels read back from the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace vemi::testing::e2e {

namespace fs = std::filesystem;

// The first row of the database page's study list and an x inside it.
constexpr int first_row_top = 155;
constexpr int study_x = 450;

// The grey levels of one row of the screen, from x0 to x1 (a pixel that is
// not grey reads -1).
inline std::vector<int> grey_row(Display* display, int y, int x0, int x1)
{
    std::vector<int> out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x0, y, unsigned(x1 - x0), 1, AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int x = 0; x < x1 - x0; ++x) {
        const unsigned long p = XGetPixel(image, x, 0) & 0xFFFFFF;
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        out.push_back(r == g && g == b ? r : -1);
    }
    XDestroyImage(image);
    return out;
}

// The whole screen (or its top left width x height) as one picture.
struct screen_picture
{
    XImage* image = nullptr;
    explicit screen_picture(Display* display, int width = 1280, int height = 1024)
        : image(XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(width), unsigned(height), AllPlanes,
                          ZPixmap))
    {
    }
    ~screen_picture()
    {
        if (image)
            XDestroyImage(image);
    }
    screen_picture(const screen_picture&) = delete;
    screen_picture& operator=(const screen_picture&) = delete;
    unsigned long at(int x, int y) const { return XGetPixel(image, x, y) & 0xFFFFFF; }
};

// The runs of at least `shortest` pixels within 4 grey levels of `level`
// along the row: how many boxes of that image the row crosses (the history
// bar's panel and thumbnails, greys too, are narrower than 200 pixels).
inline int runs_of(const std::vector<int>& row, int level, int shortest = 200)
{
    int runs = 0, length = 0;
    for (int g : row) {
        if (g >= 0 && std::abs(g - level) <= 4) {
            if (++length == shortest)
                ++runs;
        } else {
            length = 0;
        }
    }
    return runs;
}

// Python (pydicom) that writes one CT study into the folder given as its
// argument: for each entry of `series` (a Python sequence of (series number,
// series time, pixel values)), one 128 x 128 image of each value, all with
// the window 500 / 1000.
inline std::string ct_study_script(const std::string& patient_id, const std::string& patient_name,
                                   const std::string& date, const std::string& series)
{
    return "import sys, struct, pydicom\n"
           "from pydicom.uid import generate_uid\n"
           "src = '/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm'\n"
           "study = generate_uid()\n"
           "for number, time, values in " + series + ":\n"
           "    series = generate_uid()\n"
           "    for index, value in enumerate(values):\n"
           "        ds = pydicom.dcmread(src)\n"
           "        ds.PatientID = '" + patient_id + "'\n"
           "        ds.PatientName = '" + patient_name + "'\n"
           "        ds.StudyInstanceUID = study\n"
           "        ds.StudyDate = '" + date + "'\n"
           "        ds.Modality = 'CT'\n"
           "        ds.SeriesInstanceUID = series\n"
           "        ds.SeriesNumber = number\n"
           "        ds.SeriesDescription = 'Series %d' % number\n"
           "        ds.SeriesDate = '" + date + "'\n"
           "        ds.SeriesTime = time\n"
           "        ds.InstanceNumber = index + 1\n"
           "        ds.SOPInstanceUID = generate_uid()\n"
           "        ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID\n"
           "        ds.Rows = 128\n"
           "        ds.Columns = 128\n"
           "        ds.BitsAllocated = 16\n"
           "        ds.BitsStored = 16\n"
           "        ds.HighBit = 15\n"
           "        ds.PixelRepresentation = 0\n"
           "        ds.RescaleSlope = 1\n"
           "        ds.RescaleIntercept = 0\n"
           "        ds.WindowCenter = 500\n"
           "        ds.WindowWidth = 1000\n"
           "        ds.ImagePositionPatient = [0, 0, index * 5]\n"
           "        ds.PixelData = struct.pack('<%dH' % (128 * 128), *([value] * (128 * 128)))\n"
           "        ds.save_as('%s/s%d_%d.dcm' % (sys.argv[1], number, index))\n";
}

// Python (pydicom) that defines series_image(study, series, index,
// patient_id, patient_name, date, number, description): pydicom's
// CT_small.dcm made image `index` (0, 1, ...) of a series of 128 x 128
// images 5 mm apart, with a new SOP Instance UID and without the file's
// window and rescale (the script that follows sets its own).
inline const std::string series_image_python = R"(import pydicom
from pydicom.uid import generate_uid
def series_image(study, series, index, patient_id, patient_name, date, number, description):
    ds = pydicom.dcmread('/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm')
    for keyword in ('WindowCenter', 'WindowWidth', 'RescaleIntercept', 'RescaleSlope', 'RescaleType'):
        if keyword in ds:
            delattr(ds, keyword)
    ds.PatientID = patient_id
    ds.PatientName = patient_name
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    ds.SeriesNumber = number
    ds.SeriesDescription = description
    ds.StudyDate = date
    ds.InstanceNumber = index + 1
    ds.ImagePositionPatient = [0, 0, index * 5]
    ds.SOPInstanceUID = generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.Rows = 128
    ds.Columns = 128
    return ds
)";

// Python that writes a 40-frame ultrasound (scripts/ultrasound_study.py:
// 30 frames per second by its Cine Rate and Frame Time, frame f a flat grey
// of 100 + 3 f), as it stands or compressed ("jpeg": JPEG Baseline, "j2k":
// JPEG 2000 lossless), into the folder given as its argument.
inline std::string ultrasound_study_script(const std::string& compression = {})
{
    return std::string("import subprocess, sys\nsubprocess.run(['/usr/bin/python3', '") + VEMI_E2E_SCRIPTS_DIR +
           "/ultrasound_study.py', sys.argv[1]" + (compression.empty() ? "" : ", '" + compression + "'") +
           "], check=True)\n";
}

// A program folder with the study in DICOMIMG and the settings given.
struct program_folder
{
    fs::path root, bin, media;

    // `study_script` (Python with pydicom) writes the study into the folder
    // given as its argument.
    bool make(const char* prefix, const std::string& settings, bool with_protocol, const std::string& study_script)
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        root = pattern;
        bin = root / "bin";
        media = root / "DICOMIMG";
        fs::create_directories(bin);
        fs::create_directories(media);
        if (!run_python(study_script, media.string(), media.string()))
            return false;
        std::error_code error;
        fs::create_hard_link(VEMI_EXECUTABLE, bin / "vemi", error);
        if (error)
            fs::copy_file(VEMI_EXECUTABLE, bin / "vemi");
        // The site preferences the build writes beside the program go with
        // it, as an installation holds them.
        fs::copy_file(fs::path(VEMI_EXECUTABLE).parent_path() / "site_user_preferences.cfg",
                      bin / "site_user_preferences.cfg", error);
        if (error)
            return false;
        std::ofstream(bin / "vemi_settings.xml") << settings;
        if (with_protocol)
            return run_shell(std::string("'") + VEMI_WRITE_HP_PREFERENCES_PROGRAM + "' '" + bin.string() + "'") == 0;
        return true;
    }
    ~program_folder()
    {
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
};

inline const char* const plain_settings = "<?xml version='1.0' encoding='UTF-8'?>\n<root></root>\n";

// Starts the program, waits for its frame and the study's row, and
// double-clicks the study; the frame once the viewer's page came, or 0.
inline Window open_the_study(const x_display& x, child_process& program, const program_folder& folder,
                             const std::string& errors)
{
    Display* display = x.display.get();
    program.adopt(start_with_errors((folder.bin / "vemi").string(), x.name, errors));
    if (program.pid() <= 0)
        return 0;
    Window frame = 0;
    if (!poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s))
        return 0;
    // The study's row draws its name in light text once the scan is done.
    const auto row_shown = [&] {
        for (int x = 355; x < 640; ++x) {
            const unsigned long p = pixel_at(display, frame, x, first_row_top + 10);
            if (((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0)
                return true;
        }
        return false;
    };
    if (!poll_until(row_shown, 30s))
        return 0;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), study_x, first_row_top + 10, &rx, &ry, &child);
    return double_click_to_open(x, frame, rx, ry) ? frame : 0;
}

inline fs::path output_folder()
{
    const fs::path out = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out);
    return out;
}

inline bool has_pydicom()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

} // namespace vemi::testing::e2e
