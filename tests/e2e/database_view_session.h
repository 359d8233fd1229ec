#pragma once

// The database page of the real program over a folder source: a program
// folder of its own beside "DICOMIMG" with pydicom-made studies, a private X
// server, the studies list's place on the screen and its rows read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The studies list inside the folder source's area (display scale 1): the
// area starts right of the 250-pixel source bar below the toolbar and its
// title strip; the list's header and filter band are 20 pixels each.
constexpr int band_y = 144;
constexpr int first_row_top = 155;
constexpr int row_height = 20;
constexpr int name_left = 355, name_right = 640;
constexpr unsigned long even_stripe = 0x4D4D4D, odd_stripe = 0x525252;

// Two patients and three studies from pydicom's CT_small.dcm; ALPHA's first
// study holds two series.  With `ampersand`, that study and its first series
// are described "CHEST & ABDOMEN".
inline bool write_studies(const fs::path& folder, bool ampersand = false)
{
    const std::string described = ampersand ? "CHEST & ABDOMEN" : "";
    const std::string script = "described = '" + described + "'\n" + R"(
import sys, pydicom
from pydicom.uid import generate_uid
src = '/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm'
def write(name, pid, patient, study, number, desc, date):
    ds = pydicom.dcmread(src)
    ds.PatientID = pid
    ds.PatientName = patient
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = generate_uid()
    ds.SeriesNumber = number
    ds.SeriesDescription = desc
    ds.StudyDate = date
    if described and name == 'a1_s1.dcm':
        ds.SeriesDescription = described
    if described and study == a1:
        ds.StudyDescription = described
    ds.SOPInstanceUID = generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.save_as(sys.argv[1] + '/' + name)
a1, a2, b1 = generate_uid(), generate_uid(), generate_uid()
write('a1_s1.dcm', 'PA', 'ALPHA^ANNE', a1, 1, 'First', '20240105')
write('a1_s2.dcm', 'PA', 'ALPHA^ANNE', a1, 2, 'Second', '20240105')
write('a2_s1.dcm', 'PA', 'ALPHA^ANNE', a2, 1, 'Later', '20240310')
write('b1_s1.dcm', 'PB', 'BRAVO^BEN', b1, 1, 'Only', '20240220')
)";
    return run_python(script, folder.string(), folder.string());
}

inline bool is_text(unsigned long p)
{
    return ((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) >= 0xB0;
}

// Whether row `row` of the list draws a name (light text over its stripe).
inline bool row_has_name(Display* display, Window frame, int row)
{
    const int y = first_row_top + row * row_height + row_height / 2;
    for (int x = name_left; x < name_right; x += 1)
        if (is_text(pixel_at(display, frame, x, y)))
            return true;
    return false;
}

// The rows from the top that show a name, over the theme's stripes.
inline int shown_rows(Display* display, Window frame)
{
    int rows = 0;
    while (rows < 20 && row_has_name(display, frame, rows))
        ++rows;
    return rows;
}

inline fs::path output_folder()
{
    return fs::path(VEMI_BINARY_DIR) / "e2e_output";
}

// Every regular file under `folder` (none when it cannot be read).
inline std::vector<fs::path> files_under(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path());
    return files;
}

// The program in a folder of its own beside "DICOMIMG" holding the
// studies, on a private X server, with its frame found.
struct view_session
{
    fs::path folder, media;
    x_display x;
    Display* display = nullptr;
    std::optional<child_process> program;
    Window frame = 0;
    std::string xdo;

    // Whether ALPHA's first study and series are described with an '&'.
    bool ampersand = false;
    // The X server's screen (Xvfb's geometry).
    const char* screen = "1280x1024x24";

    // False (with the failure recorded) when a step of the start failed.
    bool start(const char* errors_name)
    {
        const fs::path out_dir = output_folder();
        fs::create_directories(out_dir);
        char pattern[] = "/tmp/vemi_e2e_view_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "no scratch folder";
            return false;
        }
        folder = pattern;
        const fs::path bin = folder / "bin";
        media = folder / "DICOMIMG";
        fs::create_directories(bin);
        fs::create_directories(media);
        if (!write_studies(media, ampersand)) {
            ADD_FAILURE() << "pydicom did not write the studies";
            return false;
        }
        const fs::path binary = bin / "vemi";
        std::error_code error;
        fs::create_hard_link(VEMI_EXECUTABLE, binary, error);
        if (error)
            fs::copy_file(VEMI_EXECUTABLE, binary);
        std::ofstream(bin / "vemi_settings.xml") << "<?xml version='1.0' encoding='UTF-8'?>\n<root></root>\n";
        if (!x.open(screen)) {
            ADD_FAILURE() << "Xvfb did not start";
            return false;
        }
        display = x.display.get();
        program.emplace(start_with_errors(binary.string(), x.name, (out_dir / errors_name).string()));
        if (program->pid() <= 0) {
            ADD_FAILURE() << "the program did not start";
            return false;
        }
        if (!poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s)) {
            ADD_FAILURE() << "no frame";
            return false;
        }
        xdo = "DISPLAY=" + x.name + " xdotool ";
        return true;
    }

    // Moves the pointer to a point of the frame and clicks `button`
    // (xdotool's click arguments).
    int click(int fx, int fy, const std::string& button)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), fx, fy, &rx, &ry, &child);
        return run_shell(xdo + "mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " click " + button);
    }

    // Right-clicks a point of the frame; true once its menu is drawn.
    bool open_menu(int fx, int fy)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), fx, fy, &rx, &ry, &child);
        return open_context_menu(x, rx, ry);
    }

    // Types `text` into the studies list's filter band and Return; true
    // once `rows` rows are shown. The band takes the keys once its editor
    // is drawn; a filter the keys missed is typed again (over what the band
    // holds: typing it twice asks the same search).
    bool filter_by(const std::string& text, int rows)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int rx = 0, ry = 0;
            Window child = 0;
            XTranslateCoordinates(display, frame, DefaultRootWindow(display), 300, band_y - 8, &rx, &ry, &child);
            const std::vector<unsigned long> band = screen_pixels(display, rx, ry, 400, 16);
            click(450, band_y, "1");
            poll_until([&] { return screen_pixels(display, rx, ry, 400, 16) != band; }, 10s);
            run_shell(xdo + "key ctrl+a");
            run_shell(xdo + "type '" + text + "'");
            run_shell(xdo + "key Return");
            if (poll_until([&] { return shown_rows(display, frame) == rows; }, 20s))
                return true;
        }
        return false;
    }

    // Quits through the quit question; the scratch folder goes.
    void quit()
    {
        const std::optional<int> status = quit_through_question(x, frame, *program);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    ~view_session()
    {
        std::error_code error;
        if (!folder.empty())
            fs::remove_all(folder, error);
    }
};

// The distinct grey levels (equal channels) read on a grid of the frame's
// rectangle: an image of a CT slice draws many, the lists a few.
inline std::size_t grey_levels(Display* display, Window frame, int left, int top, int right, int bottom)
{
    std::set<unsigned long> levels;
    for (int y = top; y < bottom; y += 4)
        for (int x = left; x < right; x += 4) {
            const unsigned long p = pixel_at(display, frame, x, y);
            if (((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF))
                levels.insert(p & 0xFF);
        }
    return levels.size();
}

} // namespace
