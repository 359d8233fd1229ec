#pragma once
// Mammography images written by pydicom in a test's folder, opened as the
// download path opens them, and series of them.
#include "controller_2d_fixture.h"
#include "support/temp_folder.h"

#include "db/items/records.h"
#include "viewer/container/controllers/container_controller_mammo.h"

#include <cstdlib>
#include <string>

namespace vemi::viewer::testing {

inline bool have_pydicom()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

// Writes the images a JSON list describes (see write_mammo_images.py).
inline bool write_mammo_images(const std::filesystem::path& folder, const std::string& json)
{
    const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                "/tests/viewer/container/controllers/write_mammo_images.py\" \"" +
                                folder.string() + "\" '" + json + "'";
    return std::system(command.c_str()) == 0;
}

// An image read from `path`, received without error.
inline std::shared_ptr<opened_image> open_image_file(controller_world& w, const std::filesystem::path& path)
{
    auto file = w.app->dicom->create_file();
    if (!file || !file->load(path.wstring(), 0, 0))
        return nullptr;
    auto image = opened_image::create();
    image->set_file(file, 1, -1, -1, 0);
    image->set_status(operation_result{0, 0, {}});
    return image;
}

// One file for write_and_open: its name without ".dcm" and the JSON members
// of its tags (see write_mammo_images.py).
struct mammo_file
{
    std::string name;
    std::string tags;
};

// Writes `files` into `folder` and opens them, in order; empty when one
// cannot be written or read.
inline std::vector<std::shared_ptr<opened_image>> write_and_open(controller_world& w,
                                                                 const std::filesystem::path& folder,
                                                                 const std::vector<mammo_file>& files)
{
    std::string json;
    for (const auto& f : files)
        json += std::string(json.empty() ? "[" : ", ") + R"({"name": ")" + f.name + R"(.dcm", )" + f.tags + "}";
    std::vector<std::shared_ptr<opened_image>> out;
    if (!write_mammo_images(folder, json + "]"))
        return {};
    for (const auto& f : files) {
        out.push_back(open_image_file(w, folder / (f.name + ".dcm")));
        if (!out.back())
            return {};
    }
    return out;
}

// A series of modality `modality` in result state `state`, holding
// `images` in their slots (null slots stay empty) out of `count`.
inline std::shared_ptr<opened_series> mammo_series(const std::vector<std::shared_ptr<opened_image>>& images,
                                                   int state, int count = -1, const wchar_t* modality = L"MG")
{
    auto s = opened_series::create();
    auto record = db::series_base::create();
    record->modality = modality;
    s->set_record(record);
    const int total = count < 0 ? int(images.size()) : count;
    for (int i = 0; i < int(images.size()); ++i)
        if (images[std::size_t(i)])
            s->set_image(images[std::size_t(i)], i, total);
    s->set_status(operation_result{state, 0, {}});
    return s;
}

inline std::shared_ptr<container_controller_mammo> mammo_of(controller_world& w)
{
    return std::dynamic_pointer_cast<container_controller_mammo>(w.controller);
}

} // namespace vemi::viewer::testing
