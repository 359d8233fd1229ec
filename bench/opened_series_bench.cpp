// Memory and time of opening a large series through the download path.
//
// 300 slices of a 512 x 512 signed 16-bit CT are written with the toolkit,
// served by a connection of this program's own (one "transfer" response per
// slice, then the end, from a worker thread), received by the application's
// download scheduler and application-thread window (offscreen), and each
// slice's pixels are decoded once (the decoded images released at once).
// The heap in use (mallinfo2) may grow by at most 1.2 times the raw pixel
// bytes.  For comparison the same files are loaded fully by the toolkit
// alone.  Prints the figures; answers 1 when the heap grew too much.

#include "app/oapplication.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node_base.h"
#include "core/managers/node_manager.h"
#include "db/items/records.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "platform/application.h"
#include "sources/connection_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"
#include "sources/connection_type_base.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vemi;

constexpr int slice_count = 300;
constexpr int side = 512;
constexpr double raw_pixel_bytes = double(slice_count) * side * side * 2; // 157,286,400

std::size_t heap_in_use()
{
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void write_slice(const fs::path& path, int index)
{
    DcmFileFormat file_format;
    DcmDataset* d = file_format.getDataset();
    const std::string uid = "1.2.826.0.1.3680043.2.1143.9." + std::to_string(index);
    d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
    d->putAndInsertString(DCM_Modality, "CT");
    d->putAndInsertString(DCM_InstanceNumber, std::to_string(index + 1).c_str());
    d->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(index)).c_str());
    d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    d->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertString(DCM_RescaleIntercept, "-1024");
    d->putAndInsertString(DCM_RescaleSlope, "1");
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertUint16(DCM_Rows, side);
    d->putAndInsertUint16(DCM_Columns, side);
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 1);
    std::vector<Uint16> pixels(std::size_t(side) * side);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint16(std::int16_t((i * 13 + std::size_t(index) * 7) % 3000) - 1000);
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (file_format.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).bad()) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        std::exit(2);
    }
}

// Serves "transfer" from a list of files on a worker thread.
class serving_connection final : public connection_base
{
public:
    serving_connection(const std::shared_ptr<connection_type>& type, std::vector<fs::path> files,
                       std::shared_ptr<application> app)
        : connection_base(type, L"bench"), m_files(std::move(files)), m_app(std::move(app))
    {
    }
    ~serving_connection() override
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    std::wstring get_node_type_id() const override { return L"BENCH"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        if (result.status != 0)
            return;
        if (request_id)
            *request_id = 1;
        std::shared_ptr<connection_request_base> owned(request.clone());
        m_worker = std::thread([this, owned] {
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                auto r = std::make_shared<connection_response_base>(-1);
                r->status = response_part;
                file_transfer_base<wchar_t> t;
                t.path = m_files[i].wstring();
                t.kind = L"dcm";
                r->parameters().set_file_transfer(L"file", t);
                r->parameters().set_int(L"image index", int(i));
                r->done_count = int(i);
                r->remaining_count = int(m_files.size() - i);
                owned->deliver(m_app, 1, r);
            }
            auto end = std::make_shared<connection_response_base>(-1);
            end->status = response_success;
            owned->deliver(m_app, 1, end);
        });
    }

private:
    std::vector<fs::path> m_files;
    std::shared_ptr<application> m_app;
    std::thread m_worker;
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder_pattern[] = "/tmp/vemi_bench_XXXXXX";
    if (!::mkdtemp(folder_pattern))
        return 2;
    const fs::path folder(folder_pattern);
    fs::create_directories(folder / "slices");

    auto start = std::chrono::steady_clock::now();
    std::vector<fs::path> files;
    for (int i = 0; i < slice_count; ++i) {
        files.push_back(folder / "slices" / ("slice" + std::to_string(1000 + i) + ".dcm"));
        write_slice(files.back(), i);
    }
    std::printf("wrote %d slices of %dx%d in %.2f s\n", slice_count, side, side, seconds_since(start));

    int exit_code = 0;
    {
        platform::application gui(argc, argv);
        oapplication_options options;
        options.executable_folder = folder.wstring();
        std::shared_ptr<oapplication> app = create_application(std::move(options));
        auto type = std::make_shared<connection_type_base>(app, L"BENCH", L"Bench", L"1.0.0.0");
        app->get_connection_manager()->set_connection_type(type, 1);
        auto connection = std::make_shared<serving_connection>(type, files, app);
        auto source = std::make_shared<node_base>(app, std::weak_ptr<node_type>(), L"", L"bench", L"BENCHSRC",
                                                  connection);
        source->set_parent(app->get_node_manager()->get_root(), 0);
        auto patient = db::patient_base::create();
        patient->header().id = L"BENCH";
        patient->header().pair1_text = L"BENCHSRC";
        auto study = db::study_base::create();
        study->header().id = L"1.2.3";
        study->set_parent(patient);
        auto series_record = db::series_base::create();
        series_record->header().id = L"1.2.3.4";
        series_record->set_parent(study);
        entities_to_open what;
        what.source = source;
        what.patients = {patient};
        app->open_entities(what);
        std::list<std::shared_ptr<opened_patient>> opened;
        app->get_opened_patients(opened);
        std::list<std::shared_ptr<opened_study>> studies;
        opened.front()->get_studies(studies, -1, true);
        std::list<std::shared_ptr<opened_series>> series_list;
        studies.front()->get_series_list(series_list, -1, true);
        const std::shared_ptr<opened_series> series = series_list.front();

        ::malloc_trim(0);
        const std::size_t before = heap_in_use();
        start = std::chrono::steady_clock::now();
        app->add_series_loading_queue(series, 1);
        while (series->get_status().state == 8)
            gui.process_pending_messages();
        const double download_seconds = seconds_since(start);
        const std::size_t after_download = heap_in_use();

        start = std::chrono::steady_clock::now();
        int count = 0;
        const auto* images = series->get_images(&count);
        int decoded = 0;
        for (int i = 0; i < count; ++i) {
            if (!images[i])
                continue;
            operation_result result;
            if (images[i]->create_image(0, nullptr, &result))
                ++decoded;
        }
        const double decode_seconds = seconds_since(start);
        const std::size_t after_pixels = heap_in_use();
        const double growth = double(after_pixels) - double(before);

        std::printf("download path: %d of %d slices received in %.2f s (state %d), heap +%.1f MB\n", count,
                    slice_count, download_seconds, series->get_status().state,
                    (double(after_download) - double(before)) / 1e6);
        std::printf("pixels loaded once: %d decoded in %.2f s; total %.2f s\n", decoded, decode_seconds,
                    download_seconds + decode_seconds);
        std::printf("heap growth %.1f MB = %.3f x raw pixel bytes (%.0f); limit 1.2 x\n", growth / 1e6,
                    growth / raw_pixel_bytes, raw_pixel_bytes);
        if (count != slice_count || decoded != slice_count || growth > 1.2 * raw_pixel_bytes)
            exit_code = 1;

        app->broadcast(52, 0, 0);
        source->set_parent(nullptr, 0);
        app->shutdown();
    }

    // The toolkit alone, every file loaded fully.
    ::malloc_trim(0);
    const std::size_t before = heap_in_use();
    start = std::chrono::steady_clock::now();
    {
        std::vector<std::unique_ptr<DcmFileFormat>> loaded;
        for (const auto& f : files) {
            auto ff = std::make_unique<DcmFileFormat>();
            if (ff->loadFile(f.string().c_str()).good())
                ff->loadAllDataIntoMemory();
            loaded.push_back(std::move(ff));
        }
        const double toolkit_seconds = seconds_since(start);
        std::printf("toolkit alone: %zu files loaded fully in %.2f s, heap +%.1f MB\n", loaded.size(),
                    toolkit_seconds, (double(heap_in_use()) - double(before)) / 1e6);
    }
    std::error_code error;
    fs::remove_all(folder, error);
    return exit_code;
}
