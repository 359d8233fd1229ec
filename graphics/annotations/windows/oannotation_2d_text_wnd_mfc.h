#pragma once

#include "graphics/annotations/windows/oannotation_2d_text_wnd.h"
#include "platform/font.h"

#include <memory>
#include <optional>

namespace vemi::graphics {

class dial_annotation_2d_text;

// The text editor over its popup dialog (template 2134).
class oannotation_2d_text_wnd_mfc : public oannotation_2d_text_wnd
{
public:
    using oannotation_2d_text_wnd::oannotation_2d_text_wnd;
    ~oannotation_2d_text_wnd_mfc() override;

    // The popup, owned by the container's dialog, attached and hidden.
    int create_editor(const std::shared_ptr<container_wnd>& container) override;
    // The logic window's initialisation, then the theme's general part.
    void on_init() override;
    void set_edit_text(const std::wstring& text) override;
    // Height -(points x the dialog's dots per inch / 72), weight 400.
    void set_edit_font(const std::wstring& face, int points) override;

    // The dialog while its window exists (null otherwise).
    dial_annotation_2d_text* dialog() const;
    const std::optional<platform::font>& get_edit_font() const { return m_font; }

private:
    std::optional<platform::font> m_font;
};

// A new editor host for the application.
std::shared_ptr<oannotation_2d_text_wnd> create_annotation_2d_text_wnd(const std::shared_ptr<application>& app);

} // namespace vemi::graphics
