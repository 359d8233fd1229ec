#pragma once

#include "core/application.h"
#include "core/values/date_time.h"
#include "database/page/dial_database_page_type_modify.h"
#include "gui/base_wnd.h"
#include "gui/gui_theme.h"
#include "platform/control.h"
#include "platform/message.h"

#include <memory>
#include <string>

namespace vemi {

// The host part the four modify windows share: runs `Dialog` modally (or
// shows it modeless for a look) and forwards the item operations to it.
// `Logic` is the window's logic class; the named host derives from this.
// GUI thread only.
template <class Logic, class Dialog>
class odatabase_page_type_modify_host : public Logic
{
public:
    using Logic::Logic;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override
    {
        Dialog d(*this);
        prepare(d);
        return this->run_modal_in(parent, d, vemi::resource_module(nullptr), Dialog::template_id);
    }
    // The dialog without a modal run (shown), for a look at it.
    int create_window(const std::shared_ptr<base_wnd>& parent)
    {
        auto d = std::make_unique<Dialog>(*this);
        prepare(*d);
        return this->create_in(parent, std::move(d), 0, true, vemi::resource_module(nullptr), Dialog::template_id);
    }

    void on_init() override
    {
        const auto& app = this->get_application();
        auto* d = dialog();
        if (d && app && app->load_application_icon())
            platform::send_message(d->handle(), platform::wm::set_icon, 1, app->load_application_icon());
        Logic::on_init();
        if (gui_theme* theme = app ? app->get_current_theme() : nullptr; d && theme && theme->general_100)
            d->set_theme(theme->general_100);
    }

    // kept apart: one forwarder per item operation of the logic class.
    void set_item_text(int item, const std::wstring& text) override
    {
        if (auto* d = dialog())
            d->set_item_text(item, text);
    }
    std::wstring get_item_text(int item) override
    {
        auto* d = dialog();
        return d ? d->get_item_text(item) : std::wstring();
    }
    void focus_item(int item) override
    {
        if (auto* d = dialog())
            d->focus_item(item);
    }
    void set_item_check(int item, int value) override
    {
        if (auto* d = dialog())
            d->set_item_check(item, value);
    }
    int get_item_check(int item) override
    {
        auto* d = dialog();
        return d ? d->get_item_check(item) : -1;
    }
    void set_item_value(int item, const core::date_time& value) override
    {
        if (auto* d = dialog())
            d->set_item_value(item, value);
    }
    core::date_time get_item_value(int item) override
    {
        auto* d = dialog();
        return d ? d->get_item_value(item) : core::date_time();
    }
    void enable_item(int item, bool enable) override
    {
        if (auto* d = dialog())
            d->enable_item(item, enable);
    }

protected:
    Dialog* dialog() const { return dynamic_cast<Dialog*>(this->get_dialog()); }
    // What the named host adds to a new dialog (its combo's menu).
    virtual void prepare(Dialog& /*d*/) {}
};

} // namespace vemi
