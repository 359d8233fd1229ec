// The facts of real files from other makers (the pydicom package's test
// files, read in place), checked against what pydicom reads from them.

#include "entities_test_support.h"

#include "entities/opened_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>

namespace vemi::test {
namespace {

const char* const pydicom_folder = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";

const char* const oracle_script = R"(
import sys, pydicom
def text(v):
    return '' if v is None else str(v)
for path in sys.argv[1:]:
    d = pydicom.dcmread(path)
    get = lambda key: d[key].value if key in d else None
    position = get('ImagePositionPatient')
    orientation = get('ImageOrientationPatient')
    print(text(get('InstanceNumber')))
    print(text(get('Modality')))
    print(text(get('SOPInstanceUID')))
    print(text(get('Columns')))
    print(text(get('Rows')))
    print(text(get('NumberOfFrames')))
    print(text(get('SliceLocation')))
    print('\\'.join(repr(float(v)) for v in position) if position is not None and len(position) == 3 else '')
    print('1' if orientation is not None and len(orientation) == 6 else '0')
)";

// Nine lines a file, in the order of the script.
constexpr std::size_t lines_per_file = 9;

std::vector<std::string> oracle_lines(const std::vector<std::string>& paths)
{
    const std::string script = (std::filesystem::temp_directory_path() / "vemi_entities_oracle.py").string();
    if (FILE* out = std::fopen(script.c_str(), "w")) {
        std::fputs(oracle_script, out);
        std::fclose(out);
    }
    std::string text;
    std::string command = "/usr/bin/python3 '" + script + "'";
    for (const auto& path : paths)
        command += " '" + path + "'";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using real_files_test = entities_file_test;

TEST_F(real_files_test, facts_match_what_pydicom_reads)
{
    const char* const names[] = {"CT_small.dcm",       "MR_small.dcm",      "MR_small_bigendian.dcm",
                                 "rtdose.dcm",         "liver_1frame.dcm",  "JPEG2000.dcm",
                                 "SC_rgb_rle_2frame.dcm"};
    std::vector<std::string> paths;
    for (const char* name : names) {
        paths.push_back(std::string(pydicom_folder) + name);
        if (!std::filesystem::exists(paths.back()))
            GTEST_SKIP() << paths.back() << " is missing";
    }
    const auto lines = oracle_lines(paths);
    ASSERT_EQ(lines.size(), lines_per_file * paths.size());
    for (std::size_t file = 0; file < paths.size(); ++file) {
        const char* name = names[file];
        const std::string& path = paths[file];
        const std::vector<std::string> expected(lines.begin() + static_cast<long>(file * lines_per_file),
                                                lines.begin() + static_cast<long>((file + 1) * lines_per_file));

        auto f = m_app->m_manager->create_file();
        ASSERT_TRUE(f->load(std::filesystem::path(path).wstring(), 0, 0)) << name;
        auto image = opened_image::create();
        image->set_file(f, 1, -1, -1, 1);

        const int instance = expected[0].empty() ? 2147483647 : std::stoi(expected[0]);
        EXPECT_EQ(image->get_instance_number(), instance) << name;
        EXPECT_EQ(image->get_modality(), std::wstring(expected[1].begin(), expected[1].end())) << name;
        EXPECT_EQ(image->get_sop_instance_uid(), std::wstring(expected[2].begin(), expected[2].end())) << name;
        int columns = 0, rows = 0;
        ASSERT_TRUE(image->get_size(&columns, &rows));
        EXPECT_EQ(columns, std::stoi(expected[3])) << name;
        EXPECT_EQ(rows, std::stoi(expected[4])) << name;
        const int frames = expected[5].empty() ? 1 : std::stoi(expected[5]);
        EXPECT_EQ(image->get_frame_count(), frames < 1 || frames > 49999 ? 1 : frames) << name;
        const double slice = expected[6].empty() ? std::numeric_limits<double>::max() : std::stod(expected[6]);
        EXPECT_DOUBLE_EQ(image->get_slice_position(1), slice) << name;

        double m[16];
        const bool geometry = !expected[7].empty() && expected[8] == "1";
        ASSERT_EQ(image->get_geometry_matrix(m, 1), geometry) << name;
        if (geometry) {
            std::istringstream values(expected[7]);
            for (int i = 0; i < 3; ++i) {
                std::string value;
                std::getline(values, value, '\\');
                EXPECT_EQ(m[12 + i], static_cast<double>(static_cast<float>(std::stod(value)))) << name;
            }
        }
    }
}

} // namespace
} // namespace vemi::test
