// XML property documents: loaded from a file, every value walked through
// the document, dictionaries and arrays, compared with itself and saved
// plain and formatted.

#include "fuzz_support.h"

#include "db/xml/xml_pdoc.h"

#include <list>
#include <memory>
#include <string>

namespace {

using namespace vemi::xml;

// Declared ahead of walk_dictionary because dictionaries and arrays nest inside each other and the
// two walkers call each other.
void walk_array(const std::shared_ptr<array>& list, int depth);

void walk_dictionary(const std::shared_ptr<dictionary>& dict, int depth)
{
    // The depth cap of 32 bounds the recursion however deeply the loaded document nests; a null
    // pointer ends the walk when a getter gave no dictionary for that key.
    if (!dict || depth > 32)
        return;
    std::list<std::wstring> keys;
    dict->get_keys(keys);
    // Every getter runs on every key whatever the value's type, and the results are thrown away,
    // so reads of the wrong type are exercised as well as the right one.
    for (const std::wstring& key : keys) {
        dict->get_type(key);
        dict->get_string(key);
        dict->get_integer(key);
        dict->has_key(key);
        walk_dictionary(dict->get_dictionary(key), depth + 1);
        walk_array(dict->get_array(key), depth + 1);
    }
    dict->equals(*dict);
}

void walk_array(const std::shared_ptr<array>& list, int depth)
{
    if (!list || depth > 32)
        return;
    const std::int32_t count = list->count();
    // At most 256 entries of any array are walked, which bounds the work of a very wide array.
    for (std::int32_t i = 0; i < count && i < 256; ++i) {
        list->get_string(i);
        list->get_integer(i);
        walk_dictionary(list->get_dictionary(i), depth + 1);
        walk_array(list->get_array(i), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vemi::fuzz::fuzz_application();
    auto doc = vemi::xml::create_pdoc(nullptr);
    if (!doc->load(vemi::fuzz::write_scratch_file(data, size, "xml")))
        return 0;
    for (const wchar_t* key : {L"Data", L"Images", L"DB", L"Operation", L"Options", L"Source", L"Annotations",
                               L"Print", L"Report"}) {
        doc->has_key(key);
        doc->get_string(key);
        doc->get_integer(key);
        walk_dictionary(doc->get_dictionary(key), 0);
        walk_array(doc->get_array(key), 0);
    }
    doc->equals(*doc);
    // A value outside ASCII is set before saving, so each of the three savers, plain, UTF-16 and
    // windows-1252, has to encode a character beyond the 7-bit range.
    doc->set_string(L"Fuzz", L"\u00e9");
    doc->save(vemi::fuzz::scratch_folder() + L"/out.xml");
    doc->save_formatted(vemi::fuzz::scratch_folder() + L"/out_formatted.xml", L"UTF-16");
    doc->save_formatted(vemi::fuzz::scratch_folder() + L"/out_latin.xml", L"windows-1252");
    return 0;
}
