#pragma once

#include "database/page/database_progress_wnd.h"
#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi {

// The export options window: edits one export_options record in a modal
// dialog (template 2104).  Both buttons read the controls back into the
// record; only Export (run result 1) lets the caller take it.  GUI thread.
class odatabase_page_type_export_option_wnd : public wnd
{
public:
    static constexpr int format_label = 1;
    static constexpr int compression_label = 2;
    static constexpr int application_label = 3;
    static constexpr int format_selector = 4;
    static constexpr int all_frames_box = 5;
    static constexpr int root_folder_box = 6;
    static constexpr int dicom_dir_box = 7;
    static constexpr int compression_radios = 8;
    static constexpr int preview_box = 9;
    static constexpr int preferences_box = 10;
    static constexpr int annotations_box = 11;
    static constexpr int original_radio = 12;
    static constexpr int jpeg_radio = 13;
    static constexpr int uncompressed_radio = 14;
    static constexpr int cancel_button = 15;
    static constexpr int export_button = 16;
    static constexpr int first_format_command = 46000;

    explicit odatabase_page_type_export_option_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_export_option_wnd() override;

    virtual void set_control_text(int control, const std::wstring& text) = 0;
    virtual int get_control_value(int control) = 0;
    virtual void set_control_value(int control, int value) = 0;
    virtual void enable_control(int control, bool enable) = 0;
    virtual void add_control_item(int control, const std::wstring& text) = 0;
    virtual void show_control(int control, bool show) = 0;
    // Runs the dialog modally over `owner`: 1 Export, 0 Cancel.
    virtual int run(const std::shared_ptr<base_wnd>& owner) = 0;

    export_options options;

    void on_init() override;
    // A format chosen from the selector's menu.
    void choose_format(int index);
    // A click on "Add VEMI Preview".
    void preview_clicked();
    // Export (1) or Cancel (0): reads the controls back, then ends the run.
    void finish(int result);

protected:
    // Ends the modal run with `result`.
    virtual void end_run(int result) { end_modal(result); }

private:
    void apply_format_rule();
    std::wstring text(const char* key) const;
};

} // namespace vemi
