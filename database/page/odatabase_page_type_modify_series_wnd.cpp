#include "database/page/odatabase_page_type_modify_series_wnd.h"

#include "core/managers/node.h"
#include "core/text/text_utils.h"
#include "core/values/date_time.h"
#include "core/values/property_base.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"

namespace vemi {

namespace item = modify_study_series_item;

odatabase_page_type_modify_series_wnd::~odatabase_page_type_modify_series_wnd() = default;

bool is_code_string(const std::wstring& text)
{
    if (text.size() > 16)
        return false;
    for (const wchar_t c : text)
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || c == L' ' || c == L'_'))
            return false;
    return true;
}

void odatabase_page_type_modify_series_wnd::on_init()
{
    set_text(text("DB_EDIT_SERIES_TITLE"));
    const char* labels[] = {"DB_EDIT_SERIES_STATIC_UID",   "DB_EDIT_SERIES_STATIC_DATE", "DB_EDIT_SERIES_STATIC_TIME",
                            "DB_EDIT_SERIES_STATIC_SRNUM", "DB_EDIT_SERIES_STATIC_BODY", "DB_EDIT_SERIES_STATIC_DESC"};
    for (int i = 0; i < 6; ++i)
        set_item_text(item::label_first + i, text(labels[i]));
    set_item_text(item::modify_button, text("GEN_MODIFY"));
    set_item_text(item::cancel_button, text("GEN_CANCEL"));
    if (const auto series = std::dynamic_pointer_cast<db::series_base>(get_record())) {
        set_item_text(item::uid, series->header().id);
        set_item_date_time(item::date, item::time, series->series_date);
        set_item_text(item::field1, series->series_number);
        set_item_text(item::field2, series->body_part);
        set_item_text(item::description, series->description);
    }
    focus_item(item::field1);
}

void odatabase_page_type_modify_series_wnd::modify()
{
    const std::wstring number = get_item_text(item::field1);
    if (!number.empty() && (number.size() > 12 || !is_integer(number))) {
        tell("DB_EDIT_SERIES_ERR_SRNUM", nullptr);
        focus_item(item::field1);
        return;
    }
    const std::wstring body = get_item_text(item::field2);
    if (!body.empty() && !is_code_string(body)) {
        tell("DB_EDIT_SERIES_ERR_BODY", "DB_EDIT_SERIES_ERR_BODY_INFO");
        focus_item(item::field2);
        return;
    }
    const std::wstring description = get_item_text(item::description);
    std::wstring charset;
    if (!description.empty()) {
        if (description.size() > 64) {
            tell("DB_EDIT_SERIES_ERR_DESC", "DB_EDIT_SERIES_ERR_DESC_INFO");
            focus_item(item::description);
            return;
        }
        std::wstring working = patient_charsets_of(get_record());
        if (!settle_charset(description, working, "DB_EDIT_SERIES_CONFIRM_CHARSET",
                            "DB_EDIT_SERIES_CONFIRM_CHARSET_INFO1", charset)) {
            focus_item(item::description);
            return;
        }
    }
    const auto series = std::dynamic_pointer_cast<db::series_base>(get_record());
    const auto n = get_source();
    if (!n || !series)
        return;
    const auto ancestors = ancestors_or_tell(2, "DB_EDIT_SERIES_ERR_FAIL");
    if (ancestors.empty())
        return;
    const core::date_time when = get_item_date_time(item::date, item::time);
    send(
        L"modify series",
        [&](connection_request_base& request) {
            put_source_and_ancestors(request, n, ancestors);
            auto& p = request.parameters();
            p.set_string(L"series uid", series->header().id);
            p.set_int64(L"series seq", series->header().value);
            if (auto date = p.find_property(L"series date", true, property_type::date_time))
                date->set_date_time(when);
            p.set_string(L"series number", number);
            p.set_string(L"body part", body);
            p.set_string(L"description", description);
            p.set_string(L"charset", charset);
        },
        "DB_EDIT_SERIES_ERR_FAIL", L"series", 2);
}

odatabase_page_type_modify_series_wnd_mfc::~odatabase_page_type_modify_series_wnd_mfc() = default;

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_series_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify)
{
    return std::make_shared<odatabase_page_type_modify_series_wnd_mfc>(app, rec, source, notify);
}

} // namespace vemi
