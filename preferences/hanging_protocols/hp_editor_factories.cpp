/*
 * Builds the hanging-protocol editors as their dialog-side classes and hands each back through a
 * base-class pointer. Only the protocol editor's factory does more than construct: it checks the
 * item's type and gives the editor its two preference sets, each labelled with a text from the
 * application's localisation table.
 */
#include "preferences/hanging_protocols/hp_editor_factories.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/hanging_protocol_base.h"
#include "preferences/hanging_protocols/hp_editor_dialogs.h"

namespace vemi {

std::shared_ptr<wnd> create_hanging_protocol_wnd(const std::shared_ptr<application>& app,
                                                 const std::shared_ptr<db::preference_item_base<wchar_t>>& item,
                                                 int site_flag,
                                                 const std::shared_ptr<db::preference_set_base<wchar_t>>& site_set,
                                                 const std::shared_ptr<db::preference_set_base<wchar_t>>& user_set)
{
    // Any item that is not a hanging protocol fails this cast, so the caller gets null and no
    // editor.
    auto protocol = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(item);
    if (!protocol)
        return nullptr;
    auto editor = std::make_shared<hanging_protocol_wnd_mfc>(app, protocol, site_flag);
    // With no application there is no table, and both sets get an empty label instead of a
    // looked-up one.
    const localisation_table* texts = app ? &app->get_localisation_table() : nullptr;
    editor->set_site_set(texts ? (*texts)["PREF_HP_SITE"] : std::wstring(), site_set);
    editor->set_user_set(texts ? (*texts)["PREF_HP_USER"] : std::wstring(), user_set);
    return editor;
}

std::shared_ptr<hp_criteria_selection_wnd> create_hanging_protocol_criteria_selection_wnd(
    int mode, const std::shared_ptr<application>& app)
{
    // The constructor takes the application first and the mode second, the reverse of this
    // factory's parameters.
    return std::make_shared<hanging_protocol_criteria_selection_wnd_mfc>(app, mode);
}

std::shared_ptr<wnd> create_hanging_protocol_layout_wnd(const std::shared_ptr<application>& app,
                                                        const std::shared_ptr<db::hp_layout_base<wchar_t>>& source,
                                                        const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
                                                        int site_flag)
{
    return std::make_shared<hanging_protocol_layout_wnd_mfc>(app, source, layout, site_flag);
}

std::shared_ptr<hanging_protocol_layout_info_wnd> create_hanging_protocol_layout_info_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::hp_layout_base<wchar_t>>& layout,
    int site_flag)
{
    return std::make_shared<hanging_protocol_layout_info_wnd_mfc>(app, layout, site_flag);
}

} // namespace vemi
