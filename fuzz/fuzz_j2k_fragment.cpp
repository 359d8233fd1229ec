// A JPEG 2000 fragment inside a DICOM file: the first four bytes give the
// frame the data set declares (rows, columns, samples and bits, frames),
// the rest is the fragment.  The file is written with the toolkit, loaded,
// made an image and rendered; it is also decoded whole by a save in an
// uncompressed syntax.

#include "fuzz_support.h"

#include "core/application.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "platform/bitmap.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    if (size < 5)
        return 0;
    auto app = fuzz::fuzz_application();
    // Sizes small enough that a frame always fits memory; the code stream
    // may claim any size of its own.
    const Uint16 rows = static_cast<Uint16>(1 + data[0] % 128);
    const Uint16 columns = static_cast<Uint16>(1 + data[1] % 128);
    const Uint16 samples = (data[2] & 1) ? 3 : 1;
    const Uint16 bits = (data[2] & 2) ? 16 : 8;
    const Uint16 stored = static_cast<Uint16>(bits == 16 ? 9 + data[3] % 8 : 8);
    const int frames = (data[2] & 4) ? 2 : 1;
    const bool lossless = (data[2] & 8) != 0;

    DcmFileFormat format;
    DcmDataset& ds = *format.getDataset();
    ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
    ds.putAndInsertUint16(DCM_Rows, rows);
    ds.putAndInsertUint16(DCM_Columns, columns);
    ds.putAndInsertUint16(DCM_SamplesPerPixel, samples);
    ds.putAndInsertString(DCM_PhotometricInterpretation, samples == 3 ? "RGB" : "MONOCHROME2");
    if (samples == 3)
        ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds.putAndInsertUint16(DCM_BitsAllocated, bits);
    ds.putAndInsertUint16(DCM_BitsStored, stored);
    ds.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(stored - 1));
    ds.putAndInsertUint16(DCM_PixelRepresentation, (data[2] & 16) ? 1 : 0);
    ds.putAndInsertString(DCM_NumberOfFrames, frames == 2 ? "2" : "1");

    auto* sequence = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
    sequence->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
    std::string fragment(reinterpret_cast<const char*>(data + 4), size - 4);
    if (fragment.size() % 2)
        fragment.push_back('\0');
    for (int f = 0; f < frames; ++f) {
        auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        item->putUint8Array(reinterpret_cast<const Uint8*>(fragment.data()), static_cast<unsigned long>(fragment.size()));
        sequence->insert(item);
    }
    auto* pixel_data = new DcmPixelData(DCM_PixelData);
    const E_TransferSyntax syntax = lossless ? EXS_JPEG2000LosslessOnly : EXS_JPEG2000;
    pixel_data->putOriginalRepresentation(syntax, nullptr, sequence);
    ds.insert(pixel_data, OFTrue);

    const std::wstring path = fuzz::scratch_folder() + L"/j2k.dcm";
    if (format.saveFile(to_utf8(path).c_str(), syntax).bad())
        return 0;
    auto file = app->get_dicom_manager()->create_file();
    if (!file->load(path, 0, 0))
        return 0;
    operation_result result;
    if (auto image = create_dicom_image(file, 0, &result))
        image->make_bitmap(24, 0, nullptr);
    file->save(fuzz::scratch_folder() + L"/j2k_out.dcm", L"1.2.840.10008.1.2.1", 90, 0);
    return 0;
}
