#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "dicom/dicom_manager.h"
#include "sources/folder/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace vemi::test {
namespace {

class scan_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return manager; }
    localisation_table table;
    std::shared_ptr<dicom_manager> manager;
};

struct dumped_image
{
    std::vector<std::wstring> fields; // as the generator's header describes
};

// Writes the generated folder once per test program run.
class folder_scan_test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::filesystem::temp_directory_path() / ("vemi_scan_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        const std::string dump = folder.string() + ".tsv";
        const std::string command = std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR +
                                    "/tests/sources/folder/make_scan_folder.py '" + folder.string() + "' '" +
                                    dump + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(dump);
        std::string line;
        while (std::getline(in, line)) {
            dumped_image image;
            std::stringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t'))
                image.fields.push_back(from_utf8(cell));
            while (image.fields.size() < 12)
                image.fields.emplace_back();
            images.push_back(image);
        }
        std::filesystem::remove(dump);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    void SetUp() override
    {
        app = std::make_shared<scan_application>();
        app->manager = create_dicom_manager(app);
    }
    void TearDown() override { app->manager.reset(); }

    folder_scan_result scan(bool cancelled = false)
    {
        folder_scan scanner(app->manager, L"F1");
        std::atomic<bool> cancel{cancelled};
        return scanner.run(folder.wstring(), cancel);
    }

    static inline std::filesystem::path folder;
    static inline std::vector<dumped_image> images;
    std::shared_ptr<scan_application> app;
};

TEST_F(folder_scan_test, records_equal_the_dump)
{
    ASSERT_EQ(images.size(), 8u);
    auto result = scan();
    EXPECT_EQ(result.found, static_cast<int>(images.size()));
    EXPECT_FALSE(result.cancelled);

    // Every image record by SOP instance UID, with its series, study and patient.
    struct found_image
    {
        std::shared_ptr<db::image_base> image;
        std::shared_ptr<db::series_base> series;
        std::shared_ptr<db::study_base> study;
        std::shared_ptr<db::patient_base> patient;
    };
    std::map<std::wstring, found_image> by_sop;
    std::vector<std::wstring> patient_ids;
    for (const auto& patient : result.patients) {
        patient_ids.push_back(patient->header().id);
        EXPECT_EQ(patient->header().pair1_text, L"F1");
        ASSERT_EQ(patient->children().size(), 1u) << "one study per patient";
        auto study = std::dynamic_pointer_cast<db::study_base>(patient->children()[0]);
        ASSERT_TRUE(study);
        int images_in_study = 0;
        for (const auto& s : study->children()) {
            auto series = std::dynamic_pointer_cast<db::series_base>(s);
            ASSERT_TRUE(series);
            EXPECT_EQ(series->image_count, static_cast<int>(series->children().size()));
            int last_instance = -1;
            for (const auto& i : series->children()) {
                auto image = std::dynamic_pointer_cast<db::image_base>(i);
                ASSERT_TRUE(image);
                EXPECT_LE(last_instance, image->instance_number) << "images by instance number";
                last_instance = image->instance_number;
                by_sop[image->header().id] = {image, series, study, patient};
                ++images_in_study;
            }
        }
        EXPECT_EQ(study->image_count, images_in_study);
        EXPECT_EQ(study->series_count, static_cast<int>(study->children().size()));
    }

    // The walk takes each folder's entries in name order: image sequence
    // numbers follow the paths' byte order.
    std::vector<std::string> paths;
    for (const auto& d : images)
        paths.push_back(to_utf8(d.fields[0]));
    std::sort(paths.begin(), paths.end());

    for (const auto& d : images) {
        const auto& f = d.fields;
        SCOPED_TRACE(to_utf8(f[0]));
        auto it = by_sop.find(f[5]);
        ASSERT_NE(it, by_sop.end());
        const auto& r = it->second;
        EXPECT_EQ(r.image->file_path, f[0]);
        if (f[1].empty())
            EXPECT_EQ(r.patient->header().id.rfind(L"NoPatientID - ", 0), 0u) << to_utf8(r.patient->header().id);
        else
            EXPECT_EQ(r.patient->header().id, f[1]);
        EXPECT_EQ(r.patient->name_alphabetic, f[2]);
        EXPECT_EQ(r.study->header().id, f[3]);
        EXPECT_EQ(r.series->header().id, f[4]);
        EXPECT_EQ(r.image->instance_number, wstring_to_int(f[6]));
        EXPECT_EQ(r.series->modality, f[7]);
        EXPECT_EQ(r.series->description, f[8]);
        EXPECT_EQ(r.study->description, f[9]);
        EXPECT_EQ(r.image->rows, wstring_to_int(f[10]));
        EXPECT_EQ(r.image->columns, wstring_to_int(f[11]));
        const auto pos = std::find(paths.begin(), paths.end(), to_utf8(f[0])) - paths.begin();
        EXPECT_EQ(r.image->header().value, pos + 1);
        EXPECT_EQ(r.series->reference_file.empty(), false);
    }

    // One patient record per study, in the order the studies were first met.
    ASSERT_EQ(result.patients.size(), 5u);
    EXPECT_EQ(std::count(patient_ids.begin(), patient_ids.end(), L"P2"), 2);
    for (std::size_t i = 0; i < result.patients.size(); ++i)
        EXPECT_EQ(result.patients[i]->header().value, static_cast<std::int64_t>(i + 1));

    // The series whose first image's folder holds "<series uid>.spr".
    int with_properties = 0;
    for (const auto& [sop, r] : by_sop)
        if (r.series->has_properties) {
            ++with_properties;
            EXPECT_EQ(std::filesystem::path(r.series->properties_file).filename().wstring(),
                      r.series->header().id + L".spr");
            EXPECT_TRUE(std::filesystem::exists(r.series->properties_file));
        }
    EXPECT_EQ(with_properties, 3); // the three images of that series

    // Junk, the truncated copy, the DICOMDIR and the .spr file are skipped;
    // the FIFO is never opened for reading; the link loop is entered once.
    EXPECT_EQ(result.skip_count(folder_skip::not_regular), 1);
    EXPECT_EQ(result.skip_count(folder_skip::not_dicom) + result.skip_count(folder_skip::no_pixel_data), 4);
    EXPECT_EQ(result.skip_count(folder_skip::folder_seen), 1);
}

// Every record's kind, identifier and sequence number, depth first, and the
// images' paths and instance numbers.
std::wstring signature(const db::item_base<wchar_t>& item)
{
    std::wstring out = std::to_wstring(item.kind()) + L":" + item.header().id + L"#" +
                       std::to_wstring(item.header().value);
    if (auto image = dynamic_cast<const db::image_base*>(&item))
        out += L"@" + image->file_path + L"/" + std::to_wstring(image->instance_number);
    out += L"(";
    for (const auto& child : item.children())
        out += signature(*child);
    return out + L")";
}

TEST_F(folder_scan_test, one_and_n_scans_give_equal_records)
{
    auto first = scan();
    auto second = scan();
    ASSERT_EQ(first.patients.size(), second.patients.size());
    for (std::size_t i = 0; i < first.patients.size(); ++i)
        EXPECT_EQ(signature(*first.patients[i]), signature(*second.patients[i])) << i;
}

TEST_F(folder_scan_test, cancelled_before_the_first_entry_finds_nothing)
{
    auto result = scan(true);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.found, 0);
    EXPECT_TRUE(result.patients.empty());
}

TEST_F(folder_scan_test, progress_reports_the_final_count)
{
    folder_scan scanner(app->manager, L"F1");
    std::vector<std::int32_t> counts;
    scanner.set_progress([&](const std::wstring&, std::int32_t found) { counts.push_back(found); });
    std::atomic<bool> cancel{false};
    auto result = scanner.run(folder.wstring(), cancel);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), result.found);
}

} // namespace
} // namespace vemi::test
