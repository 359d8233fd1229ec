#pragma once

// The hosts of the two export settings windows: the control access of the
// logic (view_type_2D_export_dialog_wnd) over the controls of its dialog,
// and the modal run.

#include "viewer/view2d/export/view_type_2D_export_custom_wnd.h"
#include "viewer/view2d/export/view_type_2D_export_template_wnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class dial_view_type_2D_export_settings;
class dial_view_type_2D_export_custom;
class dial_view_type_2D_export_template;

template <typename Logic, typename Dialog>
class view_type_2D_export_dialog_host : public Logic
{
public:
    using Logic::Logic;
    ~view_type_2D_export_dialog_host() override;

    // Runs the dialog modally over `parent` at its scale and font size: 1
    // when confirmed, 0 otherwise.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The current theme and the application's icon, then the logic.
    void on_init() override;

    void get_control_text(int index, std::wstring& out) override;
    void set_control_text(int index, const std::wstring& text) override;
    int get_control_value(int index) override;
    void set_control_value(int index, int value) override;
    void enable_control(int index, bool enable) override;
    void show_control(int index, bool show) override;
    void add_control_choice(int index, const std::wstring& text) override;
    int choose_from_popup(int index) override;
    int choose_from_list(int index, const std::vector<std::wstring>& entries) override;

private:
    dial_view_type_2D_export_settings* settings_dialog() const;

    std::unique_ptr<Dialog> m_dialog;
    std::map<int, std::vector<std::wstring>> m_choices; // by choice index, in display order
};

extern template class view_type_2D_export_dialog_host<view_type_2D_export_custom_wnd, dial_view_type_2D_export_custom>;
extern template class view_type_2D_export_dialog_host<view_type_2D_export_template_wnd,
                                                      dial_view_type_2D_export_template>;

class view_type_2D_export_custom_wnd_mfc final
    : public view_type_2D_export_dialog_host<view_type_2D_export_custom_wnd, dial_view_type_2D_export_custom>
{
public:
    using view_type_2D_export_dialog_host::view_type_2D_export_dialog_host;
};

class view_type_2D_export_template_wnd_mfc final
    : public view_type_2D_export_dialog_host<view_type_2D_export_template_wnd, dial_view_type_2D_export_template>
{
public:
    using view_type_2D_export_dialog_host::view_type_2D_export_dialog_host;
};

} // namespace vemi
