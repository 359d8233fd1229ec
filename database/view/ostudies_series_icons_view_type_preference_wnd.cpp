/*
 * Implements the toolkit-independent logic of the view type's preference page. Page codes are
 * mapped to the owner view type's column records, and captions are filled from the localisation
 * table. load reads each box's shown flag and both chooser keys from the view type's group in the
 * edited preference set. Box and chooser clicks write back only into properties that already exist
 * with the expected type, and then call notify. The page operations set_value, get_value, set_text
 * and choose_entry are pure virtual and come from a derived class.
 */
#include "database/view/ostudies_series_icons_view_type_preference_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

namespace vemi {

namespace {

// The group name that get_group looks up and that on_group_changed compares against before it
// reloads.
const wchar_t* const group_name = L"OSDBTYPE_STUDIES_SERIES_ICONS";

// Box code -> study column id (codes 0..23) in page order.
constexpr int study_code_columns[24] = {STUDY_COL_SEQ,        STUDY_COL_PSEQ,       STUDY_COL_SRC,
                                        STUDY_COL_NAME,       STUDY_COL_PID,        STUDY_COL_BDATE,
                                        STUDY_COL_SEX,        STUDY_COL_AGE,        STUDY_COL_UID,
                                        STUDY_COL_DATE,       STUDY_COL_MODALITIES, STUDY_COL_BODY,
                                        STUDY_COL_ACCNUM,     STUDY_COL_STUDYID,    STUDY_COL_DESC,
                                        STUDY_COL_INSTITUTION, STUDY_COL_COMMENT,   STUDY_COL_RSTATUS,
                                        STUDY_COL_SRCNT,      STUDY_COL_IMCNT,      STUDY_COL_RTCNT,
                                        STUDY_COL_CREATEDATE, STUDY_COL_DISPO,      STUDY_COL_STATION};
// Box code 50 + i -> series column id; -1: no column.
constexpr int series_code_columns[12] = {SERIES_COL_SEQ,  SERIES_COL_UID,     SERIES_COL_MOD,  SERIES_COL_NUM,
                                         SERIES_COL_BODY, SERIES_COL_DESC,    SERIES_COL_DATE, SERIES_COL_IMCNT,
                                         -1,              SERIES_COL_CREATEDATE, SERIES_COL_DISPO,
                                         SERIES_COL_STATION};

} // namespace

ostudies_series_icons_view_type_preference_wnd::~ostudies_series_icons_view_type_preference_wnd() = default;

// Both lists are function-local statics, so the returned reference stays valid for the whole
// program. A chooser's value is an index into its list, and an unknown code gets the empty list,
// which on_chooser_clicked treats as nothing to do.
const std::vector<std::wstring>& ostudies_series_icons_view_type_preference_wnd::chooser_entries(int code)
{
    static const std::vector<std::wstring> focus = {
        L"STUDY_COL_NAME", L"STUDY_COL_PID",         L"STUDY_COL_AGE",     L"STUDY_COL_BODY",   L"STUDY_COL_ACCNUM",
        L"STUDY_COL_STUDYID", L"STUDY_COL_DESC", L"STUDY_COL_INSTITUTION", L"STUDY_COL_COMMENT", L"STUDY_COL_STATION"};
    static const std::vector<std::wstring> sorting = {
        L"STUDY_COL_NAME",   L"STUDY_COL_PID",     L"STUDY_COL_DATE",        L"STUDY_COL_BODY",
        L"STUDY_COL_MODALITIES", L"STUDY_COL_ACCNUM", L"STUDY_COL_STUDYID", L"STUDY_COL_DESC",
        L"STUDY_COL_INSTITUTION", L"STUDY_COL_COMMENT", L"STUDY_COL_STATION"};
    static const std::vector<std::wstring> none;
    return code == focus_code ? focus : code == sorting_code ? sorting : none;
}

// When the owner is not an ostudies_series_icons_view_type, every code yields null. Otherwise the
// pointer aims into the owner's column vector, for example code 55 gives series_code_columns[5],
// which is SERIES_COL_DESC. Codes 24..49, codes at or above 62, and negative codes give null.
const database_view_column* ostudies_series_icons_view_type_preference_wnd::column_of_code(int code) const
{
    const auto type = std::dynamic_pointer_cast<ostudies_series_icons_view_type>(get_owner());
    if (!type)
        return nullptr;
    if (code >= 0 && code < 24)
        return &type->get_study_columns()[std::size_t(study_code_columns[code])];
    if (code >= 50 && code < 62) {
        const int id = series_code_columns[code - 50];
        return id < 0 ? nullptr : &type->get_series_columns()[std::size_t(id)];
    }
    return nullptr;
}

// Walks from the edited preference set to "PS_DB_VIEWTYPES" and then to this view type's group; a
// missing step anywhere yields null.
std::shared_ptr<property_map_base<wchar_t>> ostudies_series_icons_view_type_preference_wnd::get_group() const
{
    const auto set = get_property_set();
    const auto types = set ? set->find_property_set(L"PS_DB_VIEWTYPES") : nullptr;
    return types ? types->find_group(group_name) : nullptr;
}

void ostudies_series_icons_view_type_preference_wnd::on_init()
{
    // Texts are set only when a localisation table exists; load runs either way.
    if (m_localisation) {
        const auto& t = *m_localisation;
        for (int code = 0; code < 62; ++code) {
            // Jumps over the unused codes 24..49, so 50 is the next code handled; the loop's ++
            // does not skip it.
            if (code == 24)
                code = 50;
            // Box 58 has no column record, so it gets its caption from a fixed localisation key.
            if (code == 58) {
                set_text(code, t["DB_VTDEF_SRCOL_REPORTCNT"]);
                continue;
            }
            if (const auto* c = column_of_code(code))
                set_text(code, t[c->caption_key]);
        }
        // Codes 70..73 are the two group boxes and the two chooser labels.
        set_text(70, t["DB_VTDEF_PREF_GRP_STUDY"]);
        set_text(71, t["DB_VTDEF_PREF_GRP_SERIES"]);
        set_text(72, t["DB_VTDEF_PREF_STATIC_INITIAL"]);
        set_text(73, t["DB_VTDEF_PREF_STATIC_SORTING"]);
    }
    load();
}

void ostudies_series_icons_view_type_preference_wnd::load()
{
    const auto group = get_group();
    // Without the group, every control keeps whatever it showed before.
    if (!group)
        return;
    for (int code = 0; code < 62; ++code) {
        if (code == 24)
            code = 50;
        const auto* c = column_of_code(code);
        const auto p = c ? group->get_property(c->key) : nullptr;
        // A missing property, or one of another type, leaves its box unchanged.
        if (!p || p->type() != property_type::grid_column)
            continue;
        int error = 0;
        // A nonzero shown flag checks the box; the read error is not examined.
        set_value(code, p->get_grid_column_info(error).shown() ? 1 : 0);
    }
    // Each chooser's stored key is matched against its entry list. For example, INITIAL_SORTING =
    // "STUDY_COL_DATE" gives index 2 in the sorting list. A read error, an empty string or an
    // unknown key gives -1.
    for (const auto& [code, key] : {std::pair{sorting_code, L"INITIAL_SORTING"}, std::pair{focus_code, L"INITIAL_FOCUS"}}) {
        int error = 0;
        const std::wstring value = group->get_string(key, error);
        int chosen = -1;
        if (error == 0 && !value.empty()) {
            const auto& entries = chooser_entries(code);
            // The chosen < 0 test stops the scan at the first match.
            for (std::size_t i = 0; i < entries.size() && chosen < 0; ++i)
                if (entries[i] == value)
                    chosen = static_cast<int>(i);
        }
        set_value(code, chosen);
    }
}

void ostudies_series_icons_view_type_preference_wnd::on_group_changed(
    const std::shared_ptr<property_map_base<wchar_t>>& group)
{
    // Notifications for other groups are ignored.
    if (group && group->get_name() == group_name)
        load();
}

// The control already holds its new state, so it is read back with get_value. The stored layout is
// copied, only its shown flag changes, and it is written back; its width and position are kept.
// When the property is missing or of another type, nothing is written and nothing is announced.
void ostudies_series_icons_view_type_preference_wnd::on_box_clicked(int code)
{
    const auto* c = column_of_code(code);
    const auto group = get_group();
    const auto p = c && group ? group->get_property(c->key) : nullptr;
    if (!p || p->type() != property_type::grid_column)
        return;
    int error = 0;
    grid_column_info info = p->get_grid_column_info(error);
    // Only a value of 1 shows the column; 0 and -1 both hide it.
    info.set_shown(get_value(code) == 1 ? 1 : 0);
    p->set_grid_column_info(info);
    notify();
}

// The popup shows each entry's study column caption, or the raw key when the owner cannot find it.
// An index outside the list, such as -1, leaves the control, the stored value and the notification
// untouched.
void ostudies_series_icons_view_type_preference_wnd::on_chooser_clicked(int code)
{
    const auto& entries = chooser_entries(code);
    const auto type = std::dynamic_pointer_cast<ostudies_series_icons_view_type>(get_owner());
    if (entries.empty() || !type)
        return;
    std::vector<std::wstring> captions;
    for (const auto& key : entries) {
        const auto found = type->find_column(key);
        // Only the first member of find_column's result is used, and it indexes the study columns.
        captions.push_back(found.first >= 0 ? type->get_study_columns()[std::size_t(found.first)].caption : key);
    }
    const int index = choose_entry(code, captions);
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    // The control is updated before the store, so it shows the choice even when the group or
    // property is missing.
    set_value(code, index);
    if (const auto group = get_group()) {
        // The code picks which key is written, and it is written only when it already exists as a
        // string property.
        const auto p = group->get_property(code == focus_code ? L"INITIAL_FOCUS" : L"INITIAL_SORTING");
        if (p && p->type() == property_type::string)
            p->set_string(entries[std::size_t(index)]);
    }
    notify();
}

// Broadcasts event 102 with the preference set and the group as integer arguments a and b. It does
// so only when the notify flag is nonzero and both the group and the application exist. The view
// window's event handler reads b as the group and reapplies its preferences when the name matches.
void ostudies_series_icons_view_type_preference_wnd::notify()
{
    const auto set = get_property_set();
    const auto group = get_group();
    const auto& app = get_application();
    if (get_notify_flag() != 0 && group && app)
        app->broadcast(102, reinterpret_cast<std::intptr_t>(set.get()), reinterpret_cast<std::intptr_t>(group.get()));
}

} // namespace vemi
