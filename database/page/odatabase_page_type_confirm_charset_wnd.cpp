#include "database/page/odatabase_page_type_confirm_charset_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"

namespace vemi {

odatabase_page_type_confirm_charset_wnd::~odatabase_page_type_confirm_charset_wnd() = default;

void odatabase_page_type_confirm_charset_wnd::on_init()
{
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    set_text(text("DB_EDIT_CHARSET_TITLE"));
    set_item_text(label_item, text("DB_EDIT_CHARSET_STATIC_INFO"));
    set_item_text(message_item, message);
    set_item_text(info1_item, info1);
    set_item_text(info2_item, info2);
    set_item_text(info3_item, info3);
    if (suggested_charset)
        set_item_text(charset_item, suggested_charset->name);
}

std::vector<std::wstring> odatabase_page_type_confirm_charset_wnd::charset_names() const
{
    std::vector<std::wstring> names;
    const auto& app = get_application();
    const auto dicom = app ? app->get_dicom_manager() : nullptr;
    if (!dicom)
        return names;
    for (const auto& charset : dicom->get_charsets())
        if (charset)
            names.push_back(charset->name);
    return names;
}

void odatabase_page_type_confirm_charset_wnd::choose(int command)
{
    const auto names = charset_names();
    const long index = long(command) - first_command;
    if (index < 0 || index >= long(names.size()) || names[std::size_t(index)].empty())
        return;
    set_item_text(charset_item, names[std::size_t(index)]);
}

int odatabase_page_type_confirm_charset_wnd::confirm()
{
    const std::wstring chosen = get_item_text(charset_item);
    if (chosen.empty()) {
        tell(m_localisation ? (*m_localisation)["DB_EDIT_CHARSET_MSG"] : std::wstring());
        return 0;
    }
    const auto& app = get_application();
    const auto dicom = app ? app->get_dicom_manager() : nullptr;
    if (!dicom)
        return 0;
    for (const auto& charset : dicom->get_charsets()) {
        if (charset && charset->name == chosen) {
            chosen_charset = charset.get();
            return 1;
        }
    }
    return 0;
}

void odatabase_page_type_confirm_charset_wnd::tell(const std::wstring& text)
{
    show_message(text, -1, L"OK", L"", L"");
}

} // namespace vemi
