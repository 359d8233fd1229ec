// What an edited colour LUT and opacity table do to an image: a 256 x 1
// ramp written by pydicom, rendered through create_dicom_image and
// make_bitmap grey, with the LUT and with the opacity table as the editors'
// bars leave them; every column is the entry of its grey level in the
// tables that a Python oracle builds from the items' points (linear between
// points, an exact half rounding down).
#include "editor_fixture.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/opacity_table_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "graphics/preset_adapters.h"
#include "platform/bitmap.h"
#include "support/temp_folder.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace vemi::testing {
namespace {

class rendering_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    localisation_table table = core::load_builtin_localisation_table(L"EN");
    std::shared_ptr<dicom_manager> manager;
};

// Writes ramp.dcm (256 x 1, 8 bits, values 0 to 255); for the points given
// as "position r g b" lines in points.txt, oracle.txt: 256 lines of the
// red, green and blue table entries; for the "position value" lines of
// opacity.txt, opacity_oracle.txt: 256 lines of the opacity table.
const char* const ramp_and_oracle = R"(
import sys, pathlib
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
folder = pathlib.Path(sys.argv[1])
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.SOPClassUID = meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.Modality = 'OT'
ds.Rows, ds.Columns = 1, 256
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
ds.PixelData = bytes(range(256))
ds.save_as(str(folder / 'ramp.dcm'), write_like_original=False)

def entry(v):
    if not v > 0:
        return 0
    if v >= 255:
        return 255
    whole = int(v)
    return min(255, whole + (1 if v - whole > 0.5 else 0))

points = [list(map(int, l.split())) for l in (folder / 'points.txt').read_text().splitlines() if l.strip()]
table = [[0, 0, 0] for _ in range(256)]
for (p1, *a), (p2, *b) in zip(points, points[1:]):
    for k in range(p2 - p1 + 1):
        for c in range(3):
            table[p1 + k][c] = entry(a[c] + (b[c] - a[c]) * k / (p2 - p1))
(folder / 'oracle.txt').write_text(''.join('%d %d %d\n' % tuple(t) for t in table))

opacity = [l.split() for l in (folder / 'opacity.txt').read_text().splitlines() if l.strip()]
opacity = [(int(p), float(v)) for p, v in opacity]
grey = [0] * 256
for (p1, a), (p2, b) in zip(opacity, opacity[1:]):
    for k in range(p2 - p1 + 1):
        grey[p1 + k] = entry(255 * (a + (b - a) * k / (p2 - p1)))
(folder / 'opacity_oracle.txt').write_text(''.join('%d\n' % g for g in grey))
)";

std::vector<std::array<int, 3>> rendered_row(dicom_image& image)
{
    std::vector<std::array<int, 3>> row;
    const auto bitmap = image.make_bitmap(24, 0, nullptr);
    if (!bitmap)
        return row;
    platform::bitmap rgb = bitmap->converted(platform::pixel_format::bgr24);
    if (!rgb.lock())
        return row;
    for (int x = 0; x < rgb.width(); ++x) {
        const std::uint8_t* p = rgb.bits() + x * 3;
        row.push_back({p[2], p[1], p[0]});
    }
    rgb.unlock();
    return row;
}

TEST(EditorRendering, EditedColourLutAndOpacityTableMapTheRampAsTheOracleSays)
{
    // The LUT as the editor leaves it: a point added at 128 and recoloured,
    // one at 40 (the bar's set_point and set_selected_color).
    auto lut = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"cl-1", L"Edited");
    lut->set_point(128, 0, 0, 0, true);
    lut->set_point(128, 255, 0, 0, true);
    lut->set_point(40, 10, 200, 31, true);

    // The opacity table as the bar leaves it: a point added at 90 and
    // dragged to 100 and up to 0.75.
    auto table = db::oopacity_table_base_1_0_0_0<wchar_t>::create(L"OT", L"1.0.0.0", L"ot-1", L"Edited");
    table->set_point(90, 0.2, true);
    ASSERT_TRUE(table->move_point(90, 100, 0.75, true));

    test::temp_folder folder;
    {
        std::ofstream points(folder.path() / "points.txt");
        for (int i = 0; i < lut->get_point_count(); ++i) {
            std::int32_t p = 0;
            std::uint8_t r = 0, g = 0, b = 0;
            lut->get_point(i, p, r, g, b);
            points << p << ' ' << int(r) << ' ' << int(g) << ' ' << int(b) << '\n';
        }
        std::ofstream(folder.path() / "oracle.py") << ramp_and_oracle;
        std::ofstream opacity(folder.path() / "opacity.txt");
        opacity.precision(17);
        for (int i = 0; i < table->get_point_count(); ++i) {
            std::int32_t p = 0;
            double v = 0;
            table->get_point(i, p, v);
            opacity << p << ' ' << v << '\n';
        }
    }
    const std::string command =
        "/usr/bin/python3 '" + (folder.path() / "oracle.py").string() + "' '" + folder.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::array<int, 3>> oracle;
    {
        std::ifstream in(folder.path() / "oracle.txt");
        std::array<int, 3> t{};
        while (in >> t[0] >> t[1] >> t[2])
            oracle.push_back(t);
    }
    ASSERT_EQ(oracle.size(), 256u);

    auto app = std::make_shared<rendering_application>();
    app->manager = create_dicom_manager(app);
    auto file = app->manager->create_file();
    ASSERT_TRUE(file->load((folder.path() / "ramp.dcm").wstring(), 0, 0));
    auto image = create_dicom_image(file, 0, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->set_color_window(127.5, 256));
    const auto grey = rendered_row(*image);
    ASSERT_EQ(grey.size(), 256u);
    std::set<int> levels;
    for (const auto& p : grey)
        levels.insert(p[0]);
    EXPECT_GT(levels.size(), 250u) << "the ramp spans the grey levels";
    // The image keeps its preset weakly: the caller holds it.
    const auto preset = graphics::make_color_lut_preset(lut);
    image->set_color_lut(preset);
    const auto coloured = rendered_row(*image);
    ASSERT_EQ(coloured.size(), 256u);
    for (int x = 0; x < 256; ++x) {
        const int level = grey[std::size_t(x)][0];
        EXPECT_EQ(coloured[std::size_t(x)], oracle[std::size_t(level)]) << "column " << x << ", grey " << level;
    }

    std::vector<int> opacity_oracle;
    {
        std::ifstream in(folder.path() / "opacity_oracle.txt");
        int g = 0;
        while (in >> g)
            opacity_oracle.push_back(g);
    }
    ASSERT_EQ(opacity_oracle.size(), 256u);
    image->set_color_lut(nullptr);
    const auto opacity_preset = graphics::make_opacity_table_preset(table);
    image->set_opacity_table(opacity_preset);
    const auto weighted = rendered_row(*image);
    ASSERT_EQ(weighted.size(), 256u);
    for (int x = 0; x < 256; ++x) {
        const int g = opacity_oracle[std::size_t(grey[std::size_t(x)][0])];
        EXPECT_EQ(weighted[std::size_t(x)], (std::array<int, 3>{g, g, g})) << "column " << x;
    }
    image.reset();
    file.reset();
    app->manager.reset();
}

} // namespace
} // namespace vemi::testing
