/*
 * Implements the DICOM manager on the DCMTK toolkit. It provides factories for datasets, files,
 * DICOMDIR writers and derived images, tag lookups in the toolkit's data dictionary, searches of
 * two charset lists, and UID creation. Both lists are built once by the constructor. Every charset
 * search walks the main list first, in order, so the first match wins; the decoding searches then
 * fall back to the decoding-only list. Secondary capture and hard copy creation pass the manager
 * itself to their builders.
 */
#include "dicom/manager/odicom_manager.h"

#include "core/application.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_uid.h"
#include "dicom/data/odicom_dataset.h"
#include "dicom/media/hard_copy.h"
#include "dicom/media/odicom_dir.h"
#include "dicom/media/secondary_capture.h"
#include "dicom/data/odicom_file.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>

namespace vemi {

dicom_manager::~dicom_manager() = default;

namespace {

// Scans charsets in list order, and each charset's infos in order, and answers the first info
// whose G0 or G1 escape equals `escape`; within one info, G0 is tested before G1. `first_escape`
// gets 1 for a G0 match and 0 for a G1 match. Both out-parameters are optional, and both are left
// untouched when nothing matches, in which case the result is null.
dicom_charset* find_by_escape(const dicom_charset_list& table, std::string_view escape, dicom_charset_info** info,
                              int* first_escape)
{
    for (const auto& charset : table) {
        for (const auto& candidate : charset->infos) {
            int first = -1;
            if (candidate->g0_escape == escape)
                first = 1;
            else if (candidate->g1_escape == escape)
                first = 0;
            if (first < 0)
                continue;
            if (info)
                *info = candidate.get();
            if (first_escape)
                *first_escape = first;
            return charset.get();
        }
    }
    return nullptr;
}

// Same scan, by defined term: an info matches on either its extended or its plain term, and `info`
// is left untouched when nothing matches.
dicom_charset* find_by_term(const dicom_charset_list& table, std::string_view term, dicom_charset_info** info)
{
    for (const auto& charset : table) {
        for (const auto& candidate : charset->infos) {
            if (candidate->extended_term == term || candidate->plain_term == term) {
                if (info)
                    *info = candidate.get();
                return charset.get();
            }
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<dicom_manager> create_dicom_manager(std::shared_ptr<application> app)
{
    return std::make_shared<odicom_manager>(std::move(app));
}

// m_charsets is declared before m_decoding_only, so it is built first; both tables exist before
// any lookup can run.
odicom_manager::odicom_manager(std::shared_ptr<application> app)
    : dicom_manager(std::move(app)),
      m_charsets(build_charset_table(m_application.get())),
      m_decoding_only(build_decoding_only_charsets())
{
}

odicom_manager::~odicom_manager() = default;

std::shared_ptr<dicom_dataset> odicom_manager::create_dataset()
{
    return make_dicom_dataset(m_application);
}

std::shared_ptr<dicom_file> odicom_manager::create_file()
{
    return make_dicom_file(m_application);
}

std::shared_ptr<dicom_dir> odicom_manager::create_dir()
{
    return std::make_shared<odicom_dir>(m_application);
}

std::shared_ptr<dicom_file> odicom_manager::create_secondary_capture(const dicom_secondary_capture_info& info,
                                                                    std::shared_ptr<dicom_dataset> source,
                                                                    const dicom_pixel_data_info* pixels)
{
    return build_secondary_capture(*this, info, source, pixels);
}

std::shared_ptr<dicom_file> odicom_manager::create_hard_copy_image(const dicom_hard_copy_info& info,
                                                                  std::shared_ptr<dicom_dataset> source,
                                                                  const dicom_pixel_data_info* pixels)
{
    return build_hard_copy_image(*this, info, source, pixels);
}

std::wstring odicom_manager::get_tag_name(std::uint32_t tag)
{
    // A tag holds the group in its high 16 bits and the element in its low 16: 0x00100010 becomes
    // group 0x0010, element 0x0010.
    const DcmTagKey key(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    std::string name;
    {
        // The shared dictionary is read under its read lock, and the name is copied into a local
        // string before unlocking. An unknown tag gives an empty string.
        const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
        if (const DcmDictEntry* entry = dictionary.findEntry(key, nullptr))
            name = entry->getTagName();
        dcmDataDict.rdunlock();
    }
    return from_utf8(name);
}

std::wstring odicom_manager::get_tag_vr(std::uint32_t tag)
{
    const DcmTagKey key(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    std::string vr;
    {
        const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
        // Same locked lookup as get_tag_name; an unknown tag gives an empty VR name.
        if (const DcmDictEntry* entry = dictionary.findEntry(key, nullptr))
            vr = entry->getVR().getVRName();
        dcmDataDict.rdunlock();
    }
    return from_utf8(vr);
}

// Linear search by id; null when no charset carries it.
dicom_charset* odicom_manager::find_charset(std::wstring_view id)
{
    for (const auto& charset : m_charsets)
        if (charset->id == id)
            return charset.get();
    return nullptr;
}

dicom_charset* odicom_manager::find_charset_info(std::string_view escape, dicom_charset_info** info,
                                                 int* first_escape)
{
    return find_by_escape(m_charsets, escape, info, first_escape);
}

dicom_charset* odicom_manager::find_charset_info_by_defined_term(std::string_view term, dicom_charset_info** info)
{
    return find_by_term(m_charsets, term, info);
}

// Matches by pointer identity, not by content. Only an info taken from the main list is found; one
// from the decoding-only list gives null.
dicom_charset* odicom_manager::find_charset_of_info(const dicom_charset_info* info)
{
    for (const auto& charset : m_charsets)
        for (const auto& candidate : charset->infos)
            if (candidate.get() == info)
                return charset.get();
    return nullptr;
}

const dicom_charset_list& odicom_manager::get_charsets()
{
    return m_charsets;
}

dicom_charset* odicom_manager::get_default_charset()
{
    // The default is whichever charset build_charset_table put first.
    return m_charsets.front().get();
}

// The main list is searched first, so a charset present in both answers from it. An empty escape
// is looked for only in the main list, where it matches an info with an empty G0 or G1 escape.
dicom_charset* odicom_manager::find_decoding_charset_info(std::string_view escape, dicom_charset_info** info)
{
    if (dicom_charset* charset = find_by_escape(m_charsets, escape, info, nullptr))
        return charset;
    if (escape.empty())
        return nullptr;
    return find_by_escape(m_decoding_only, escape, info, nullptr);
}

// Same order as find_decoding_charset_info, by defined term; an empty term is sought only in the
// main list.
dicom_charset* odicom_manager::find_decoding_charset_info_by_defined_term(std::string_view term,
                                                                          dicom_charset_info** info)
{
    if (dicom_charset* charset = find_by_term(m_charsets, term, info))
        return charset;
    if (term.empty())
        return nullptr;
    return find_by_term(m_decoding_only, term, info);
}

void odicom_manager::create_uid_w(std::uint32_t kind, std::wstring& out)
{
    // The UID is built into a fresh string, so `out` is replaced rather than appended to.
    std::string uid;
    create_uid(kind, uid);
    out = code_page_to_wide(uid, 0);
}

void odicom_manager::create_uid(std::uint32_t kind, std::string& out)
{
    // Appends to `out` instead of assigning it; a caller that wants only the UID passes an empty
    // string, as create_uid_w does.
    out += create_dicom_uid(kind);
}

} // namespace vemi
