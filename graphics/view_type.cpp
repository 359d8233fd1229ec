/*
 * Gives view_type its base behaviour. It keeps a toolbar widget list for each type. Every optional
 * operation defaults to 0, false or an empty reference, so a derived type overrides only what it
 * supports.
 */
#include "graphics/view_type.h"

#include "graphics/toolbar_widget.h"

namespace vemi::graphics {

view_type::view_type(std::shared_ptr<application> app) : base(std::move(app)) {}

view_type::~view_type() = default;

void view_type::get_menu(std::shared_ptr<menu>& out, const std::shared_ptr<object>& /*owner*/)
{
    out.reset();
}

view_type::widget_list* view_type::get_widgets()
{
    return &m_widgets;
}

// Null widgets are ignored.
void view_type::add_widget(const std::shared_ptr<toolbar_widget>& widget)
{
    if (!widget)
        return;
    std::shared_ptr<toolbar_widget> found;
    // Looking the id up first keeps ids unique: when the id is already listed, the earlier widget
    // stays and the list order is unchanged.
    find_widget(found, widget->get_id());
    if (!found)
        m_widgets.push_back(widget);
}

void view_type::remove_widget(const std::wstring& id)
{
    for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it) {
        // Null entries are skipped and ids must match exactly; only the first match is erased.
        if (*it && (*it)->get_id() == id) {
            m_widgets.erase(it);
            // Returning right after erase keeps the loop from advancing the erased iterator.
            return;
        }
    }
}

void view_type::find_widget(std::shared_ptr<toolbar_widget>& out, const std::wstring& id)
{
    // Out is reset first, so a miss leaves it empty rather than holding the caller's previous
    // value.
    out.reset();
    for (const auto& w : m_widgets) {
        if (w && w->get_id() == id) {
            out = w;
            return;
        }
    }
}

// The base type makes no per-view items, so a page keeps none of them for this type.
std::shared_ptr<container_propagate_item> view_type::create_propagate_item()
{
    return nullptr;
}

std::shared_ptr<container_synchro_item> view_type::create_synchro_item()
{
    return nullptr;
}

std::shared_ptr<container_scout_item> view_type::create_scout_item()
{
    return nullptr;
}

int view_type::get_option()
{
    return 0;
}

int view_type::can_export_template()
{
    return 0;
}

int view_type::can_export_custom()
{
    return 0;
}

// Answering 0 means the user is taken not to have confirmed, so nothing is kept in the set.
int view_type::edit_custom_export_settings(const std::shared_ptr<wnd>& /*owner*/,
                                           const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/)
{
    return 0;
}

void view_type::export_custom(const std::shared_ptr<view_wnd>& /*view*/,
                              const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/,
                              const std::shared_ptr<wnd>& /*owner*/)
{
}

// Answering 0 reports the export as refused.
int view_type::export_with_templates(const std::shared_ptr<view_wnd>& /*view*/,
                                     const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/,
                                     const std::shared_ptr<wnd>& /*owner*/, int /*flag*/)
{
    return 0;
}

int view_type::edit_export_templates(const std::shared_ptr<wnd>& /*owner*/,
                                     const std::shared_ptr<db::property_set_base<wchar_t>>& /*set*/)
{
    return 0;
}

void view_type::create_hp_viewport(std::shared_ptr<db::hp_viewport_base<wchar_t>>& out)
{
    out.reset();
}

void view_type::create_hp_viewport_wnd(std::shared_ptr<hp_viewport_wnd>& out)
{
    out.reset();
}

// Returning false reports that this type cannot store series states; nothing is appended at the
// blob's write position.
bool view_type::write_series_state(const std::wstring& /*state_key*/, core::blob& /*b*/,
                                   const std::shared_ptr<series_state>& /*series*/,
                                   const std::list<std::shared_ptr<image_state>>& /*images*/)
{
    return false;
}

// The blob's read position and the target are left untouched, and false reports that nothing was
// restored.
bool view_type::read_series_state(opened_series& /*target*/, const std::wstring& /*state_key*/, core::blob& /*b*/)
{
    return false;
}

} // namespace vemi::graphics
