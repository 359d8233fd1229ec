/*
 * Runs the series-correction dialog on the layout it shares with the study window, reusing
 * show_labels and the modify_study_series_item numbering. modify validates the series number and
 * body part and settles one character set for the description against the patient's list. It then
 * sends the fields through send_with_ancestors, with the patient and the study above the series.
 */
#include "database/page/odatabase_page_type_modify_series_wnd.h"

#include "core/managers/node.h"
#include "core/values/date_time.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"

namespace vemi {

namespace item = modify_study_series_item;

odatabase_page_type_modify_series_wnd::~odatabase_page_type_modify_series_wnd() = default;

// kept apart: the study window's twin, over the series' own fields.
void odatabase_page_type_modify_series_wnd::on_init()
{
    // Six label keys in dialog order, placed from label_first: identifier, date, time, series
    // number, body part, description.
    show_labels("DB_EDIT_SERIES_TITLE", {"DB_EDIT_SERIES_STATIC_UID", "DB_EDIT_SERIES_STATIC_DATE",
                                         "DB_EDIT_SERIES_STATIC_TIME", "DB_EDIT_SERIES_STATIC_SRNUM",
                                         "DB_EDIT_SERIES_STATIC_BODY", "DB_EDIT_SERIES_STATIC_DESC"});
    if (const auto series = std::dynamic_pointer_cast<db::series_base>(get_record())) {
        set_item_text(item::uid, series->header().id);
        // show_series_fields fills the date, time and three text fields from the series.
        show_series_fields(fields(), *series);
    }
    focus_item(item::field1);
}

void odatabase_page_type_modify_series_wnd::modify()
{
    const field_window w = fields();
    // Here field1 holds the series number and field2 the body part; a failed check returns without
    // a request.
    if (!check_series_number_and_body_part(w, item::field1, item::field2))
        return;
    const std::wstring description = get_item_text(item::description);
    // charset starts empty and settle_text_item fills it; working is a local copy of the patient's
    // list, and with only one text to settle, any set it gains goes unused.
    std::wstring charset;
    std::wstring working = patient_charsets_of(get_record());
    if (!settle_text_item(w, series_description_rule, description, charset, working))
        return;
    // The cast comes after the checks, so for a record that is not a series the user still sees
    // validation messages but nothing is sent.
    const auto series = std::dynamic_pointer_cast<db::series_base>(get_record());
    if (!series)
        return;
    const std::wstring number = get_item_text(item::field1);
    const std::wstring body = get_item_text(item::field2);
    const core::date_time when = get_item_date_time(item::date, item::time);
    // kind 2 puts the patient and study above the series into "pid"/"pseq" and "study uid"/"study
    // seq".
    send_with_ancestors(
        L"modify series", L"series uid", L"series seq",
        [&](property_map_base<wchar_t>& p) {
            put_date_time(p, L"series date", when);
            p.set_string(L"series number", number);
            p.set_string(L"body part", body);
            p.set_string(L"description", description);
            // One "charset" covers the description, the only text here that needs a character set.
            p.set_string(L"charset", charset);
        },
        "DB_EDIT_SERIES_ERR_FAIL", L"series", 2);
}

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_series_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify)
{
    return std::make_shared<odatabase_page_type_modify_series_wnd_mfc>(app, rec, source, notify);
}

} // namespace vemi
