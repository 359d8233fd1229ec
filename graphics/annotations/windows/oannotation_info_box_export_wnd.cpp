/*
 * Writes the selected annotations to an XML document. Each annotation becomes a dictionary with
 * its name, kind id, colour and line width (or flags saying they are the defaults), plus whatever
 * its kind exports, all collected under an "Annotations" array. Texts pass through a filter that
 * drops code units XML 1.0 cannot hold, and numbers are formatted with the C library's
 * conventions. The file is saved under a temporary name and renamed onto the chosen path.
 * export_selection drives the sequence of selection, file choice, overwrite question, document and
 * save; any failure ends it with a localised message.
 */
#include "graphics/annotations/windows/oannotation_info_box_export_wnd.h"

#include "graphics/annotations/windows/info_box_number_text.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotation.h"
#include "graphics/annotation_type.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <system_error>

namespace vemi::graphics {

namespace {

// Tests each code unit against the XML 1.0 character set. Below 0x20 only tab, line feed and
// carriage return pass; surrogate code units, 0xFFFE and 0xFFFF are rejected.
bool xml_char(wchar_t c)
{
    const std::uint32_t u = static_cast<std::uint32_t>(c);
    if (u < 0x20)
        return u == 0x9 || u == 0xA || u == 0xD;
    if (u >= 0xD800 && u <= 0xDFFF)
        return false;
    return u != 0xFFFE && u != 0xFFFF && u <= 0x10FFFF;
}

void make_dictionary_xml_safe(xml::dictionary& d);

void make_array_xml_safe(xml::array& a)
{
    // Only dictionary and array elements are descended into; other elements are left as they are.
    for (std::int32_t i = 0; i < a.count(); ++i) {
        if (const auto d = a.get_dictionary(i))
            make_dictionary_xml_safe(*d);
        else if (const auto inner = a.get_array(i))
            make_array_xml_safe(*inner);
    }
}

// Rewrites the texts of `d` (and of the dictionaries and arrays inside it)
// that hold characters XML 1.0 cannot: the kinds' entries are written as
// the kinds give them.
void make_dictionary_xml_safe(xml::dictionary& d)
{
    // The keys are gathered first and each value is handled by its type name. A string is written
    // back only when filtering changed it.
    std::list<std::wstring> keys;
    d.get_keys(keys);
    for (const std::wstring& key : keys) {
        const std::wstring type = d.get_type(key);
        if (type == L"string") {
            const std::wstring value = d.get_string(key);
            const std::wstring safe = xml_safe_text(value);
            if (safe != value)
                d.set_string(key, safe);
        }
        else if (type == L"dict") {
            if (const auto inner = d.get_dictionary(key))
                make_dictionary_xml_safe(*inner);
        }
        else if (type == L"array") {
            if (const auto inner = d.get_array(key))
                make_array_xml_safe(*inner);
        }
    }
}

} // namespace

std::wstring xml_safe_text(const std::wstring& text)
{
    // For example, "A", U+0001, "B" becomes "AB", while a text with no rejected unit comes back
    // equal.
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        if (xml_char(c))
            out.push_back(c);
    return out;
}

bool save_document_replacing(const xml::pdoc& doc, const std::wstring& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code error;
    // A directory at the path is refused before anything is created. Errors go to error_code, so
    // no filesystem call here throws.
    if (fs::is_directory(target, error))
        return false;
    // A bare file name has an empty parent, so the temporary is made in the current folder, next
    // to the target it will replace.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::uint32_t counter = 0;
    const std::wstring name =
        make_temporary_name(folder.wstring(), target.filename().wstring() + L".", L"tmp", &counter, nullptr);
    if (name.empty())
        return false;
    const fs::path temporary = folder / name;
    // A failed save removes the partial temporary and leaves the target untouched.
    if (!doc.save(temporary.wstring())) {
        fs::remove(temporary, error);
        return false;
    }
    // std::filesystem::rename replaces an existing target. If the rename fails, the temporary is
    // removed and the old file stays as it was.
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

oannotation_info_box_export_wnd::oannotation_info_box_export_wnd(std::shared_ptr<application> app)
    : oannotation_info_box_sub_page(std::move(app))
{
}

oannotation_info_box_export_wnd::~oannotation_info_box_export_wnd() = default;

std::wstring oannotation_info_box_export_wnd::text(const char* key) const
{
    const std::shared_ptr<application> app = get_application();
    // Without an application the text is empty.
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void oannotation_info_box_export_wnd::on_init()
{
    set_text(1, text("DIAL_INFOBOX_ANNOT_EXPORT_BUT_EXPORT"));
}

void oannotation_info_box_export_wnd::show_error(const char* key)
{
    show_message(text(key), 1, L"OK", std::wstring(), std::wstring());
}

int oannotation_info_box_export_wnd::build_document(xml::pdoc& doc, const std::shared_ptr<renderer>& r,
                                                    const annotation_list& list, const char*& error_key)
{
    // error_key is cleared first, so a success leaves it null.
    error_key = nullptr;
    const std::shared_ptr<xml::array> entries = doc.new_array();
    if (!entries) {
        error_key = "DIAL_INFOBOX_ANNOT_EXPORT_ERR_EXP";
        return 0;
    }
    // The kinds print their numbers with the C library: keep its point.
    const c_numeric_scope c_numbers;
    for (const auto& a : list) {
        // Null annotations, and dictionaries that cannot be made, are skipped without an error.
        if (!a)
            continue;
        const std::shared_ptr<xml::dictionary> d = doc.new_dictionary();
        if (!d)
            continue;
        std::uint32_t colour = 0;
        int default_colour = 0;
        a->get_line_colour(colour, &default_colour);
        int default_width = 0;
        const double width = a->get_line_width(&default_width);

        d->set_string(L"Name", xml_safe_text(a->get_name()));
        if (const std::shared_ptr<annotation_type> type = a->get_type())
            d->set_string(L"Type ID", xml_safe_text(type->get_id()));
        d->set_integer(L"Default Color", default_colour ? 1 : 0);
        if (!default_colour) {
            // The colour's low byte is red: 0x00332211 gives "17, 34, 51".
            const int red = int(colour & 0xFF);
            const int green = int((colour >> 8) & 0xFF);
            const int blue = int((colour >> 16) & 0xFF);
            d->set_string(L"Line Color", std::to_wstring(red) + L", " + std::to_wstring(green) + L", " +
                                             std::to_wstring(blue));
        }
        // Explicit colour and width entries are written only when the matching default flag is 0.
        d->set_integer(L"Default Line Width", default_width ? 1 : 0);
        if (!default_width)
            d->set_string(L"Line Width", format_c_number("%lf", width));
        // The kind adds its own entries after the common ones. The filter then runs over the whole
        // dictionary, so the kind's strings are filtered too.
        const int written = a->export_entries(doc, d.get(), r);
        make_dictionary_xml_safe(*d);
        entries->append_dictionary(d);
        // A kind that fails stops the export with the export message. The array is attached to the
        // document only after every annotation succeeded.
        if (!written) {
            error_key = "DIAL_INFOBOX_ANNOT_EXPORT_ERR_EXP";
            return 0;
        }
    }
    doc.set_array(L"Annotations", entries);
    return 1;
}

void oannotation_info_box_export_wnd::export_selection()
{
    std::shared_ptr<container_wnd> container;
    std::shared_ptr<renderer> r;
    annotation_list list;
    // Nothing happens without a finder, a found selection and its renderer.
    if (!selection_finder || !selection_finder(container, r, list) || list.empty() || !r)
        return;

    std::wstring path;
    choose_file(path);
    if (path.empty())
        return;
    // An existing file is replaced only when the user picks the first answer, the overwrite
    // button.
    if (path_exists(path)) {
        const std::wstring question = path + L"\n\n" + text("DIAL_INFOBOX_ANNOT_EXPORT_CONFIRM_OVERWRITE");
        if (show_message(question, 2, text("DIAL_INFOBOX_ANNOT_EXPORT_BUT_OVERWRITE"), text("GEN_CANCEL"),
                         std::wstring()) != 1)
            return;
    }

    const std::shared_ptr<application> app = get_application();
    // The document comes from the application, loaded with an empty path. Without one, the
    // file-create message is shown.
    const std::shared_ptr<xml::pdoc> doc = app ? app->load_pdoc(std::wstring()) : nullptr;
    if (!doc) {
        show_error("DIAL_INFOBOX_ANNOT_EXPORT_ERR_FILE_CREATE");
        return;
    }
    const char* error_key = nullptr;
    if (!build_document(*doc, r, list, error_key)) {
        show_error(error_key);
        return;
    }
    if (!save_document_replacing(*doc, path))
        show_error("DIAL_INFOBOX_ANNOT_EXPORT_ERR_SAVE");
}

} // namespace vemi::graphics
