#pragma once

#include "graphics/annotations/windows/oannotation_info_box_export_wnd.h"

#include <memory>

namespace vemi::graphics {

class dial_annotation_info_box_export;

// The export page over its child dialog (template 2054): the button runs
// the export; the save dialog is the window layer's.
class oannotation_info_box_export_wnd_mfc : public oannotation_info_box_export_wnd
{
public:
    using oannotation_info_box_export_wnd::oannotation_info_box_export_wnd;
    ~oannotation_info_box_export_wnd_mfc() override;

    // Makes the dialog a shown child of `parent`; 0 when it cannot be made.
    int create_page(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's general part.
    void on_init() override;

    void choose_file(std::wstring& out) override;
    void set_text(int code, const std::wstring& text) override;
    void enable_control(int code, int flag) override;
    using oannotation_info_box_export_wnd::set_text;

    // The dialog while it exists (null otherwise; owned by the window layer).
    dial_annotation_info_box_export* dialog() const;

private:
    dial_annotation_info_box_export* m_dialog = nullptr;
};

// A new export page of the window layer, its dialog not made yet.
std::shared_ptr<oannotation_info_box_export_wnd_mfc> create_annotation_info_box_export_wnd(
    std::shared_ptr<application> app);

} // namespace vemi::graphics
