// Walking a file's elements for the tag browser, their value texts, tag names
// from the data dictionary, and the files a DICOMDIR refers to.

#include "dicom/data/odicom_file.h"
#include "dicom/toolkit_guard.h"

#include "core/text/text_utils.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/data/dicom_dir_ref.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <vector>

namespace vemi {

namespace {

// The VR name shown for an element; null for the toolkit's internal codes
// (items, pixel sequences, ambiguous VRs).
const wchar_t* vr_name(DcmEVR vr)
{
    // Maps each standard VR to its two-letter name. EVR_UNKNOWN is also shown as UN. Every other
    // code yields null, and callers treat null as no name.
    switch (vr) {
    case EVR_AE: return L"AE";
    case EVR_AS: return L"AS";
    case EVR_AT: return L"AT";
    case EVR_CS: return L"CS";
    case EVR_DA: return L"DA";
    case EVR_DS: return L"DS";
    case EVR_DT: return L"DT";
    case EVR_FL: return L"FL";
    case EVR_FD: return L"FD";
    case EVR_IS: return L"IS";
    case EVR_LO: return L"LO";
    case EVR_LT: return L"LT";
    case EVR_OB: return L"OB";
    case EVR_OD: return L"OD";
    case EVR_OF: return L"OF";
    case EVR_OL: return L"OL";
    case EVR_OV: return L"OV";
    case EVR_OW: return L"OW";
    case EVR_PN: return L"PN";
    case EVR_SH: return L"SH";
    case EVR_SL: return L"SL";
    case EVR_SQ: return L"SQ";
    case EVR_SS: return L"SS";
    case EVR_ST: return L"ST";
    case EVR_SV: return L"SV";
    case EVR_TM: return L"TM";
    case EVR_UC: return L"UC";
    case EVR_UI: return L"UI";
    case EVR_UL: return L"UL";
    case EVR_UR: return L"UR";
    case EVR_US: return L"US";
    case EVR_UT: return L"UT";
    case EVR_UV: return L"UV";
    case EVR_UNKNOWN:
    case EVR_UN: return L"UN";
    default: return nullptr;
    }
}

// Packs group and element into one number, with the group in the upper 16 bits: group 0x0028 and
// element 0x0010 give 0x00280010.
std::uint32_t tag_of(const DcmTagKey& key)
{
    return (std::uint32_t{key.getGroup()} << 16) | key.getElement();
}

// The tag and VR name of `object` into the caller's fields it asks for.
void describe(const DcmObject& object, std::uint32_t* tag, std::wstring* vr)
{
    // Either output pointer may be null and is then skipped. When the VR has no name, the caller's
    // string is left as it was rather than cleared.
    if (tag)
        *tag = tag_of(object.getTag());
    if (vr)
        if (const wchar_t* name = vr_name(object.getVR()))
            *vr = name;
}

} // namespace

// Walks the top level of one container: 0 selects the meta header and any other value selects the
// data set. A null previous starts at the first element. Null is returned at the end or when no
// file is loaded. The returned handle points into the toolkit's tree and is what the next call
// passes back as previous.
dicom_element_handle odicom_file::next_element(int container, dicom_element_handle previous, std::uint32_t* tag,
                                               std::wstring* vr, std::uint32_t* vm)
{
    if (!m_file_format)
        return nullptr;
    DcmItem* item = container == 0 ? static_cast<DcmItem*>(m_file_format->getMetaInfo())
                                   : static_cast<DcmItem*>(m_file_format->getDataset());
    if (!item)
        return nullptr;
    DcmObject* element = item->nextInContainer(previous);
    if (!element)
        return nullptr;
    describe(*element, tag, vr);
    if (vm)
        *vm = static_cast<std::uint32_t>(element->getVM());
    return element;
}

// Does the same walk one level down. From a sequence the children are its items, and from an item
// they are its elements. A null previous gives the first child, and no VM is reported.
dicom_element_handle odicom_file::next_child(dicom_element_handle parent, dicom_element_handle previous,
                                             std::uint32_t* tag, std::wstring* vr)
{
    // Only sequences and items hold children (elements answer nothing).
    if (!parent || (!dynamic_cast<DcmSequenceOfItems*>(parent) && !dynamic_cast<DcmItem*>(parent)))
        return nullptr;
    DcmObject* child = parent->nextInContainer(previous);
    if (!child)
        return nullptr;
    describe(*child, tag, vr);
    return child;
}

bool odicom_file::get_short_element_text(std::string& out, dicom_element_handle element)
{
    if (!element)
        return false;
    // The size is measured as the element would be encoded in implicit little endian with
    // undefined lengths. Anything above 500 bytes gives false, so long values are never turned
    // into text here.
    if (element->getLength(EXS_LittleEndianImplicit, EET_UndefinedLength) > 500)
        return false;
    // Sequences, items and pixel sequences have no value text.
    auto* leaf = dynamic_cast<DcmElement*>(element);
    if (!leaf)
        return false;
    // Standard VRs give every value; unknown and internal ones the first.
    const DcmEVR vr = element->getVR();
    // When whole is set, getOFStringArray joins all values with backslashes, so a US element
    // holding 1, 2 and 3 gives "1\2\3". Otherwise only value 0 is read. OFTrue asks the toolkit
    // for normalised text.
    const bool whole = vr_name(vr) && vr != EVR_UN && vr != EVR_UNKNOWN;
    return guard_toolkit_call("Reading an element", false, [&] {
        OFString text;
        const OFCondition status =
            whole ? leaf->getOFStringArray(text, OFTrue) : leaf->getOFString(text, 0, OFTrue);
        if (status.bad())
            return false;
        // The text is assigned with its length so that embedded nul bytes survive. On any failure
        // out is left untouched.
        out.assign(text.c_str(), text.length());
        return true;
    });
}

bool odicom_file::get_element_text_utf8(std::string& out, dicom_element_handle element,
                                        std::string_view charset_value)
{
    std::string raw;
    if (!get_short_element_text(raw, element))
        return false;
    // The raw bytes are decoded into UTF-8 according to charset_value. When the element gives no
    // text, out is not changed.
    out = decode_dicom_string_utf8(m_application, raw, charset_value);
    return true;
}

bool odicom_file::get_element_text_w(std::wstring& out, dicom_element_handle element,
                                     std::wstring_view charset_value)
{
    std::string raw;
    if (!get_short_element_text(raw, element))
        return false;
    // This is the wide-string counterpart of the UTF-8 variant and uses the same raw text and the
    // same rules.
    out = decode_dicom_string_w(m_application, raw, charset_value);
    return true;
}

bool odicom_file::get_tag_name(std::uint32_t tag, std::string& out)
{
    // Unpacks the tag the same way tag_of packs it.
    const DcmTagKey key(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    bool found = false;
    // The global dictionary is read-locked only for the lookup and unlocked before returning.
    // Passing a null private creator looks up private tags without a creator.
    const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
    if (const DcmDictEntry* entry = dictionary.findEntry(key, nullptr)) {
        // An entry without a name still counts as found and yields an empty string.
        out = entry->getTagName() ? entry->getTagName() : "";
        found = true;
    }
    dcmDataDict.rdunlock();
    return found;
}

bool odicom_file::get_tag_name_w(std::uint32_t tag, std::wstring& out)
{
    std::string name;
    if (!get_tag_name(tag, name))
        return false;
    // The dictionary name is treated as UTF-8 when it is widened.
    out = from_utf8(name);
    return true;
}

namespace {

// Depth first through `object`: every Referenced File ID, in order.  False
// when an ID does not name a place inside the folder.
bool collect_referenced_files(const std::wstring& folder, std::list<std::wstring>& out, DcmObject& object)
{
    // Only a Referenced File ID with a non-empty value adds a path. All its components are read
    // joined by backslashes and given to resolve_referenced_file_id. A refusal from that call
    // stops the whole walk.
    if (object.getTag() == DCM_ReferencedFileID) {
        OFString text;
        auto* element = dynamic_cast<DcmElement*>(&object);
        if (element && element->getOFStringArray(text, OFTrue).good() && !text.empty()) {
            std::wstring path;
            if (!resolve_referenced_file_id(folder, std::string_view(text.c_str(), text.length()), path))
                return false;
            out.push_back(std::move(path));
        }
    }
    // Leaves end the recursion. Sequences recurse into their items and items into their elements,
    // so references at any depth are collected in stored order.
    if (object.isLeaf())
        return true;
    if (auto* sequence = dynamic_cast<DcmSequenceOfItems*>(&object)) {
        for (unsigned long n = 0; n < sequence->card(); ++n)
            if (DcmItem* item = sequence->getItem(n); item && !collect_referenced_files(folder, out, *item))
                return false;
    } else if (auto* item = dynamic_cast<DcmItem*>(&object)) {
        for (unsigned long n = 0; n < item->card(); ++n)
            if (DcmElement* child = item->getElement(n); child && !collect_referenced_files(folder, out, *child))
                return false;
    }
    return true;
}

} // namespace

bool odicom_file::list_referenced_files(const std::wstring& folder, std::list<std::wstring>& out)
{
    std::lock_guard guard(m_mutex);
    if (!m_file_format || !m_file_format->getDataset())
        return false;
    std::string sop_class;
    // Only a file whose Media Storage SOP Class UID (0002,0002) equals the directory storage class
    // is read as a directory. Any other file, or one without that UID, gives false.
    if (!get_raw_string(sop_class, 0x00020002, "UI") || sop_class != "1.2.840.10008.1.3.10")
        return false;
    // A directory that names a file outside its folder is refused as a
    // whole: its other references are not to be trusted either.
    std::list<std::wstring> found;
    DcmDataset& dataset = *m_file_format->getDataset();
    const bool inside = guard_toolkit_call("Listing the files of a DICOMDIR", false, [&] {
        for (unsigned long n = 0; n < dataset.card(); ++n)
            if (DcmElement* element = dataset.getElement(n);
                element && !collect_referenced_files(folder, found, *element))
                return false;
        return true;
    });
    if (!inside)
        return false;
    // Paths are gathered in found and moved to out only after the whole walk succeeded, so on
    // failure out keeps exactly what it held. Out is appended to, never cleared.
    out.splice(out.end(), found);
    return true;
}

} // namespace vemi
