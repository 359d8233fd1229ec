// A test program: opens the DICOM tag browser on the file named by
// $VEMI_TAG_WINDOWS_FILE (or argv[1])
// with the dark theme and the English texts, then, once it is closed, the
// tag picker.  It prints, one line each and flushed at once:
//   "browser ready" once the browser is initialised,
//   "browser group <row> <first tag> <its name> | <its value>" whenever the
//     browser's group selection changes,
//   "picker group <group> row <r>" whenever the picker lists a group, with r
//     the row of that group's element 0010 (-1 when it has none),
//   "picked <tag as 8 hex digits> <name>" or "picked nothing" at the end.
// The exit code is 0 when the file loaded.

#include "core/application.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/tags/dicom_tag_picker_wnd.h"
#include "dicom/tags/dicom_tag_wnd.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/mfc_dialog.h"
#include "platform/application.h"
#include "platform/window.h"
#include "support/gui_loop.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class tag_windows_application final : public vemi::application
{
public:
    explicit tag_windows_application(vemi::localisation_table table) : m_table(std::move(table)) {}

    vemi::gui_dark_black_theme theme;
    std::shared_ptr<vemi::dicom_manager> manager;

    const vemi::localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    vemi::gui_theme* get_current_theme() const override { return const_cast<vemi::gui_dark_black_theme*>(&theme); }
    std::shared_ptr<vemi::dicom_manager> get_dicom_manager() const override { return manager; }
    std::wstring get_temporary_folder() const override { return std::filesystem::temp_directory_path().wstring(); }
    int pick_dicom_tag(const std::shared_ptr<vemi::wnd>& parent, std::uint32_t& tag, std::wstring& name) override
    {
        return vemi::pick_dicom_tag(shared_from_this(), parent, tag, name);
    }

private:
    vemi::localisation_table m_table;
};

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    namespace platform = vemi::platform;
    const char* path = argc > 1 ? argv[1] : std::getenv("VEMI_TAG_WINDOWS_FILE");
    if (!path)
        return 2;
    platform::application qt(argc, argv);
    auto app = std::make_shared<tag_windows_application>(vemi::core::load_builtin_localisation_table(L"EN"));
    app->manager = vemi::create_dicom_manager(app);
    std::shared_ptr<vemi::dicom_file> file = app->manager->create_file();
    if (!file->load(vemi::from_utf8(path), 0, 0))
        return 3;

    // Reports what the open window shows as it changes.
    std::shared_ptr<vemi::odicom_tag_wnd> browser = vemi::create_dicom_tag_wnd(app, file);
    int shown_group = -2;
    bool ready = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!browser || !browser->get_dialog())
            return;
        if (!ready) {
            ready = true;
            say("browser ready");
        }
        const int row = browser->get_selected_group_row();
        if (row == shown_group)
            return;
        shown_group = row;
        say("browser group " + std::to_string(row) + " " + vemi::to_utf8(browser->get_tag_text(0)) + " " +
            vemi::to_utf8(browser->get_name_text(0)) + " | " + vemi::to_utf8(browser->get_value_text(0)));
    });
    watch.start(50);
    browser->show_modal(nullptr);
    watch.stop();
    browser.reset();

    // The running picker (pick_dicom_tag keeps it to itself): found through
    // the focus, reported at each change of its group.
    std::int32_t listed_group = -1;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        vemi::odicom_tag_picker_wnd* picker = nullptr;
        for (platform::window_handle h = platform::get_focus(); h && !picker; h = platform::get_parent(h))
            if (auto* d = dynamic_cast<vemi::mfc_dialog*>(platform::window_from_handle(h)))
                picker = dynamic_cast<vemi::odicom_tag_picker_wnd*>(d->get_logic_window());
        if (!picker || picker->picker().current_group() == listed_group)
            return;
        listed_group = picker->picker().current_group();
        const std::vector<std::int32_t>& elements = picker->picker().elements();
        int row = -1;
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i] == 0x0010)
                row = static_cast<int>(i);
        char group[8];
        std::snprintf(group, sizeof group, "%04X", static_cast<unsigned>(listed_group));
        say(std::string("picker group ") + group + " row " + std::to_string(row));
    });
    watch.start(50);

    std::uint32_t tag = 0;
    std::wstring name;
    if (app->pick_dicom_tag(nullptr, tag, name)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(tag));
        say(std::string("picked ") + hex + " " + vemi::to_utf8(name));
    } else {
        say("picked nothing");
    }
    app->manager.reset();
    return 0;
}
