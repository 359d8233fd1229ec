/*
 * Gives the application-thread window an empty dialog from template 1256, made modeless under the
 * parent when the parent is a base window.
 */
#include "app/application_thread_wnd_mfc.h"

#include "gui/gui_dialog.h"

namespace vemi {

namespace {

constexpr int application_thread_template = 1256;

// The empty dialog of the application-thread window.
class dial_application_thread final : public gui_dialog
{
public:
    dial_application_thread() : gui_dialog(application_thread_template) {}
};

} // namespace

oapplication_thread_wnd_mfc::~oapplication_thread_wnd_mfc() = default;

int oapplication_thread_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // A parent that is not a base_wnd, or no parent at all, passes null to create_in.
    const auto parent_wnd = std::dynamic_pointer_cast<base_wnd>(parent);
    return create_in(parent_wnd, std::make_unique<dial_application_thread>(), flag, show != 0, nullptr,
                     application_thread_template);
}

} // namespace vemi
