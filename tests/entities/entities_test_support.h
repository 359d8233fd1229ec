#pragma once

// Helpers of the opened-entity tests: an application with a DICOM manager,
// preference sets and a list of opened patients; records; DICOM files made
// with the toolkit in a temporary folder; a log of releases.

#include "support/temp_folder.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vemi::test {

class entities_test_application : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return m_manager; }
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = m_site_set;
        return m_user_set;
    }
    void get_opened_patients(std::list<std::shared_ptr<opened_patient>>& out) const override
    {
        out.insert(out.end(), m_patients.begin(), m_patients.end());
    }

    std::shared_ptr<dicom_manager> m_manager;
    std::shared_ptr<preference_set> m_user_set;
    std::shared_ptr<preference_set> m_site_set;
    std::list<std::shared_ptr<opened_patient>> m_patients;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// The order in which probes were released.  Thread-safe.
class release_log
{
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // Position of `entry`, -1 when absent.
    int position(const std::string& entry) const
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i] == entry)
                return static_cast<int>(i);
        return -1;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

inline std::shared_ptr<db::study_base> study_record(const std::wstring& accession, int year = 0, int month = 0,
                                                    int day = 0)
{
    auto r = db::study_base::create();
    r->accession_number = accession;
    if (year)
        r->study_date.set_date(year, month, day);
    return r;
}

inline std::shared_ptr<db::series_base> series_record(const std::wstring& number, const std::wstring& description = {})
{
    auto r = db::series_base::create();
    r->series_number = number;
    r->description = description;
    return r;
}

// Elements of a generated file: tag and value text (DCMTK's string form).
using element_values = std::map<DcmTagKey, std::string>;

// A Part 10 file with the given elements and 8-bit pixels for its size
// (Columns and Rows default to 4 x 3), written in explicit little endian.
// A `transfer_syntax` other than empty is written into the meta header
// afterwards (the data set stays explicit little endian, which is how the
// encapsulated syntaxes lay out their elements).
inline void write_dicom_file(const std::string& path, element_values values, const std::string& transfer_syntax = {},
                             bool with_pixels = true, const std::function<void(DcmDataset&)>& extra = {})
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    values.emplace(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    values.emplace(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.9.1");
    if (with_pixels) {
        values.emplace(DCM_Columns, "4");
        values.emplace(DCM_Rows, "3");
    }
    for (const auto& [tag, value] : values) {
        if (tag == DCM_Columns || tag == DCM_Rows) {
            if (data->putAndInsertUint16(tag, static_cast<Uint16>(std::stoi(value))).bad())
                throw std::runtime_error("cannot store a size");
        } else if (data->putAndInsertString(tag, value.c_str()).bad()) {
            throw std::runtime_error("cannot store an element");
        }
    }
    if (with_pixels) {
        Uint16 columns = 0, rows = 0;
        data->findAndGetUint16(DCM_Columns, columns);
        data->findAndGetUint16(DCM_Rows, rows);
        data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        data->putAndInsertUint16(DCM_BitsAllocated, 8);
        data->putAndInsertUint16(DCM_BitsStored, 8);
        data->putAndInsertUint16(DCM_HighBit, 7);
        data->putAndInsertUint16(DCM_PixelRepresentation, 0);
        std::vector<Uint8> pixels(static_cast<std::size_t>(columns) * rows, 0);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<Uint8>(i * 7);
        if (pixels.size() % 2)
            pixels.push_back(0);
        data->putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    }
    if (extra)
        extra(*data);
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        throw std::runtime_error("cannot write " + path);
    if (!transfer_syntax.empty()) {
        // The meta header is written as set, on purpose: quiet the toolkit's
        // warnings about it.
        OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
        file.getMetaInfo()->putAndInsertString(DCM_TransferSyntaxUID, transfer_syntax.c_str());
        if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0,
                          0, EWM_dontUpdateMeta)
                .bad())
            throw std::runtime_error("cannot rewrite " + path);
    }
}

// Tests that load generated files through the DICOM layer.
class entities_file_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = std::make_shared<entities_test_application>();
        m_app->m_manager = create_dicom_manager(m_app);
    }
    void TearDown() override { m_app->m_manager.reset(); }

    // Writes the file and loads it; fails the test when it does not load.
    std::shared_ptr<dicom_file> make_file(const std::string& name, const element_values& values,
                                          const std::string& transfer_syntax = {}, bool with_pixels = true,
                                          const std::function<void(DcmDataset&)>& extra = {})
    {
        const std::string path = m_folder.narrow(name);
        write_dicom_file(path, values, transfer_syntax, with_pixels, extra);
        auto f = m_app->m_manager->create_file();
        if (!f || !f->load(m_folder.wide(name), 0, 0)) {
            ADD_FAILURE() << "cannot load " << path;
            return nullptr;
        }
        return f;
    }

    temp_folder m_folder;
    std::shared_ptr<entities_test_application> m_app;
};

// An ASCII text as a narrow string, for messages and comparisons.
inline std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace vemi::test
