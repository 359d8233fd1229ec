#pragma once

// The folder scan's quick reader: the few top-level values a scan record
// takes, read straight from the bytes of a plain file (a preamble and
// "DICM", a well-formed meta header, a data set in explicit VR little
// endian, every element and sequence whole and in order, Pixel Data at the
// top level, uncompressed or as fragments of JPEG, JPEG-LS, JPEG 2000 or
// RLE), without building the file's element tree.  Whatever it is
// not sure of it leaves to the DICOM reader: a file it answers for, the
// reader would read with the same values.  Internal to the scan.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vemi::folder_scan_parts {

// The elements a record is made of (see read_file in folder_scan.cpp).
enum class scan_tag : int
{
    specific_charset,
    sop_class_uid,
    sop_instance_uid,
    study_date,
    series_date,
    study_time,
    series_time,
    accession_number,
    modality,
    institution,
    station_name,
    study_description,
    series_description,
    patient_name,
    patient_id,
    birth_date,
    birth_time,
    sex,
    patient_age,
    body_part,
    study_uid,
    series_uid,
    study_id,
    series_number,
    acquisition_number,
    instance_number,
    slice_location,
    rows,
    columns,
    count
};

// An element's tag and VR (two letters).
struct scan_element
{
    std::uint32_t tag;
    char vr[3];
};
const scan_element& scan_element_of(scan_tag which);

// A file's values, each as the DICOM reader gives an element's text (its
// padding removed as for the element's VR); Rows and Columns as numbers.
struct scan_header
{
    std::string text[static_cast<int>(scan_tag::count)];
    bool present[static_cast<int>(scan_tag::count)] = {};
    std::uint16_t number[static_cast<int>(scan_tag::count)] = {};

    bool has(scan_tag tag) const { return present[static_cast<int>(tag)]; }
    const std::string& text_of(scan_tag tag) const { return text[static_cast<int>(tag)]; }
};

// Reads the regular file open on `descriptor` (`size` bytes; read with
// pread, its offset untouched) into `out`, through `buffer` (kept by the
// caller between files).  True when the file is a plain one holding Pixel
// Data and every value could be taken; false when the DICOM reader must
// decide (anything else, a read error, or `abandon` set).
bool read_scan_header(int descriptor, std::uint64_t size, std::vector<char>& buffer,
                      const std::atomic<bool>& abandon, scan_header& out);

} // namespace vemi::folder_scan_parts
