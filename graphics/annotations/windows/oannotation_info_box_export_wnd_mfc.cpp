/*
 * Window-layer half of the export page. It makes the child dialog, keeps a raw pointer to it, and
 * routes the button's caption, its enabled state and the save-file dialog to platform calls.
 * dialog() checks that pointer against a live handle, so every control call does nothing before
 * creation, after a failed creation, or once the window is gone.
 */
#include "graphics/annotations/windows/oannotation_info_box_export_wnd_mfc.h"

#include "graphics/annotations/windows/annotation_dialog_theme.h"
#include "graphics/annotations/windows/dial_annotation_info_box_export.h"
#include "platform/common_dialogs.h"

namespace vemi::graphics {

std::shared_ptr<oannotation_info_box_export_wnd_mfc> create_annotation_info_box_export_wnd(
    std::shared_ptr<application> app)
{
    return std::make_shared<oannotation_info_box_export_wnd_mfc>(std::move(app));
}

oannotation_info_box_export_wnd_mfc::~oannotation_info_box_export_wnd_mfc() = default;

int oannotation_info_box_export_wnd_mfc::create_page(const std::shared_ptr<base_wnd>& parent)
{
    auto dialog = std::make_unique<dial_annotation_info_box_export>(*this);
    // Known before the window's initialisation runs inside create_in.
    m_dialog = dialog.get();
    if (!create_in(parent, std::move(dialog), 0, true, resource_module(nullptr), dial_annotation_info_box_export::template_id)) {
        // Clearing the pointer on failure keeps dialog() from answering a dialog that was never
        // created.
        m_dialog = nullptr;
        return 0;
    }
    return 1;
}

dial_annotation_info_box_export* oannotation_info_box_export_wnd_mfc::dialog() const
{
    return m_dialog && get_dialog() && m_dialog->handle() ? m_dialog : nullptr;
}

void oannotation_info_box_export_wnd_mfc::on_init()
{
    oannotation_info_box_export_wnd::on_init();
    apply_annotation_dialog_theme(get_application(), dialog());
}

void oannotation_info_box_export_wnd_mfc::choose_file(std::wstring& out)
{
    // A new file is as welcome as an existing one: the export asks before
    // it replaces a file.
    platform::common_dialogs::request r;
    r.what = platform::common_dialogs::kind::save_file;
    // The dialog opens with "*.xml" in the name box, the xml filter, and xml as the default
    // extension.
    r.initial_name = L"*.xml";
    r.filter = file_filter;
    r.default_extension = file_extension;
    out = platform::common_dialogs::save_file(r);
}

void oannotation_info_box_export_wnd_mfc::set_text(int code, const std::wstring& text)
{
    // Only code 1, the export button, is handled; other codes are ignored.
    if (code != 1)
        return;
    if (auto* d = dialog(); d && d->button().is_window()) {
        d->button().set_text(text);
        d->button().invalidate(true);
    }
}

void oannotation_info_box_export_wnd_mfc::enable_control(int code, int flag)
{
    if (code != 1)
        return;
    if (auto* d = dialog(); d && d->button().is_window())
        d->button().enable(flag != 0);
}

} // namespace vemi::graphics
