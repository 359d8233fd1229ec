// The container's "CLIPBOARD" action on a private X server: a 512 x 256
// image shown in a 300 x 300 box is copied; another program (xclip) reads
// the clipboard as a PNG, which has the image's own size, and its centre
// pixel matches the DICOM toolkit's own rendering (dcm2pnm) at the file's
// window within one grey level.  The pictures stay beside the test output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

// A 512 x 256 MONOCHROME2 image, 12 bits stored, rising 8 a column, with a
// window of centre 2048 and width 4096 (about half a grey level a column).
const char* const write_image_script = R"(
import struct
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.StudyInstanceUID = generate_uid()
ds.SeriesInstanceUID = generate_uid()
ds.PatientName = 'Clipboard^Test'
ds.PatientID = 'CLIP1'
ds.Modality = 'OT'
ds.Rows = 256
ds.Columns = 512
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated = 16
ds.BitsStored = 12
ds.HighBit = 11
ds.PixelRepresentation = 0
ds.WindowCenter = 2048
ds.WindowWidth = 4096
row = struct.pack('<512H', *[x * 8 for x in range(512)])
ds.PixelData = row * 256
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.save_as(sys.argv[1], write_like_original=False)
)";

// The output of a shell command (its standard output), trailing blanks cut.
std::string shell_output(const std::string& command, const std::string& file)
{
    run_shell(command + " > '" + file + "' 2>/dev/null");
    std::string text = read_file(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The grey level (0-255) of the pixel at (x, y) of a picture file.
int grey_at(const std::string& picture, int x, int y, const std::string& scratch)
{
    const std::string value = shell_output("convert '" + picture + "' -colorspace Gray -format '%[fx:int(255*p{" +
                                               std::to_string(x) + "," + std::to_string(y) + "}.r+0.5)]' info:",
                                           scratch);
    return value.empty() ? -1 : std::atoi(value.c_str());
}

TEST(clipboard_copy, the_clipboard_holds_the_image_at_its_own_size_for_other_programs)
{
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(dir);
    const std::string dicom = (dir / "clipboard_512x256.dcm").string();
    const std::string output = (dir / "clipboard_copy.txt").string();
    const std::string copied = (dir / "clipboard_copied.png").string();
    const std::string reference = (dir / "clipboard_dcm2pnm.png").string();
    const std::string scratch = (dir / "clipboard_scratch.txt").string();
    std::filesystem::remove(output);
    std::filesystem::remove(copied);
    ASSERT_TRUE(run_python(write_image_script, dir.string(), dicom));

    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    ::setenv("VEMI_CLIPBOARD_IMAGE", dicom.c_str(), 1);
    child_process program(start_on_display(VEMI_CLIPBOARD_COPY_PROGRAM, x.name, output.c_str()));
    ::unsetenv("VEMI_CLIPBOARD_IMAGE");
    ASSERT_GT(program.pid(), 0);
    int ox = 0, oy = 0;
    const Window window = wait_for_program_window(x, output, "copied", "VEMI clipboard", ox, oy);
    ASSERT_NE(window, 0u) << read_file(output);
    EXPECT_NE(read_file(output).find("copied 512x256"), std::string::npos) << read_file(output);
    wait_until_still(x.display.get());
    run_shell("DISPLAY=" + x.name + " import -window " + std::to_string(window) + " '" +
              (dir / "clipboard_copy_window.png").string() + "'");

    // Another program asks for the clipboard as a PNG picture.
    ASSERT_EQ(run_shell("DISPLAY=" + x.name + " timeout 20 xclip -selection clipboard -t image/png -o > '" + copied +
                        "'"),
              0);
    EXPECT_EQ(shell_output("identify -format '%w %h' '" + copied + "'", scratch), "512 256");

    // The toolkit's rendering at the file's first window.
    ASSERT_EQ(run_shell("dcm2pnm --write-png +Wi 1 '" + dicom + "' '" + reference + "'"), 0);
    EXPECT_EQ(shell_output("identify -format '%w %h' '" + reference + "'", scratch), "512 256");
    const int ours = grey_at(copied, 256, 128, scratch);
    const int theirs = grey_at(reference, 256, 128, scratch);
    ASSERT_GE(ours, 0);
    ASSERT_GE(theirs, 0);
    EXPECT_LE(std::abs(ours - theirs), 1) << "ours " << ours << ", dcm2pnm " << theirs;
    // Not a flat picture: the ramp runs dark to bright across the image.
    EXPECT_LT(grey_at(copied, 8, 128, scratch), 20);
    EXPECT_GT(grey_at(copied, 503, 128, scratch), 235);

    run_shell("DISPLAY=" + x.name + " xdotool windowfocus --sync " + std::to_string(window) + " key q");
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    std::filesystem::remove(scratch);
}

} // namespace
