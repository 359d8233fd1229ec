/*
 * Runs the character-set confirmation. on_init fills the title, the label, the message, the three
 * info lines and, when a suggestion exists, the drop-down text. choose copies a popup entry into
 * the drop-down. confirm matches the drop-down text against the DICOM manager's character sets and
 * records the match in chosen_charset. The name list is rebuilt from the manager on each call, so
 * a command index follows the manager's current order of non-null character sets. The _mfc
 * subclass binds the item operations to the dialog object; while there is no dialog, each of them
 * does nothing or returns empty.
 */
#include "database/page/odatabase_page_type_confirm_charset_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_confirm_charset.h"
#include "dicom/dicom_charset.h"
#include "dicom/dicom_manager.h"
#include "gui/gui_dialog.h"
#include "platform/control.h"

namespace vemi {

odatabase_page_type_confirm_charset_wnd::~odatabase_page_type_confirm_charset_wnd() = default;

void odatabase_page_type_confirm_charset_wnd::on_init()
{
    // Without a localisation table every key resolves to an empty string, so the dialog still
    // opens, with blank captions.
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    set_text(text("DB_EDIT_CHARSET_TITLE"));
    set_item_text(label_item, text("DB_EDIT_CHARSET_STATIC_INFO"));
    set_item_text(message_item, message);
    set_item_text(info1_item, info1);
    set_item_text(info2_item, info2);
    set_item_text(info3_item, info3);
    // Without a suggestion the drop-down keeps the text the dialog starts with.
    if (suggested_charset)
        set_item_text(charset_item, suggested_charset->name);
}

std::vector<std::wstring> odatabase_page_type_confirm_charset_wnd::charset_names() const
{
    std::vector<std::wstring> names;
    const auto& app = get_application();
    const auto dicom = app ? app->get_dicom_manager() : nullptr;
    // A missing application or DICOM manager gives an empty list, so every later choose() returns
    // early.
    if (!dicom)
        return names;
    // Null entries are skipped, so an index here counts only non-null character sets: with manager
    // entries {A, null, B}, names is {A, B} and command 47001 picks B.
    for (const auto& charset : dicom->get_charsets())
        if (charset)
            names.push_back(charset->name);
    return names;
}

void odatabase_page_type_confirm_charset_wnd::choose(int command)
{
    const auto names = charset_names();
    // Command 47002 gives index 2. Commands below 47000 give a negative index and are dropped
    // before any size_t conversion, as are indices past the list.
    const long index = long(command) - first_command;
    if (index < 0 || index >= long(names.size()) || names[std::size_t(index)].empty())
        return;
    set_item_text(charset_item, names[std::size_t(index)]);
}

int odatabase_page_type_confirm_charset_wnd::confirm()
{
    // The text is read back from the drop-down, so a typed name is accepted only if it equals a
    // manager name exactly, case included.
    const std::wstring chosen = get_item_text(charset_item);
    if (chosen.empty()) {
        // An empty choice is the only failure the user is told about; a missing DICOM manager or
        // an unknown name returns 0 silently.
        tell(m_localisation ? (*m_localisation)["DB_EDIT_CHARSET_MSG"] : std::wstring());
        return 0;
    }
    const auto& app = get_application();
    const auto dicom = app ? app->get_dicom_manager() : nullptr;
    if (!dicom)
        return 0;
    // The first character set whose name equals the text wins. chosen_charset is a raw pointer
    // into the manager's entry, so it is usable only while the manager keeps that entry.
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
    // Only the first button gets a caption; the other two are empty.
    show_message(text, -1, L"OK", L"", L"");
}

// ---- odatabase_page_type_confirm_charset_wnd_mfc ----

odatabase_page_type_confirm_charset_wnd_mfc::~odatabase_page_type_confirm_charset_wnd_mfc() = default;

dial_database_page_type_confirm_charset* odatabase_page_type_confirm_charset_wnd_mfc::dialog() const
{
    // Null while no dialog of this type is attached; every item operation below checks for that.
    return dynamic_cast<dial_database_page_type_confirm_charset*>(get_dialog());
}

int odatabase_page_type_confirm_charset_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog object is a local that lives only for the modal run.
    dial_database_page_type_confirm_charset d(*this);
    return run_modal_in(parent, d, resource_module(nullptr), dial_database_page_type_confirm_charset::template_id);
}

int odatabase_page_type_confirm_charset_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    return create_in(parent, std::make_unique<dial_database_page_type_confirm_charset>(*this), 0, true,
                     resource_module(nullptr), dial_database_page_type_confirm_charset::template_id);
}

void odatabase_page_type_confirm_charset_wnd_mfc::on_init()
{
    odatabase_page_type_confirm_charset_wnd::on_init();
    // The dialog is dressed after the base class has written all item texts.
    dress_dialog(get_application(), dialog());
}

void odatabase_page_type_confirm_charset_wnd_mfc::set_item_check(int /*item*/, int /*state*/) {}

int odatabase_page_type_confirm_charset_wnd_mfc::get_item_check(int /*item*/)
{
    // No item on this dialog is a check box, so every query answers -1.
    return -1;
}

std::wstring odatabase_page_type_confirm_charset_wnd_mfc::get_item_text(int item)
{
    auto* d = dialog();
    if (!d)
        return {};
    // The drop-down is reached through the dialog's charsets() accessor rather than through a
    // control id.
    if (item == charset_item) {
        std::wstring text;
        d->charsets().get_text(text);
        return text;
    }
    platform::window* c = d->control(item);
    return c && c->is_window() ? c->get_text() : std::wstring();
}

void odatabase_page_type_confirm_charset_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    auto* d = dialog();
    if (!d)
        return;
    if (item == charset_item) {
        d->charsets().set_text(text);
        return;
    }
    // Items 0 to 4 (message_item through label_item) are written only through gui_static. When the
    // control is not one, nothing is written.
    if (item >= message_item && item <= label_item) {
        if (auto* s = dynamic_cast<gui_static*>(d->control(item)); s && s->is_window())
            s->set_text(text);
        return;
    }
    if (platform::window* c = d->control(item); c && c->is_window())
        c->set_text(text);
}

void odatabase_page_type_confirm_charset_wnd_mfc::enable_item(int item, bool enable)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(item); c && c->is_window())
            c->enable(enable);
}

void odatabase_page_type_confirm_charset_wnd_mfc::set_item_focus(int item)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(item); c && c->is_window())
            c->set_focus();
}

void odatabase_page_type_confirm_charset_wnd_mfc::show_item(int item, bool show)
{
    if (auto* d = dialog())
        if (platform::window* c = d->control(item); c && c->is_window())
            c->show(show ? platform::sw_show_na : platform::sw_hide);
}

std::shared_ptr<odatabase_page_type_confirm_charset_wnd> create_confirm_charset_wnd(
    const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_confirm_charset_wnd_mfc>(app);
}

} // namespace vemi
