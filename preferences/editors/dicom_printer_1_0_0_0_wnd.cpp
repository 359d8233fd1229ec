/*
 * Edits one DICOM printer record in a modal dialog. fill_lists builds a value_list per chooser
 * from list_table, pairing stored strings with localised shown text. value_buttons and
 * button_fields map each chooser to its record field in the same order, and check_pairs ties each
 * density check to the control it enables. on_init writes the record into the controls, with
 * defaults for an empty name and AE title. on_ok runs check_dicom_printer, reports a matching
 * fault and focuses its control, or else copies the values back, may broadcast
 * event_printer_changed, and ends the dialog with 1.
 */
#include "preferences/editors/dicom_printer_1_0_0_0_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/items/dicom_printer_base.h"
#include "db/items/dicom_printer_check.h"
#include "preferences/editors/editor_dialog.h"

namespace vemi {

namespace {
using k = editor_control_kind;
using pw = dicom_printer_1_0_0_0_wnd;
// Broadcast by on_ok with the record's address when notify is set.
constexpr int event_printer_changed = 1812;

// Value buttons in list order; the two density buttons share the colour
// list.
constexpr int value_buttons[] = {pw::medium_button,      pw::orientation_button, pw::magnification_button,
                                 pw::priority_button,    pw::destination_button, pw::film_button,
                                 pw::trim_button,        pw::border_button,      pw::empty_button};

// Stored value, then the key of the text shown (null: shown as stored).
struct list_entry
{
    // The text written into the record's field.
    const wchar_t* stored;
    // Localisation key of the shown text; null shows the stored text itself.
    const char* key;
};
// Eight lists, in value_buttons order: medium, orientation, magnification, priority, destination,
// film size, trim, and the density colours shared by the border and empty density buttons.
const std::vector<std::vector<list_entry>>& list_table()
{
    static const std::vector<std::vector<list_entry>> lists = {
        {{L"PAPER", "PREF_DP_MEDIUM_PAPER"},
         {L"CLEAR FILM", "PREF_DP_MEDIUM_CLEAR_FILM"},
         {L"BLUE FILM", "PREF_DP_MEDIUM_BLUE_FILM"}},
        {{L"PORTRAIT", "PREF_DP_ORIENT_PORTRAIT"}, {L"LANDSCAPE", "PREF_DP_ORIENT_LANDSCAPE"}},
        {{L"REPLICATE", "PREF_DP_MAG_REPLICATE"},
         {L"BILINEAR", "PREF_DP_MAG_BILINEAR"},
         {L"CUBIC", "PREF_DP_MAG_CUBIC"},
         {L"NONE", "PREF_DP_MAG_NONE"}},
        {{L"HIGH", "PREF_DP_PRIORITY_HIGH"}, {L"MED", "PREF_DP_PRIORITY_MED"}, {L"LOW", "PREF_DP_PRIORITY_LOW"}},
        {{L"MAGAZINE", nullptr}, {L"PROCESSOR", nullptr}},
        {{L"8INX10IN", nullptr},
         {L"8_5INX11IN", nullptr},
         {L"10INX12IN", nullptr},
         {L"10INX14IN", nullptr},
         {L"11INX14IN", nullptr},
         {L"11INX17IN", nullptr},
         {L"14INX14IN", nullptr},
         {L"14INX17IN", nullptr},
         {L"24CMX24CM", nullptr},
         {L"24CMX30CM", nullptr},
         {L"A4", nullptr},
         {L"A3", nullptr}},
        {{L"YES", "GEN_YES"}, {L"NO", "GEN_NO"}},
        {{L"BLACK", "PREF_DP_COLOR_BLACK"}, {L"WHITE", "PREF_DP_COLOR_WHITE"}},
    };
    return lists;
}

// Maps a control code to its list: position i in value_buttons, except the ninth (empty_button),
// which reuses list 7 like border_button. Codes that are not value buttons give -1.
int list_index_of_button(int index)
{
    for (int i = 0; i < 9; ++i)
        if (value_buttons[i] == index)
            return i < 8 ? i : 7;
    return -1;
}

// The record's field of each value button, in value_buttons order.
std::wstring db::dicom_printer_base::*const button_fields[] = {
    &db::dicom_printer_base::medium_type,       &db::dicom_printer_base::film_orientation,
    &db::dicom_printer_base::magnification_type, &db::dicom_printer_base::print_priority,
    &db::dicom_printer_base::film_destination,  &db::dicom_printer_base::film_size_id,
    &db::dicom_printer_base::trim,              &db::dicom_printer_base::border_density,
    &db::dicom_printer_base::empty_image_density};

struct check_pair
{
    int check;
    int neighbour;
    // The record byte that stores whether the check is set.
    std::uint8_t db::dicom_printer_base::*flag;
};
// Each row ties a density check to the control it enables and to its record flag.
constexpr check_pair check_pairs[] = {
    {pw::use_border_check, pw::border_button, &db::dicom_printer_base::use_border_density},
    {pw::use_min_check, pw::min_edit, &db::dicom_printer_base::use_min_density},
    {pw::use_empty_check, pw::empty_button, &db::dicom_printer_base::use_empty_image_density},
    {pw::use_max_check, pw::max_edit, &db::dicom_printer_base::use_max_density},
};

struct fault_message
{
    db::dicom_printer_fault fault;
    const char* key;
    int focus;
};
// Maps each fault to its message key and the control to focus. Both density faults share one key.
// A fault that matches no row lets on_ok go on and save.
constexpr fault_message fault_messages[] = {
    {db::dicom_printer_fault::name_missing, "PREF_DP_ERR_NAME", pw::name_edit},
    {db::dicom_printer_fault::name_taken, "PREF_DP_ERR_DUP", pw::name_edit},
    {db::dicom_printer_fault::ae_missing, "PREF_DP_ERR_AE", pw::ae_edit},
    {db::dicom_printer_fault::ae_too_long, "PREF_DP_ERR_AE_LEN", pw::ae_edit},
    {db::dicom_printer_fault::host, "PREF_DP_ERR_IP", pw::host_edit},
    {db::dicom_printer_fault::port, "PREF_DP_ERR_PORT", pw::port_edit},
    {db::dicom_printer_fault::min_density, "PREF_DP_ERR_VALUE", pw::min_edit},
    {db::dicom_printer_fault::max_density, "PREF_DP_ERR_VALUE", pw::max_edit},
};
} // namespace

// A position out of range, including -1 for no selection, gives "". This is how an unselected
// density stores an empty value.
std::wstring dicom_printer_1_0_0_0_wnd::value_list::stored_of(int position) const
{
    return position >= 0 && position < int(stored.size()) ? stored[std::size_t(position)] : std::wstring();
}

// Gives -1 when the stored text is not in the list, e.g. an empty field; select_control receives
// it as it is.
int dicom_printer_1_0_0_0_wnd::value_list::position_of(const std::wstring& value) const
{
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i] == value)
            return int(i);
    return -1;
}

const std::vector<editor_control>& dicom_printer_1_0_0_0_wnd::controls()
{
    // Codes without enum names are labels and groups. OK and Cancel use dialog ids 1 and 2.
    static const std::vector<editor_control> table = {
        {1, 2427, k::group, "PREF_DP_GRP_SERVER"},
        {2, 2467, k::label, "PREF_DP_STATIC_NAME"},
        {name_edit, 2466, k::edit, nullptr},
        {4, 2428, k::label, "PREF_DP_STATIC_IP"},
        {host_edit, 2381, k::edit, nullptr},
        {6, 2430, k::label, "PREF_DP_STATIC_AE"},
        {ae_edit, 2382, k::edit, nullptr},
        {8, 2429, k::label, "PREF_DP_STATIC_PORT"},
        {port_edit, 2383, k::edit, nullptr},
        {10, 2431, k::group, "PREF_DP_GRP_SESSION"},
        {11, 2432, k::label, "PREF_DP_STATIC_MEDIUM"},
        {12, 2433, k::label, "PREF_DP_STATIC_ORIENTATION"},
        {13, 2168, k::label, "PREF_DP_STATIC_ZOOM"},
        {14, 2434, k::label, "PREF_DP_STATIC_PRIORITY"},
        {15, 2435, k::label, "PREF_DP_STATIC_DEST"},
        {16, 2436, k::label, "PREF_DP_STATIC_FILM"},
        {17, 2437, k::label, "PREF_DP_STATIC_TRIM"},
        {medium_button, 2050, k::chooser, nullptr},
        {orientation_button, 2051, k::chooser, nullptr},
        {magnification_button, 2052, k::chooser, nullptr},
        {priority_button, 2053, k::chooser, nullptr},
        {destination_button, 2054, k::chooser, nullptr},
        {film_button, 2055, k::chooser, nullptr},
        {trim_button, 2056, k::chooser, nullptr},
        {25, 2438, k::group, "PREF_DP_GRP_DENSITY"},
        {26, 2439, k::label, "PREF_DP_STATIC_BORDER"},
        {27, 2440, k::label, "PREF_DP_STATIC_MINIMA"},
        {28, 2441, k::label, "PREF_DP_STATIC_EMPTY"},
        {29, 2442, k::label, "PREF_DP_STATIC_MAXIMA"},
        {use_border_check, 2423, k::check, nullptr},
        {use_min_check, 2424, k::check, nullptr},
        {use_empty_check, 2425, k::check, nullptr},
        {use_max_check, 2426, k::check, nullptr},
        {border_button, 2057, k::chooser, nullptr},
        {min_edit, 2384, k::edit, nullptr},
        {empty_button, 2058, k::chooser, nullptr},
        {max_edit, 2385, k::edit, nullptr},
        {ok_button, 1, k::button, "GEN_OK"},
        {cancel_button, 2, k::button, "GEN_CANCEL"},
    };
    return table;
}

std::wstring first_free_printer_text(const dicom_printer_1_0_0_0_wnd::printer_list* printers,
                                     const db::dicom_printer_base* self, const wchar_t* prefix,
                                     std::wstring db::dicom_printer_base::*field)
{
    // Tries prefix + 1, prefix + 2 and so on until no other printer has that text in field,
    // skipping self and null entries. With "Printer 1" and "Printer 2" taken the result is
    // "Printer 3", and with no list it is prefix + 1. A finite list can block only finitely many
    // candidates, so the loop ends.
    for (int n = 1;; ++n) {
        const std::wstring candidate = prefix + std::to_wstring(n);
        bool taken = false;
        if (printers)
            for (const auto& p : *printers)
                if (p && p.get() != self && (*p).*field == candidate) {
                    taken = true;
                    break;
                }
        if (!taken)
            return candidate;
    }
}

dicom_printer_1_0_0_0_wnd::dicom_printer_1_0_0_0_wnd(std::shared_ptr<application> app,
                                                     std::shared_ptr<db::dicom_printer_base> edited,
                                                     const printer_list* list, int notify_flag)
    : wnd(std::move(app)), printer(std::move(edited)), printers(list), notify(notify_flag)
{
}

dicom_printer_1_0_0_0_wnd::~dicom_printer_1_0_0_0_wnd() = default;

std::wstring dicom_printer_1_0_0_0_wnd::text(const char* key) const
{
    // Empty text when there is no application.
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

void dicom_printer_1_0_0_0_wnd::fill_lists()
{
    // The lists are rebuilt on each call, so shown texts follow the current localisation.
    m_lists.clear();
    for (const auto& entries : list_table()) {
        value_list list;
        for (const list_entry& e : entries) {
            list.stored.emplace_back(e.stored);
            list.shown.push_back(e.key ? text(e.key) : std::wstring(e.stored));
        }
        m_lists.push_back(std::move(list));
    }
}

const dicom_printer_1_0_0_0_wnd::value_list* dicom_printer_1_0_0_0_wnd::list_of(int index) const
{
    const int list = list_index_of_button(index);
    return list >= 0 && list < int(m_lists.size()) ? &m_lists[std::size_t(list)] : nullptr;
}

void dicom_printer_1_0_0_0_wnd::on_init()
{
    // The texts and lists are set before the printer check, so an empty dialog is still labelled.
    set_text(text("PREF_DB_TITLE"));
    for (const editor_control& c : controls())
        if (c.text_key)
            set_control_text(c.code, text(c.text_key));
    fill_lists();
    if (!printer)
        return;
    // A default name is written into the record itself, before OK. A default AE title only goes
    // into the edit.
    if (printer->name.empty())
        printer->name = first_free_printer_text(printers, printer.get(), L"Printer ", &db::dicom_printer_base::name);
    std::wstring ae = printer->called_ae_title;
    if (ae.empty())
        ae = first_free_printer_text(printers, printer.get(), L"PRINTSCP", &db::dicom_printer_base::called_ae_title);
    set_control_text(name_edit, printer->name);
    set_control_text(host_edit, printer->host);
    set_control_text(ae_edit, ae);
    set_control_text(port_edit, std::to_wstring(printer->port));
    // fill_lists has run, so list_of finds a list for each value button. A stored value missing
    // from its list gives position -1.
    for (int i = 0; i < 9; ++i)
        select_control(value_buttons[i], list_of(value_buttons[i])->position_of((*printer).*button_fields[i]));
    // Each check shows its flag, and its neighbour is enabled only when the flag is set.
    for (const check_pair& c : check_pairs) {
        select_control(c.check, (*printer).*c.flag ? 1 : 0);
        enable_control(c.neighbour, (*printer).*c.flag != 0);
    }
    set_control_text(min_edit, printer->min_density);
    set_control_text(max_edit, printer->max_density);
}

// Keeps a neighbour's enabling in step with a clicked check; other codes do nothing.
void dicom_printer_1_0_0_0_wnd::on_check_clicked(int index)
{
    for (const check_pair& c : check_pairs)
        if (c.check == index)
            enable_control(c.neighbour, get_control_selection(index) == 1);
}

void dicom_printer_1_0_0_0_wnd::on_ok()
{
    if (!printer)
        return;
    // The check sees the raw edit texts, with the port still as text, and the record's own id.
    db::dicom_printer_entries e;
    e.id = printer->header().id;
    e.name = get_control_text(name_edit);
    e.called_ae_title = get_control_text(ae_edit);
    e.host = get_control_text(host_edit);
    e.port = get_control_text(port_edit);
    e.min_density = get_control_text(min_edit);
    e.max_density = get_control_text(max_edit);
    // The entries are checked against the sibling printer list.
    const db::dicom_printer_fault fault = db::check_dicom_printer(e, printers);
    for (const fault_message& m : fault_messages)
        if (m.fault == fault) {
            show_message(text(m.key), 0, L"OK", L"", L"");
            focus_control(m.focus);
            return;
        }
    std::uint16_t port = 0;
    // The port is parsed only after the check has passed.
    db::parse_printer_number(e.port, port);
    printer->name = e.name;
    printer->called_ae_title = e.called_ae_title;
    printer->host = e.host;
    printer->port = port;
    for (int i = 0; i < 9; ++i) {
        // Entries 7 and 8 are the border and empty densities; with no selection, stored_of(-1)
        // writes "".
        const int position = get_control_selection(value_buttons[i]);
        // The session and box values change only when chosen; the
        // densities store "" when unselected.
        if (position >= 0 || i >= 7)
            (*printer).*button_fields[i] = list_of(value_buttons[i])->stored_of(position);
    }
    // Each flag becomes 1 only when its check is selected.
    for (const check_pair& c : check_pairs)
        (*printer).*c.flag = get_control_selection(c.check) == 1 ? 1 : 0;
    printer->min_density = e.min_density;
    printer->max_density = e.max_density;
    // The record's address goes out as an integer, and only when notify is set and an application
    // exists.
    if (notify)
        if (const auto& app = get_application()) {
            const db::item_base<wchar_t>* record = printer.get();
            app->broadcast(event_printer_changed, std::intptr_t(record), 0);
        }
    // The dialog ends with 1 only after the record has been updated.
    end_modal(1);
}

} // namespace vemi
