/*
 * Runs the delete confirmation for a borrowed list of records, which must outlive on_init. on_init
 * words the message from the records' kind and count. It then looks up each record's root source
 * node to set database_source_seen and keep_files_refused_seen. Only on_init writes these flags,
 * and they drive apply_information_rule. That rule also reruns from on_permanent_clicked, picks
 * the information line and leaves its answer in permanent. The _mfc subclass maps the item ids to
 * the dialog's named controls. Its do_modal returns 1 when the run returned 1, and 0 for any other
 * result.
 */
#include "database/page/odatabase_page_type_delete_confirm_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/text/localisation_table.h"
#include "database/page/dial_database_page_type_delete_confirm.h"
#include "gui/gui_theme.h"
#include "db/items/item_base.h"

#include <cwchar>

namespace vemi {

odatabase_page_type_delete_confirm_wnd::odatabase_page_type_delete_confirm_wnd(std::shared_ptr<application> app,
                                                                               const record_list* items)
    : wnd(std::move(app)), m_items(items)
{
}

odatabase_page_type_delete_confirm_wnd::~odatabase_page_type_delete_confirm_wnd() = default;

// k is a record kind from 0 to 3. Any other value, including the -1 on_init starts with, selects
// the generic item texts.
std::wstring odatabase_page_type_delete_confirm_wnd::message_text(int k, std::size_t count) const
{
    static const char* const single[] = {"DB_DELETE_CONFIRM_SINGLE_PATIENT", "DB_DELETE_CONFIRM_SINGLE_STUDY",
                                         "DB_DELETE_CONFIRM_SINGLE_SERIES", "DB_DELETE_CONFIRM_SINGLE_IMAGE"};
    static const char* const several[] = {"DB_DELETE_CONFIRM_PATIENTS", "DB_DELETE_CONFIRM_STUDIES",
                                          "DB_DELETE_CONFIRM_SERIES", "DB_DELETE_CONFIRM_IMAGES"};
    const bool known = k >= 0 && k <= 3;
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    // Only a count of exactly 1 takes the singular text; 0 takes the plural text with 0 inserted.
    if (count == 1)
        return text(known ? single[k] : "DB_DELETE_CONFIRM_SINGLE_ITEM");
    // The count replaces the one "%d" of the text; nothing else is read as
    // a format.
    std::wstring message = text(known ? several[k] : "DB_DELETE_CONFIRM_ITEMS");
    // Only the first "%d" is replaced, by the decimal count: "Delete %d studies?" with count 3
    // becomes "Delete 3 studies?". A text without "%d" is returned unchanged.
    const auto at = message.find(L"%d");
    if (at != std::wstring::npos)
        message.replace(at, 2, std::to_wstring(count));
    return message;
}

void odatabase_page_type_delete_confirm_wnd::on_init()
{
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    set_text(text("DB_DELETE_CONFIRM_TITLE"));
    // The flags are reset on each init, so a reopened dialog does not carry the last run's
    // answers.
    kind = -1;
    database_source_seen = 0;
    keep_files_refused_seen = 0;
    const auto& app = get_application();
    const auto nodes = app ? app->get_node_manager() : nullptr;
    std::size_t count = 0;
    if (m_items) {
        for (const auto& record : *m_items) {
            ++count;
            // Null records still count toward the message but add nothing else. kind ends as the
            // last non-null record's kind, so a mixed list is worded after its last entry.
            if (!record)
                continue;
            kind = record->kind();
            const auto root = record->get_root_item();
            // Only roots of kind 0 are looked up, by their header's pair1_text, and only when a
            // node manager exists.
            if (!root || root->kind() != 0 || !nodes)
                continue;
            const auto n = nodes->find_node_by_source_uid(root->header().pair1_text, nullptr);
            if (!n)
                continue;
            // Each flag becomes 1 as soon as one node qualifies and never goes back to 0 during
            // the loop.
            if (n->delete_unlinks_only() == 0)
                database_source_seen = 1;
            if (n->can_delete_keeping_files() == 0)
                keep_files_refused_seen = 1;
        }
    }
    set_item_text(message_item, message_text(kind, count));
    set_item_text(permanent_item, text("DB_DELETE_CONFIRM_CHECK_PERM"));
    set_item_text(delete_item, text("GEN_DELETE"));
    set_item_text(cancel_item, text("GEN_CANCEL"));
    // Focus starts on Cancel.
    set_item_focus(cancel_item);
    // The box is offered only when some source deletes beyond unlinking and no source refused to
    // keep files. With one node of each kind, the box is hidden and the rule forces permanent to
    // 1.
    m_box_shown = database_source_seen == 1 && keep_files_refused_seen == 0;
    show_item(permanent_item, m_box_shown);
    // Reset before the rule runs, so permanent does not keep the value of an earlier run.
    permanent = 0;
    apply_information_rule();
}

void odatabase_page_type_delete_confirm_wnd::on_permanent_clicked()
{
    // The value set here is overwritten at once by apply_information_rule, which settles permanent
    // in every case.
    permanent = get_item_check(permanent_item) != 0 ? 1 : 0;
    apply_information_rule();
}

void odatabase_page_type_delete_confirm_wnd::apply_information_rule()
{
    const auto text = [this](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    // There are three cases. A refusal makes permanent follow database_source_seen. No database
    // source forces 0. Otherwise the box's check decides, switching the text between INFO2 and
    // INFO3.
    if (keep_files_refused_seen) {
        // Files go with the records only where a source keeps them in its
        // database; elsewhere the records are only taken off the source.
        set_item_text(info_item, text(database_source_seen ? "DB_DELETE_CONFIRM_INFO3" : "DB_DELETE_CONFIRM_INFO1"));
        permanent = database_source_seen ? 1 : 0;
    } else if (!database_source_seen) {
        set_item_text(info_item, text("DB_DELETE_CONFIRM_INFO1"));
        permanent = 0;
    } else {
        // The check is read from the box itself, not from permanent.
        const int checked = get_item_check(permanent_item) != 0 ? 1 : 0;
        set_item_text(info_item, text(checked ? "DB_DELETE_CONFIRM_INFO3" : "DB_DELETE_CONFIRM_INFO2"));
        permanent = checked;
    }
}

// ---- odatabase_page_type_delete_confirm_wnd_mfc ----

odatabase_page_type_delete_confirm_wnd_mfc::~odatabase_page_type_delete_confirm_wnd_mfc() = default;

dial_database_page_type_delete_confirm* odatabase_page_type_delete_confirm_wnd_mfc::dialog() const
{
    return dynamic_cast<dial_database_page_type_delete_confirm*>(get_dialog());
}

int odatabase_page_type_delete_confirm_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    dial_database_page_type_delete_confirm d(*this);
    const int result = run_modal_in(parent, d, resource_module(nullptr),
                                    dial_database_page_type_delete_confirm::template_id);
    // Any result other than 1 becomes 0.
    return result == 1 ? 1 : 0;
}

int odatabase_page_type_delete_confirm_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent)
{
    return create_in(parent, std::make_unique<dial_database_page_type_delete_confirm>(*this), 0, true,
                     resource_module(nullptr), dial_database_page_type_delete_confirm::template_id);
}

void odatabase_page_type_delete_confirm_wnd_mfc::on_init()
{
    odatabase_page_type_delete_confirm_wnd::on_init();
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    if (auto* d = dialog(); d && theme && theme->general_100)
        d->set_theme(theme->general_100);
}

void odatabase_page_type_delete_confirm_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    auto* d = dialog();
    if (!d)
        return;
    // Other ids are ignored; get_item_text likewise answers only for the message, info and box
    // items.
    switch (item) {
    case message_item: d->message().set_text(text); break;
    case info_item: d->info().set_text(text); break;
    case permanent_item: d->permanent().set_text(text); break;
    case delete_item: d->delete_button().set_text(text); break;
    case cancel_item: d->cancel_button().set_text(text); break;
    default: break;
    }
}

std::wstring odatabase_page_type_delete_confirm_wnd_mfc::get_item_text(int item)
{
    auto* d = dialog();
    if (!d)
        return {};
    switch (item) {
    case message_item: return d->message().get_text();
    case info_item: return d->info().get_text();
    case permanent_item: return d->permanent().get_text();
    default: return {};
    }
}

void odatabase_page_type_delete_confirm_wnd_mfc::set_item_focus(int item)
{
    // Only Cancel can take focus through this method; other ids do nothing.
    if (auto* d = dialog(); d && item == cancel_item && d->cancel_button().is_window())
        d->cancel_button().set_focus();
}

int odatabase_page_type_delete_confirm_wnd_mfc::get_item_check(int item)
{
    auto* d = dialog();
    // Any item but the box, or no dialog, reads as unchecked, which the rule turns into INFO2 and
    // permanent 0 when the box is offered.
    return d && item == permanent_item ? d->permanent().get_check() : 0;
}

void odatabase_page_type_delete_confirm_wnd_mfc::show_item(int item, bool show)
{
    if (auto* d = dialog(); d && item == permanent_item && d->permanent().is_window())
        d->permanent().show(show ? platform::sw_show_na : platform::sw_hide);
}

bool odatabase_page_type_delete_confirm_wnd_mfc::is_item_shown(int item)
{
    auto* d = dialog();
    // A missing dialog, an absent or hidden box, or any other id all answer false.
    return d && item == permanent_item && d->permanent().is_window() && d->permanent().is_visible();
}

std::shared_ptr<odatabase_page_type_delete_confirm_wnd> create_delete_confirm_wnd(
    const odatabase_page_type_delete_confirm_wnd::record_list* items, const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_delete_confirm_wnd_mfc>(app, items);
}

} // namespace vemi
