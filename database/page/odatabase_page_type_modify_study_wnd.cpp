#include "database/page/odatabase_page_type_modify_study_wnd.h"

#include "core/managers/node.h"
#include "core/values/date_time.h"
#include "core/values/property_base.h"
#include "database/page/patient_fields.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/dicom_charset.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "sources/connection_request_base.h"

namespace vemi {

namespace item = modify_study_series_item;

odatabase_page_type_modify_study_wnd::~odatabase_page_type_modify_study_wnd() = default;

std::wstring patient_charsets_of(const std::shared_ptr<db::item_base<wchar_t>>& rec)
{
    for (auto r = rec; r; r = r->get_parent())
        if (const auto patient = std::dynamic_pointer_cast<db::patient_base>(r))
            return patient->charset;
    return {};
}

void odatabase_page_type_modify_study_wnd::on_init()
{
    set_text(text("DB_EDIT_STUDY_TITLE"));
    const char* labels[] = {"DB_EDIT_STUDY_STATIC_UID", "DB_EDIT_STUDY_STATIC_DATE", "DB_EDIT_STUDY_STATIC_TIME",
                            "DB_EDIT_STUDY_STATIC_ID",  "DB_EDIT_STUDY_STATIC_ACC",  "DB_EDIT_STUDY_STATIC_DESC"};
    for (int i = 0; i < 6; ++i)
        set_item_text(item::label_first + i, text(labels[i]));
    set_item_text(item::modify_button, text("GEN_MODIFY"));
    set_item_text(item::cancel_button, text("GEN_CANCEL"));
    if (const auto study = std::dynamic_pointer_cast<db::study_base>(get_record())) {
        set_item_text(item::uid, study->header().id);
        set_item_date_time(item::date, item::time, study->study_date);
        set_item_text(item::field1, study->study_id);
        set_item_text(item::field2, study->accession_number);
        set_item_text(item::description, study->description);
    }
    focus_item(item::field1);
}

bool odatabase_page_type_modify_study_wnd::settle_charset(const std::wstring& value, std::wstring& working,
                                                          const char* heading_key, const char* info_key,
                                                          std::wstring& id)
{
    const auto& app = get_application();
    const dicom_charset* cs = find_charset_for_text(app, value, working);
    if (!cs)
        cs = confirm_charset(text(heading_key), text(info_key) + value, L"", L"", {value},
                             find_any_charset_for_text(app, value));
    if (!cs)
        return false;
    id = cs->id;
    add_charset_term(working, id);
    return true;
}

void odatabase_page_type_modify_study_wnd::modify()
{
    const auto study = std::dynamic_pointer_cast<db::study_base>(get_record());
    std::wstring working = patient_charsets_of(get_record());
    struct field
    {
        int item;
        std::size_t limit;
        const char* error;
        const char* details;
        const char* info;
    };
    const field fields[] = {
        {item::field1, 16, "DB_EDIT_STUDY_ERR_ID", "DB_EDIT_STUDY_ERR_ID_INFO", "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO1"},
        {item::field2, 16, "DB_EDIT_STUDY_ERR_ACC", "DB_EDIT_STUDY_ERR_ACC_INFO",
         "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO2"},
        {item::description, 64, "DB_EDIT_STUDY_ERR_DESC", "DB_EDIT_STUDY_ERR_DESC_INFO",
         "DB_EDIT_STUDY_CONFIRM_CHARSET_INFO3"},
    };
    std::wstring values[3];
    std::wstring ids[3];
    for (int i = 0; i < 3; ++i) {
        const field& f = fields[i];
        values[i] = get_item_text(f.item);
        if (values[i].empty())
            continue;
        if (values[i].size() > f.limit) {
            tell(f.error, f.details);
            focus_item(f.item);
            return;
        }
        if (!settle_charset(values[i], working, "DB_EDIT_STUDY_CONFIRM_CHARSET", f.info, ids[i])) {
            focus_item(f.item);
            return;
        }
    }
    const auto n = get_source();
    if (!n || !study)
        return;
    const auto ancestors = ancestors_or_tell(1, "DB_EDIT_STUDY_ERR_FAIL");
    if (ancestors.empty())
        return;
    const core::date_time when = get_item_date_time(item::date, item::time);
    send(
        L"modify study",
        [&](connection_request_base& request) {
            put_source_and_ancestors(request, n, ancestors);
            auto& p = request.parameters();
            p.set_string(L"study uid", study->header().id);
            p.set_int64(L"study seq", study->header().value);
            if (auto date = p.find_property(L"study date", true, property_type::date_time))
                date->set_date_time(when);
            p.set_string(L"study id", values[0]);
            p.set_string(L"accnum", values[1]);
            p.set_string(L"description", values[2]);
            if (ids[0] == ids[1] && ids[1] == ids[2]) {
                p.set_string(L"charset", ids[0]);
            } else {
                p.set_string(L"charset study id", ids[0]);
                p.set_string(L"charset accnum", ids[1]);
                p.set_string(L"charset description", ids[2]);
            }
        },
        "DB_EDIT_STUDY_ERR_FAIL", L"study", 1);
}

odatabase_page_type_modify_study_wnd_mfc::~odatabase_page_type_modify_study_wnd_mfc() = default;

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_study_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify)
{
    return std::make_shared<odatabase_page_type_modify_study_wnd_mfc>(app, rec, source, notify);
}

} // namespace vemi
