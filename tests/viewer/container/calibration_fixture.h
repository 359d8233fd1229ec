#pragma once

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "support/temp_folder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Series written by pydicom into a temporary folder for the calibration
// tests, read back through the DICOM layer.
namespace vemi::viewer::testing {

inline bool pydicom_available()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

struct written_series
{
    std::shared_ptr<opened_series> series;
    std::vector<std::shared_ptr<opened_image>> images;
    // The positions pydicom read back, by file name (empty without one).
    std::map<std::string, std::vector<double>> positions;
};

// Writes the files a JSON list describes (see write_calibration_series.py)
// and opens them into one series, in list order; no series on failure.
inline written_series write_series(const std::filesystem::path& folder, const std::string& json)
{
    written_series out;
    const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                "/tests/viewer/container/write_calibration_series.py\" \"" +
                                folder.string() + "\" '" + json + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::string printed;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        printed += buffer;
    if (::pclose(pipe) != 0)
        return out;
    static const auto dicom = create_dicom_manager(nullptr);
    std::istringstream lines(printed);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        names.push_back(name);
        double v = 0;
        while (fields >> v)
            out.positions[name].push_back(v);
    }
    auto series = opened_series::create();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto file = dicom->create_file();
        if (!file || !file->load((folder / names[i]).wstring(), 0, 0))
            return {};
        auto image = opened_image::create();
        image->set_file(file, 1, -1, -1, 0);
        series->set_image(image, int(i), int(names.size()));
        out.images.push_back(image);
    }
    out.series = series;
    return out;
}

// The JSON entry of one slice.
inline std::string slice(const std::string& name, double z, const std::string& more = R"("spacing": [0.3, 0.3])")
{
    std::ostringstream s;
    s << R"({"name": ")" << name << R"(", "position": [-100, -120, )" << z << "]" << (more.empty() ? "" : ", ")
      << more << "}";
    return s.str();
}

} // namespace vemi::viewer::testing
