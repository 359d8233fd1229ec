#pragma once

#include "preferences/annotations/annotation_set_wnd.h"
#include "preferences/editors/editor_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class dial_annotation_container;
class dial_annotation_content;

// The dialog side of the annotation set editor: template 1253 with its two
// areas (the layout panel and the content strip), the modality menu, the
// content menu and the in-place edits.  Widgets are records painted by
// their area; each takes a control id from 1234 on, never reused.  Enter
// never closes the dialog (in the name or comment field it selects the
// field's text); Escape is Cancel.  GUI thread.
class annotation_set_wnd_mfc final : public annotation_set_wnd, public editor_dialog_client
{
public:
    static constexpr int template_id = 1253;
    // Control codes of the dialog's own controls besides those of the logic.
    enum dialog_control
    {
        modality_chooser = 20,
        content_plus_button = 21,
    };
    static constexpr int first_modality_command = 45000;
    static const std::vector<editor_control>& controls();

    annotation_set_wnd_mfc(std::shared_ptr<application> app, const std::shared_ptr<item_type>& item,
                           const item_list* existing);
    ~annotation_set_wnd_mfc() override;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void on_size(int type, double cx, double cy) override;
    void on_destroy() override;
    editor_dialog* dialog() const;
    dial_annotation_container* layout_panel() const;
    dial_annotation_content* content_strip() const;

    void set_check(int id, int value) override;
    void set_control_text(int id, const std::wstring& text) override;
    void enable_control(int id, bool enabled) override;
    int get_check(int id) override;
    void get_control_text(int id, std::wstring& out) override;
    void add_modality_choice(const std::wstring& text) override;
    void show_same_as_default(bool show) override;
    void focus_name() override;
    widget_pointer create_item_widget(const std::shared_ptr<annotation_item>& item) override;
    widget_pointer create_content_widget(const std::shared_ptr<content_item>& content) override;
    void auto_scroll(double x, double y) override;
    void end_inplace_edit() override;
    void begin_inplace_edit(const widget_pointer& widget) override;
    void enable_content_area(bool enabled) override;
    void layout_content() override;
    void set_content_width(double width) override;
    void layout_containers() override;
    void set_container_extent(double width, double height) override;
    void get_container_size(double& width, double& height) override;

    void on_control_command(int code, int notification) override;
    void on_enter() override;
    void on_escape() override;
    void on_dialog_ready(editor_dialog& d) override;

    // Places the controls and areas in the client area.
    void layout_controls();
    // The modality menu at the combo box's top-left corner.
    void show_modality_menu();
    // The content menu at a screen point, centred on it.
    void show_content_menu(int x, int y, int mode);
    const std::vector<std::wstring>& modality_choices() const { return m_modality_choices; }
    int next_control_id() const { return m_next_id; }
    // Paints both areas now.
    void draw_areas();

private:
    std::vector<std::wstring> m_modality_choices;
    int m_next_id = 1234;
    std::unique_ptr<editor_dialog> m_dialog;
    std::unique_ptr<dial_annotation_container> m_layout;
    std::unique_ptr<dial_annotation_content> m_content;
};

// The editor of an annotation set item (its dialog side), to be run modally
// with do_modal: 1 when the user saved.  An item of another kind, or none,
// gives no editor.  `siblings` (may be null: no name checks) must outlive
// the editor.
std::shared_ptr<wnd> create_annotation_set_editor(const std::shared_ptr<application>& app,
                                                  const std::shared_ptr<db::preference_item_base<wchar_t>>& item,
                                                  const annotation_set_wnd::item_list* siblings);

} // namespace vemi
