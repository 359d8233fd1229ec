/*
 * Runs the modal layout editor that hosts the layout information window as its child. Both edit
 * the same working layout: the child writes monitor and cell changes at once, while the name and
 * active flag are copied in only by store_fields. source_layout is only compared against the
 * working layout on cancel, to decide whether to ask before discarding.
 */
#include "preferences/hanging_protocols/hanging_protocol_layout_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/hp_layout_base.h"
#include "preferences/hanging_protocols/hanging_protocol_layout_info_wnd.h"
#include "preferences/hanging_protocols/hp_editor_factories.h"

namespace vemi {

hanging_protocol_layout_wnd::hanging_protocol_layout_wnd(std::shared_ptr<application> app, layout_pointer source,
                                                         layout_pointer layout_, int site_flag_)
    : wnd(std::move(app)), layout(std::move(layout_)), source_layout(std::move(source)), site_flag(site_flag_)
{
}

hanging_protocol_layout_wnd::~hanging_protocol_layout_wnd() = default;

std::wstring hanging_protocol_layout_wnd::text(const char* key) const
{
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

void hanging_protocol_layout_wnd::on_init()
{
    set_text(text("PREF_HP_LAYOUT_TITLE"));
    info_wnd = create_hanging_protocol_layout_info_wnd(get_application(), layout, site_flag);
    // When the child cannot be created, info_wnd is dropped; OK then finds an empty name and
    // always refuses.
    if (info_wnd && !info_wnd->create_modeless(std::shared_ptr<page_window>(shared_from_this()), 0, 1))
        info_wnd.reset();
}

void hanging_protocol_layout_wnd::store_fields()
{
    if (!layout || !info_wnd)
        return;
    std::wstring name;
    info_wnd->get_control_text(hanging_protocol_layout_info_wnd::name_code, name);
    layout->set_name(name);
    layout->set_active(info_wnd->get_control_state(hanging_protocol_layout_info_wnd::active_code) == 1 ? 1 : 0);
}

// An empty name is refused with a message and focus on the name field; otherwise the fields are
// stored and the run ends with 1.
void hanging_protocol_layout_wnd::on_ok()
{
    std::wstring name;
    if (info_wnd)
        info_wnd->get_control_text(hanging_protocol_layout_info_wnd::name_code, name);
    if (name.empty()) {
        show_message(text("PREF_HP_LAYOUT_ERR_NAME"), 0, L"OK", L"", L"");
        if (info_wnd)
            info_wnd->focus_control(hanging_protocol_layout_info_wnd::name_code);
        return;
    }
    store_fields();
    end_modal(1);
}

void hanging_protocol_layout_wnd::on_cancel()
{
    // Stored first so that a changed name or active flag also counts as a change.
    store_fields();
    if (source_layout && layout && !source_layout->same_content(*layout)) {
        // Answer 1 saves through on_ok, which may still refuse an empty name and keep the editor
        // open. Answer 3 keeps it open. Any other answer ends the run with 0.
        const int answer = show_message(text("PREF_HP_LAYOUT_CONFIRM_CANCEL"), 0, text("GEN_SAVE"),
                                        text("PREF_HP_LAYOUT_BUT_DONT_SAVE"), text("GEN_CANCEL"));
        if (answer == 1)
            on_ok();
        else if (answer != 3)
            end_modal(0);
        return;
    }
    end_modal(0);
}

} // namespace vemi
