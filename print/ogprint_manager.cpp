/*
 * Reads and writes the "Print" section of the application's system settings for the printer
 * registry. Loading walks Print → General (font size) and Print → DICOM Print (client AE, original
 * resolution, default printer, printer list); each printer item is turned into a record, run
 * through the same entry check the printer editor uses, and registered. Saving rebuilds those
 * dictionaries from the manager's fields and hands the whole tree to the application to save. Both
 * directions are driven by the text_keys and flag_keys tables, so the key set read and the key set
 * written stay the same.
 */
#include "print/ogprint_manager.h"

#include "core/application.h"
#include "core/text/text_utils.h"
#include "db/items/dicom_printer_base.h"
#include "db/items/dicom_printer_check.h"
#include "db/xml/xml_pdoc.h"

#include <iostream>

namespace vemi {

namespace {

using db::dicom_printer_base;

// The string keys of one "Printers" item and the record fields they fill.
struct text_key
{
    // The key in a printer item, spelled and cased exactly as stored (e.g. "trim" is lower case).
    const wchar_t* key;
    // Pointer to the wide-string member of the printer record that this key fills on load and
    // supplies on save.
    std::wstring dicom_printer_base::*field;
};
// Shared by read_printer and printer_item, so a key added here is both loaded and saved without
// further changes.
constexpr text_key text_keys[] = {
    {L"Name", &dicom_printer_base::name},
    {L"SCUAE", &dicom_printer_base::calling_ae_title},
    {L"SCPAE", &dicom_printer_base::called_ae_title},
    {L"IP", &dicom_printer_base::host},
    {L"Film", &dicom_printer_base::film_size_id},
    {L"Destination", &dicom_printer_base::film_destination},
    {L"Medium", &dicom_printer_base::medium_type},
    {L"Orientation", &dicom_printer_base::film_orientation},
    {L"Magnify", &dicom_printer_base::magnification_type},
    {L"Priority", &dicom_printer_base::print_priority},
    {L"trim", &dicom_printer_base::trim},
    {L"Border", &dicom_printer_base::border_density},
    {L"Empty", &dicom_printer_base::empty_image_density},
    {L"MinVal", &dicom_printer_base::min_density},
    {L"MaxVal", &dicom_printer_base::max_density},
};

// The "Use …" switches: integers in the settings, 0 or 1 bytes in the record.
struct flag_key
{
    const wchar_t* key;
    std::uint8_t dicom_printer_base::*field;
};
// Each switch enables its matching density from text_keys (Border, Empty, MinVal, MaxVal).
constexpr flag_key flag_keys[] = {
    {L"Use Border", &dicom_printer_base::use_border_density},
    {L"Use Empty", &dicom_printer_base::use_empty_image_density},
    {L"Use Min", &dicom_printer_base::use_min_density},
    {L"Use Max", &dicom_printer_base::use_max_density},
};

// A printer read from one item, or empty with `why` set when the printer
// editor would refuse its entries.
std::shared_ptr<dicom_printer_base> read_printer(const xml::dictionary& item, const print_manager::printer_list& known,
                                                 std::string& why)
{
    // A fresh record: any key missing from the item keeps the value create() gave it.
    auto p = dicom_printer_base::create();
    if (item.has_key(L"ID"))
        p->header().id = item.get_string(L"ID");
    for (const text_key& k : text_keys)
        if (item.has_key(k.key))
            (*p).*k.field = item.get_string(k.key);
    for (const flag_key& k : flag_keys)
        if (item.has_key(k.key))
            (*p).*k.field = item.get_integer(k.key) != 0 ? 1 : 0;
    // The record as the editor's text entries, so the check below judges it exactly as the editor
    // would.
    db::dicom_printer_entries entries = db::entries_of(*p);
    if (item.has_key(L"Port")) // as the editor would read it: refused out of range, never wrapped
        entries.port = std::to_wstring(static_cast<long long>(item.get_integer(L"Port")));
    // The printers registered so far are passed in, so each item is judged against the ones
    // accepted before it.
    const db::dicom_printer_fault fault = db::check_dicom_printer(entries, &known);
    if (fault != db::dicom_printer_fault::none) {
        // Indexed by the fault's integer value, so this list must follow the order of
        // dicom_printer_fault; entry 0 belongs to none.
        static const char* const names[] = {"",     "no name",     "name taken", "no called AE title",
                                            "called AE title above 16 characters", "host", "port",
                                            "minimum density", "maximum density"};
        why = names[static_cast<int>(fault)];
        return nullptr;
    }
    // The port is taken from the checked text, not from the raw integer in the item.
    db::parse_printer_number(entries.port, p->port);
    return p;
}

// Every key of both tables is written, plus ID and Port, so an item saved here reads back through
// read_printer unchanged; null when the document cannot make a dictionary.
std::shared_ptr<xml::dictionary> printer_item(xml::pdoc& doc, const dicom_printer_base& p)
{
    auto item = doc.new_dictionary();
    if (!item)
        return nullptr;
    item->set_string(L"ID", p.header().id);
    for (const text_key& k : text_keys)
        item->set_string(k.key, p.*k.field);
    item->set_integer(L"Port", p.port);
    for (const flag_key& k : flag_keys)
        item->set_integer(k.key, p.*k.field);
    return item;
}

} // namespace

// Every exit returns 1: a missing application, settings tree or section leaves the current values
// in place.
int ogprint_manager::load_settings()
{
    const auto app = get_application();
    const auto settings = app ? app->get_system_settings() : nullptr;
    if (!settings)
        return 1;
    const auto print = settings->get_dictionary(L"Print");
    if (!print)
        return 1;
    if (const auto general = print->get_dictionary(L"General")) {
        if (general->has_key(L"Font size")) {
            const int size = general->get_integer(L"Font size");
            // Sizes outside 8 to 72 fall back to 12: 6 gives 12, 40 stays 40.
            m_font_size = (size < 8 || size > 72) ? 12 : size;
        }
    }
    const auto dicom = print->get_dictionary(L"DICOM Print");
    if (!dicom)
        return 1;
    if (dicom->has_key(L"Client AE"))
        m_client_ae = dicom->get_string(L"Client AE");
    if (dicom->has_key(L"Original resolution")) {
        const int flag = dicom->get_integer(L"Original resolution");
        // Only 0 and 1 are kept; 2 becomes 0.
        m_original_resolution = (flag == 0 || flag == 1) ? flag : 0;
    }
    // Read before the list but resolved only after it, because find_dicom_printer searches just
    // the registered printers.
    const std::wstring default_id = dicom->get_string(L"Default printer");
    if (const auto list = dicom->get_array(L"Printers")) {
        for (std::int32_t i = 0; i < list->count(); ++i) {
            const auto item = list->get_dictionary(i);
            if (!item)
                continue;
            std::string why;
            // Adding with flag 1 also makes the first printer added the default when none is set,
            // so that printer remains the default when "Default printer" is empty or names an
            // unknown ID.
            if (const auto p = read_printer(*item, m_printers, why))
                register_dicom_printer(p, 1);
            else
                std::cerr << "vemi: print settings: printer " << i + 1 << " ("
                          << to_utf8(item->get_string(L"ID")) << ") skipped: " << why << '\n';
        }
    }
    if (!default_id.empty())
        if (const auto p = find_dicom_printer(default_id))
            m_default_printer = p;
    return 1;
}

int ogprint_manager::save_settings(const printer&)
{
    const auto app = get_application();
    // Without a settings file one is begun: the next save creates it.
    const auto settings = app ? app->get_or_create_system_settings() : nullptr;
    // Stays false unless every dictionary exists and every append and set succeeds; any failure
    // ends in the single error line below.
    bool built = false;
    if (settings) {
        auto print = settings->get_dictionary(L"Print");
        // Missing sections are created by the settings document but only attached by the
        // set_dictionary calls at the end; existing sections are edited in place, keeping their
        // other keys.
        if (!print)
            print = settings->new_dictionary();
        auto general = print ? print->get_dictionary(L"General") : nullptr;
        if (print && !general)
            general = settings->new_dictionary();
        auto dicom = print ? print->get_dictionary(L"DICOM Print") : nullptr;
        if (print && !dicom)
            dicom = settings->new_dictionary();
        // A fresh array replaces "Printers" as a whole, so printers removed from the registry also
        // disappear from the saved file.
        const auto list = settings->new_array();
        if (print && general && dicom && list) {
            general->set_integer(L"Font size", m_font_size);
            dicom->set_string(L"Client AE", m_client_ae);
            dicom->set_integer(L"Original resolution", m_original_resolution);
            // An empty ID when there is no default; load_settings then looks nothing up.
            dicom->set_string(L"Default printer", m_default_printer ? m_default_printer->header().id : L"");
            built = true;
            for (const auto& p : m_printers)
                if (p) {
                    const auto item = printer_item(*settings, *p);
                    // Once built is false, the && skips the remaining appends, but the loop still
                    // runs to the end.
                    built = built && item && list->append_dictionary(item);
                }
            // Attached from the inside out: the list into DICOM Print, both sections into Print,
            // Print into the tree.
            built = built && dicom->set_array(L"Printers", list) && print->set_dictionary(L"General", general) &&
                    print->set_dictionary(L"DICOM Print", dicom) && settings->set_dictionary(L"Print", print);
        }
    }
    // built is true only when settings existed, which needs app, so app is not null here.
    if (built && app->save_system_settings())
        return 1;
    std::cerr << "vemi: the print settings could not be saved\n";
    return 0;
}

// The application's print manager is the settings-aware ogprint_manager, returned as its base
// type.
std::shared_ptr<print_manager> create_print_manager(std::shared_ptr<application> app)
{
    return std::make_shared<ogprint_manager>(std::move(app));
}

} // namespace vemi
