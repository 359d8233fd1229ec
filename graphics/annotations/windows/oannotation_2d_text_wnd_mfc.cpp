/*
 * Binds the text editor logic to a popup dialog. create_editor builds it over the container's
 * window. dialog() yields it only while its window exists, so the edit operations are skipped
 * otherwise. set_edit_font keeps the font it sends in m_font.
 */
#include "graphics/annotations/windows/oannotation_2d_text_wnd_mfc.h"

#include "core/application.h"
#include "graphics/annotations/windows/annotation_dialog_theme.h"
#include "graphics/annotations/windows/dial_annotation_2d_text.h"
#include "graphics/container_wnd.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/message.h"

namespace vemi::graphics {

std::shared_ptr<oannotation_2d_text_wnd> create_annotation_2d_text_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<oannotation_2d_text_wnd_mfc>(app);
}

oannotation_2d_text_wnd_mfc::~oannotation_2d_text_wnd_mfc() { destroy_window(); }

int oannotation_2d_text_wnd_mfc::create_editor(const std::shared_ptr<container_wnd>& container)
{
    // Without a container the popup has no parent window.
    const std::shared_ptr<base_wnd> parent = container ? container->get_window() : nullptr;
    return create_in(parent, std::make_unique<dial_annotation_2d_text>(*this), 0, false, nullptr,
                     dial_annotation_2d_text::template_id);
}

dial_annotation_2d_text* oannotation_2d_text_wnd_mfc::dialog() const
{
    // Null when the attached dialog is of another type or its window is gone.
    auto* d = dynamic_cast<dial_annotation_2d_text*>(get_dialog());
    return d && d->is_window() ? d : nullptr;
}

void oannotation_2d_text_wnd_mfc::on_init()
{
    oannotation_2d_text_wnd::on_init();
    apply_annotation_dialog_theme(get_application(), dialog());
}

void oannotation_2d_text_wnd_mfc::set_edit_text(const std::wstring& text)
{
    auto* d = dialog();
    if (!d || !d->edit().is_window())
        return;
    gui_edit_box& edit = d->edit();
    edit.set_text(text);
    edit.set_focus();
    edit.send_message(platform::em::set_sel, 0, -1);
    edit.send_message(platform::em::scroll_caret, 0, 0);
}

void oannotation_2d_text_wnd_mfc::set_edit_font(const std::wstring& face, int points)
{
    auto* d = dialog();
    if (!d || !d->edit().is_window())
        return;
    int dpi = 96;
    // Without a device context the font is sized for 96 dots per inch.
    if (const auto dc = d->get_dc())
        dpi = dc->pixels_per_inch_y();
    platform::font f;
    f.face = face;
    // 12 points at 96 dpi gives -16; a negative height asks for that character height.
    f.height = -platform::mul_div(points, dpi, 72);
    f.weight = 400;
    m_font = f;
    // The address sent is m_font's, so it outlives this call; the 1 asks the edit to redraw in the
    // new font.
    d->edit().send_message(platform::wm::set_font, platform::wparam(&*m_font), 1);
}

} // namespace vemi::graphics
