/*
 * Element operations on a toolkit item: reads and stores of text, numbers, dates, times and raw
 * values, sequence lookup, deletion, and the image geometry records. Each operation exists twice.
 * The *_unguarded form makes the toolkit calls, and a public form with the same name minus the
 * suffix runs it inside guard_toolkit_call. Reads and tests look only at the item's own level
 * (search into sub-items is off). get_element_bytes passes a copy of the element through
 * round_trip, which encodes it and decodes it again in another data set. Geometry tries pixel
 * spacing, then ultrasound regions, then imager pixel spacing, then aspect ratio, appending
 * image_region records.
 */
#include "dicom/data/dicom_element_ops.h"

#include "core/values/date_time.h"
#include "core/text/text_utils.h"
#include "dicom/text/dicom_date_time_parse.h"
#include "dicom/toolkit_guard.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcostrmb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vemi::dicom_element_ops {

namespace {

// VRs whose values are read and written as one backslash-joined string; any other VR reads or
// stores a single value.
constexpr std::string_view string_array_vrs[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD",
                                                 "IS", "LO", "LT", "OB", "OF", "OW", "PN", "SH", "SL",
                                                 "SS", "ST", "TM", "UI", "UL", "US", "UT"};
// VRs whose bytes are handled as text in get_element_bytes and set_value; every other VR needs its
// own numeric branch there.
constexpr std::string_view text_vrs[] = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO",
                                         "LT", "PN", "SH", "ST", "TM", "UI", "UT"};

DcmTagKey key_of(std::uint32_t tag)
{
    // Splits a 32-bit tag into group (high half) and element (low half): 0x00280010 gives
    // (0028,0010).
    return DcmTagKey(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
}

std::string to_std(const OFString& text)
{
    // The length is passed, so zero bytes inside the value are kept.
    return std::string(text.c_str(), text.length());
}

// Bytes in the machine's byte order as an aligned array of T.
template <typename T>
std::vector<T> aligned_values(const std::uint8_t* bytes, std::int32_t count)
{
    // A trailing partial value is dropped: 7 bytes for Uint16 give 3 values. memcpy into the
    // vector gives proper alignment whatever the alignment of `bytes`.
    std::vector<T> values(count > 0 ? static_cast<std::size_t>(count) / sizeof(T) : 0);
    if (!values.empty())
        std::memcpy(values.data(), bytes, values.size() * sizeof(T));
    return values;
}

template <typename T>
bool copy_out(const T* values, std::size_t size, std::int32_t& count, std::unique_ptr<std::uint8_t[]>& bytes)
{
    // A null array fails before `count` or `bytes` is touched.
    if (!values)
        return false;
    count = static_cast<std::int32_t>(size);
    bytes.reset();
    // A size of 0 leaves `bytes` null, as the interface states.
    if (count > 0) {
        bytes = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(bytes.get(), values, size);
    }
    return true;
}

// Encodes the element copy in `transfer_syntax` in 2048-byte blocks and
// decodes it again; the decoded element stays in `decoded`.
bool round_trip(DcmElement* copy, E_TransferSyntax transfer_syntax, DcmDataset& decoded)
{
    DcmDataset encoder;
    // On success the encoder owns `copy` and deletes it with itself; on failure it is deleted
    // here, so the caller never frees it.
    if (encoder.insert(copy, true, false).bad()) {
        delete copy;
        return false;
    }
    std::vector<char> encoded;
    Uint8 work[2048];
    DcmOutputBufferStream out(work, sizeof work);
    encoder.transferInit();
    bool written = false;
    // write returns EC_StreamNotifyClient each time the 2048-byte work buffer is full; each pass
    // drains the buffer into `encoded` and writing resumes. After EC_Normal, flush pushes the
    // rest, and the loop ends once the stream reports it is flushed.
    for (;;) {
        if (!written) {
            const OFCondition status = encoder.write(out, transfer_syntax, EET_UndefinedLength, nullptr);
            if (status == EC_Normal)
                written = true;
            else if (status != EC_StreamNotifyClient) {
                // transferEnd is still called, so the encoder's transfer state is reset before it
                // is destroyed.
                encoder.transferEnd();
                return false;
            }
        }
        if (written)
            out.flush();
        void* block = nullptr;
        offile_off_t length = 0;
        out.flushBuffer(block, length);
        if (length > 0)
            encoded.insert(encoded.end(), static_cast<char*>(block), static_cast<char*>(block) + length);
        if (written && out.isFlushed())
            break;
    }
    encoder.transferEnd();

    DcmInputBufferStream in;
    in.setBuffer(encoded.data(), static_cast<offile_off_t>(encoded.size()));
    in.setEos();
    decoded.transferInit();
    const OFCondition status =
        decoded.read(in, transfer_syntax, EGL_noChange, static_cast<Uint32>(encoded.size() + 1));
    decoded.transferEnd();
    in.releaseBuffer();
    return status.good();
}

} // namespace

bool is_string_array_vr(std::string_view vr)
{
    return std::find(std::begin(string_array_vrs), std::end(string_array_vrs), vr) != std::end(string_array_vrs);
}

bool is_text_vr(std::string_view vr)
{
    return std::find(std::begin(text_vrs), std::end(text_vrs), vr) != std::end(text_vrs);
}

bool get_raw_string_unguarded(DcmItem& item, std::string& out, std::uint32_t tag, std::string_view vr)
{
    OFString value;
    // String-array VRs join all values by backslashes; other VRs take value 0. OFFalse keeps the
    // search at this item's level.
    const OFCondition status = is_string_array_vr(vr) ? item.findAndGetOFStringArray(key_of(tag), value, OFFalse)
                                                      : item.findAndGetOFString(key_of(tag), value, 0, OFFalse);
    if (status.bad())
        return false;
    out = to_std(value);
    return true;
}

bool get_uint16_unguarded(DcmItem& item, std::uint32_t tag, std::uint16_t& out)
{
    Uint16 value = 0;
    if (item.findAndGetUint16(key_of(tag), value, 0, OFFalse).bad())
        return false;
    out = value;
    return true;
}

bool get_date_unguarded(DcmItem& item, std::uint32_t tag, core::date_time& out)
{
    OFString value;
    if (item.findAndGetOFStringArray(key_of(tag), value, OFFalse).bad())
        return false;
    // The whole joined text is handed to the date parser, not only the first value.
    return read_dicom_date_text(to_std(value), out);
}

bool get_time_unguarded(DcmItem& item, std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
              std::int32_t* microseconds)
{
    OFString value;
    if (item.findAndGetOFStringArray(key_of(tag), value, OFFalse).bad())
        return false;
    return parse_dicom_time(to_std(value), 0, hours, minutes, seconds, microseconds);
}

bool get_element_bytes_unguarded(DcmItem& item, std::uint32_t tag, std::string_view vr, std::int32_t& count,
                       std::unique_ptr<std::uint8_t[]>& bytes, std::int32_t transfer_syntax)
{
    DcmElement* copy = nullptr;
    // The OFTrue asks the toolkit for a copy that the caller owns; round_trip takes over that
    // ownership.
    if (item.findAndGetElement(key_of(tag), copy, OFFalse, OFTrue).bad() || !copy)
        return false;
    DcmDataset decoded;
    if (!round_trip(copy, static_cast<E_TransferSyntax>(transfer_syntax), decoded))
        return false;
    DcmElement* element = nullptr;
    if (decoded.findAndGetElement(key_of(tag), element, OFFalse).bad() || !element)
        return false;

    // Text comes back as the backslash-joined string without a terminating zero: "A\B" gives count
    // 3.
    if (is_text_vr(vr)) {
        OFString text;
        if (element->getOFStringArray(text, OFFalse).bad())
            return false;
        return copy_out(text.c_str(), text.length(), count, bytes);
    }
    // Byte counts are value multiplicity times value size: an FD element with VM 3 gives 24 bytes.
    const unsigned long vm = element->getVM();
    if (vr == "FL") {
        Float32* values = nullptr;
        return element->getFloat32Array(values).good() && copy_out(values, vm * 4, count, bytes);
    }
    if (vr == "FD") {
        Float64* values = nullptr;
        return element->getFloat64Array(values).good() && copy_out(values, vm * 8, count, bytes);
    }
    if (vr == "US") {
        Uint16* values = nullptr;
        return element->getUint16Array(values).good() && copy_out(values, vm * 2, count, bytes);
    }
    if (vr == "UL") {
        Uint32* values = nullptr;
        return element->getUint32Array(values).good() && copy_out(values, vm * 4, count, bytes);
    }
    if (vr == "SS") {
        Sint16* values = nullptr;
        return element->getSint16Array(values).good() && copy_out(values, vm * 2, count, bytes);
    }
    if (vr == "SL") {
        Sint32* values = nullptr;
        return element->getSint32Array(values).good() && copy_out(values, vm * 4, count, bytes);
    }
    if (vr == "OW") {
        Uint16* values = nullptr;
        // OW takes its length from the value in bytes, rounded down to even, since it is copied as
        // 16-bit words.
        const Uint32 length = element->getLength(EXS_LittleEndianImplicit, EET_UndefinedLength) & ~Uint32{1};
        return element->getUint16Array(values).good() && copy_out(values, length, count, bytes);
    }
    return true;
}

DcmItem* find_sequence_item_unguarded(DcmItem& item, std::uint32_t tag, int create)
{
    DcmItem* found = nullptr;
    // Only create == 1 makes the sequence and item; any other value only looks them up. Item 0 is
    // the first item.
    const OFCondition status = create == 1 ? item.findOrCreateSequenceItem(DcmTag(key_of(tag)), found, 0)
                                           : item.findAndGetSequenceItem(key_of(tag), found, 0);
    return status.good() ? found : nullptr;
}

bool set_raw_string_unguarded(DcmItem& item, std::uint32_t tag, std::string_view vr, std::string_view value, int create)
{
    // Without create, only an element of this level is overwritten: the store
    // is at this level, so that is where existence is tested.
    if (create == 0 && !item.tagExists(key_of(tag), OFFalse))
        return false;
    const DcmTag dcm_tag(key_of(tag));
    const OFCondition status =
        is_string_array_vr(vr)
            ? item.putAndInsertOFStringArray(dcm_tag, OFString(value.data(), value.size()), OFTrue)
            : item.putAndInsertString(dcm_tag, value.data(), static_cast<Uint32>(value.size()), OFTrue);
    return status.good();
}

bool set_value_unguarded(DcmItem& item, std::uint32_t tag, std::string_view vr, std::int32_t count,
               const std::uint8_t* bytes, int create)
{
    // As in set_raw_string_unguarded, existence is tested only at this level.
    if (create == 0 && !item.tagExists(key_of(tag), OFFalse))
        return false;
    // A negative count, or a positive count with no bytes, is refused before anything is created.
    if (count < 0 || (count > 0 && !bytes))
        return false;
    DcmElement* element = nullptr;
    // The new element takes its VR from the toolkit's dictionary for the tag; `vr` only selects
    // how the bytes are converted.
    if (DcmItem::newDicomElement(element, key_of(tag)).bad() || !element)
        return false;

    // A VR with no branch below leaves EC_IllegalCall, so the element is deleted and nothing is
    // stored.
    OFCondition status = EC_IllegalCall;
    if (is_text_vr(vr)) {
        status = element->putOFStringArray(OFString(reinterpret_cast<const char*>(bytes), count));
    } else if (vr == "FL") {
        const auto v = aligned_values<Float32>(bytes, count);
        status = element->putFloat32Array(v.data(), static_cast<unsigned long>(v.size()));
    } else if (vr == "FD") {
        const auto v = aligned_values<Float64>(bytes, count);
        status = element->putFloat64Array(v.data(), static_cast<unsigned long>(v.size()));
    } else if (vr == "US" || vr == "OW") {
        const auto v = aligned_values<Uint16>(bytes, count);
        status = element->putUint16Array(v.data(), static_cast<unsigned long>(v.size()));
    } else if (vr == "UL") {
        const auto v = aligned_values<Uint32>(bytes, count);
        status = element->putUint32Array(v.data(), static_cast<unsigned long>(v.size()));
    } else if (vr == "SS") {
        const auto v = aligned_values<Sint16>(bytes, count);
        status = element->putSint16Array(v.data(), static_cast<unsigned long>(v.size()));
    } else if (vr == "SL") {
        const auto v = aligned_values<Sint32>(bytes, count);
        status = element->putSint32Array(v.data(), static_cast<unsigned long>(v.size()));
    }
    if (status.good())
        status = item.insert(element, OFTrue, OFFalse);
    if (status.bad()) {
        delete element;
        return false;
    }
    return true;
}

void delete_element_unguarded(DcmItem& item, std::uint32_t tag)
{
    // remove returns the removed element or null; deleting null does nothing.
    delete item.remove(key_of(tag));
}

void remove_pixel_data_unguarded(DcmItem& item)
{
    // Loops until remove finds nothing, so every top-level pixel data element goes.
    while (DcmElement* element = item.remove(DCM_PixelData))
        delete element;
}

namespace {

double read_single_precision(std::string_view text)
{
    // Values are read in single precision and then widened, so "0.1" becomes about 0.100000001.
    return static_cast<double>(string_to_float(text));
}

// Reads a backslash-separated pair; false when the text holds no backslash.
bool read_pair(DcmItem& item, std::uint32_t tag, std::string_view vr, double& first, double& second)
{
    std::string text;
    // get_raw_string is the guarded form; a failed read leaves `text` empty, which holds no
    // backslash, so the pair is refused. Only the text after the first backslash is read as the
    // second value.
    get_raw_string(item, text, tag, vr);
    const std::size_t backslash = text.find('\\');
    if (backslash == std::string::npos)
        return false;
    first = read_single_precision(std::string_view(text).substr(0, backslash));
    second = read_single_precision(std::string_view(text).substr(backslash + 1));
    return true;
}

int read_dimension(DcmItem& item, std::uint32_t tag)
{
    std::string text;
    get_raw_string(item, text, tag, "US");
    // A missing or unreadable value gives 256; atoi reads the first value of the joined text and
    // stops at the backslash.
    return text.empty() ? 256 : std::atoi(text.c_str());
}

// Spacing pairs are row spacing, then column spacing, in millimetres.
std::shared_ptr<image_region> spacing_region(double row_spacing, double column_spacing)
{
    auto region = std::make_shared<image_region>();
    if (column_spacing <= 0 || row_spacing <= 0) {
        region->delta_x = region->delta_y = 1.0;
        region->units_x = region->units_y = 0;
    } else {
        // Millimetres are divided by 10: a pixel spacing of "0.5\0.25" gives delta_y 0.05 and
        // delta_x 0.025. A zero or negative value gives a unit spacing with unit code 0 instead.
        region->delta_x = column_spacing / 10.0;
        region->delta_y = row_spacing / 10.0;
        region->units_x = region->units_y = 3;
    }
    return region;
}

void finish_region(image_region& region, int columns, int rows)
{
    // The current_* fields start equal to the delta and unit fields.
    region.current_delta_x = region.delta_x;
    region.current_delta_y = region.delta_y;
    region.current_units_x = region.units_x;
    region.current_units_y = region.units_y;
    region.min_x = 0;
    // The bounds cover the whole image: 512 columns give x from 0 to 511.
    region.max_x = columns - 1;
    region.min_y = 0;
    region.max_y = rows - 1;
}

std::shared_ptr<image_region> ultrasound_region(DcmItem& region_item, bool file_regions)
{
    Uint16 spatial_format = 0, data_type = 0;
    // The spatial format and data type are demanded only for file regions.
    if (file_regions && (region_item.findAndGetUint16(DCM_RegionSpatialFormat, spatial_format).bad() ||
                         region_item.findAndGetUint16(DCM_RegionDataType, data_type).bad()))
        return nullptr;
    static const DcmTagKey required[] = {DCM_PhysicalUnitsXDirection, DCM_PhysicalUnitsYDirection,
                                         DCM_PhysicalDeltaX,          DCM_PhysicalDeltaY,
                                         DCM_RegionLocationMinX0,     DCM_RegionLocationMinY0,
                                         DCM_RegionLocationMaxX1,     DCM_RegionLocationMaxY1};
    // Each of the eight elements must exist at the region item's own level before any is read.
    for (const DcmTagKey& key : required)
        if (!region_item.tagExists(key, OFFalse))
            return nullptr;
    Uint16 units_x = 0, units_y = 0;
    Float64 delta_x = 0, delta_y = 0;
    long min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    if (region_item.findAndGetUint16(DCM_PhysicalUnitsXDirection, units_x).bad() ||
        region_item.findAndGetUint16(DCM_PhysicalUnitsYDirection, units_y).bad() ||
        region_item.findAndGetFloat64(DCM_PhysicalDeltaX, delta_x).bad() ||
        region_item.findAndGetFloat64(DCM_PhysicalDeltaY, delta_y).bad() ||
        region_item.findAndGetLongInt(DCM_RegionLocationMinX0, min_x).bad() ||
        region_item.findAndGetLongInt(DCM_RegionLocationMinY0, min_y).bad() ||
        region_item.findAndGetLongInt(DCM_RegionLocationMaxX1, max_x).bad() ||
        region_item.findAndGetLongInt(DCM_RegionLocationMaxY1, max_y).bad())
        return nullptr;
    auto region = std::make_shared<image_region>();
    region->delta_x = delta_x;
    region->delta_y = delta_y;
    // Unit codes outside 1..12 become 0.
    region->units_x = units_x >= 1 && units_x <= 12 ? units_x : 0;
    region->units_y = units_y >= 1 && units_y <= 12 ? units_y : 0;
    if (file_regions) {
        region->spatial_format = spatial_format;
        region->data_type = data_type;
        region->min_x = static_cast<std::int32_t>(min_x);
        region->max_x = static_cast<std::int32_t>(max_x);
        region->min_y = static_cast<std::int32_t>(min_y);
        region->max_y = static_cast<std::int32_t>(max_y);
    }
    return region;
}

} // namespace

void get_image_geometry_unguarded(DcmItem& item, std::list<std::shared_ptr<image_region>>& regions, bool file_regions,
                                  std::int32_t given_columns, std::int32_t given_rows)
{
    // -1 means not given; the data set's Columns (0028,0011) and Rows (0028,0010) are then read.
    const int columns = given_columns != -1 ? given_columns : read_dimension(item, 0x00280011);
    const int rows = given_rows != -1 ? given_rows : read_dimension(item, 0x00280010);
    auto append = [&](std::shared_ptr<image_region> region) {
        finish_region(*region, columns, rows);
        regions.push_back(std::move(region));
    };

    double first = 0, second = 0;
    // Pixel Spacing (0028,0030) wins outright: one record and nothing else.
    if (read_pair(item, 0x00280030, "DS", first, second)) {
        append(spacing_region(first, second));
        return;
    }

    bool any_region = false;
    // Items are read by index until a lookup fails, so every region item is visited and items
    // lacking required elements are skipped.
    for (signed long n = 0;; ++n) {
        DcmItem* region_item = nullptr;
        if (item.findAndGetSequenceItem(DCM_SequenceOfUltrasoundRegions, region_item, n).bad() || !region_item)
            break;
        if (auto region = ultrasound_region(*region_item, file_regions)) {
            // finish_region would reset the bounds to the whole image, so a file region's own
            // bounds are saved and put back after it.
            if (file_regions) {
                const std::int32_t bounds[] = {region->min_x, region->max_x, region->min_y, region->max_y};
                finish_region(*region, columns, rows);
                region->min_x = bounds[0];
                region->max_x = bounds[1];
                region->min_y = bounds[2];
                region->max_y = bounds[3];
                regions.push_back(std::move(region));
            } else {
                append(std::move(region));
            }
            any_region = true;
        }
    }
    if (any_region)
        return;

    // Imager Pixel Spacing (0018,1164) is tried only when no ultrasound region was taken.
    if (read_pair(item, 0x00181164, "DS", first, second)) {
        append(spacing_region(first, second));
        return;
    }

    // Pixel Aspect Ratio (0028,0034), used only when both values are positive: "4\3" gives delta_x
    // 1 and delta_y about 1.333.
    if (read_pair(item, 0x00280034, "IS", first, second) && first > 0 && second > 0) {
        auto region = std::make_shared<image_region>();
        region->delta_x = 1.0;
        region->delta_y = first / second;
        append(std::move(region));
    }
    append(std::make_shared<image_region>());
}

// The public operations: the toolkit calls above behind the layer's
// exception guard.

bool get_raw_string(DcmItem& item, std::string& out, std::uint32_t tag, std::string_view vr)
{
    // The guarded calls below give `false` (null for a sequence item) when the guard does not
    // return the call's own result.
    return guard_toolkit_call("Reading an element", false, [&] { return get_raw_string_unguarded(item, out, tag, vr); });
}

bool get_uint16(DcmItem& item, std::uint32_t tag, std::uint16_t& out)
{
    return guard_toolkit_call("Reading an element", false, [&] { return get_uint16_unguarded(item, tag, out); });
}

bool get_date(DcmItem& item, std::uint32_t tag, core::date_time& out)
{
    return guard_toolkit_call("Reading an element", false, [&] { return get_date_unguarded(item, tag, out); });
}

bool get_time(DcmItem& item, std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
              std::int32_t* microseconds)
{
    return guard_toolkit_call("Reading an element", false, [&] {
        return get_time_unguarded(item, tag, hours, minutes, seconds, microseconds);
    });
}

bool get_element_bytes(DcmItem& item, std::uint32_t tag, std::string_view vr, std::int32_t& count,
                       std::unique_ptr<std::uint8_t[]>& bytes, std::int32_t transfer_syntax)
{
    return guard_toolkit_call("Reading an element", false, [&] {
        return get_element_bytes_unguarded(item, tag, vr, count, bytes, transfer_syntax);
    });
}

DcmItem* find_sequence_item(DcmItem& item, std::uint32_t tag, int create)
{
    return guard_toolkit_call("Reading a sequence", static_cast<DcmItem*>(nullptr),
                              [&] { return find_sequence_item_unguarded(item, tag, create); });
}

bool set_raw_string(DcmItem& item, std::uint32_t tag, std::string_view vr, std::string_view value, int create)
{
    return guard_toolkit_call("Storing an element", false,
                              [&] { return set_raw_string_unguarded(item, tag, vr, value, create); });
}

bool set_value(DcmItem& item, std::uint32_t tag, std::string_view vr, std::int32_t count,
               const std::uint8_t* bytes, int create)
{
    return guard_toolkit_call("Storing an element", false,
                              [&] { return set_value_unguarded(item, tag, vr, count, bytes, create); });
}

void delete_element(DcmItem& item, std::uint32_t tag)
{
    guard_toolkit_call("Deleting an element", [&] { delete_element_unguarded(item, tag); });
}

void remove_pixel_data(DcmItem& item)
{
    guard_toolkit_call("Removing pixel data", [&] { remove_pixel_data_unguarded(item); });
}

void get_image_geometry(DcmItem& item, std::list<std::shared_ptr<image_region>>& regions, bool file_regions,
                        std::int32_t columns, std::int32_t rows)
{
    guard_toolkit_call("Reading the image geometry",
                       [&] { get_image_geometry_unguarded(item, regions, file_regions, columns, rows); });
}

} // namespace vemi::dicom_element_ops
