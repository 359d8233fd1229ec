/*
 * Builds the folder node type and its nodes. The type loads two images once, at a size picked from
 * the display scale, and creates folder_node objects bound to a connection. Each node offers
 * operations only while it holds a session. Clearing its session also passes its connection to the
 * connection manager.
 */
#include "sources/folder/folder_node.h"

#include "sources/folder/folder_node_session_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/connection_manager.h"
#include "core/text/localisation_table.h"
#include "platform/bitmap.h"
#include "platform/resources.h"

#include <random>

namespace vemi {

namespace {

// Image ids run by size step, where step = (icon size - 16) / 4; 16 px uses the base id and 48 px
// uses the base plus 8.
constexpr int folder_image_id = 9100; // + 0..8 by size
constexpr int eject_image_id = 9120;

std::shared_ptr<platform::bitmap> image_or_empty(int id)
{
    auto image = std::make_shared<platform::bitmap>(platform::resources::load_bitmap("PNG", id));
    // A bitmap that failed to load comes back as null, so callers only test the pointer.
    return image->is_null() ? nullptr : image;
}

} // namespace

folder_node_type::folder_node_type(std::shared_ptr<application> app, double scale)
    : node_type(app, L"FOLDER", app ? app->get_localisation_table()["PLUG_FOLDER_NODE_NAME"] : L"Folder", L"1.0.0.0")
{
    // For example, scale 1.5 gives 24 px, so step is 2.
    const int step = (icon_size_for_scale(scale) - 16) / 4;
    m_node_image = image_or_empty(folder_image_id + step);
    m_disconnect_image = image_or_empty(eject_image_id + step);
}

int folder_node_type::icon_size_for_scale(double scale)
{
    // The comparison is exact: only 1.25, 1.5 and so on up to 3.0 match, so 1.3 or 0.75 give 16.
    for (int step = 1; step <= 8; ++step)
        if (scale == 1.0 + 0.25 * step)
            return 16 + 4 * step;
    return 16;
}

std::shared_ptr<node> folder_node_type::create_node(const std::wstring& identifier, const std::wstring& name,
                                                    const std::wstring& /*source_uid*/,
                                                    const std::shared_ptr<connection>& conn)
{
    // The given source_uid is ignored; the constructor makes a new one.
    return std::make_shared<folder_node>(m_application, weak_from_this(), identifier, name, conn);
}

folder_node::folder_node(std::shared_ptr<application> app, std::weak_ptr<node_type> type, std::wstring identifier,
                         std::wstring name, std::weak_ptr<connection> conn)
    : node_base(std::move(app), std::move(type), std::move(identifier), std::move(name), make_source_uid(),
                std::move(conn))
{
    set_order(300);
}

std::wstring folder_node::make_source_uid()
{
    static const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, 35);
    std::wstring uid = L"F";
    for (int i = 0; i < 20; ++i)
        uid += alphabet[pick(device)];
    return uid;
}

int folder_node::supports_operation(int code)
{
    if (!get_session())
        return 0;
    // Without a session every code is refused; otherwise the comparison yields 1 or 0.
    return code == 2 || code == 3 || code == 4 || code == 7 || code == 9;
}

std::shared_ptr<platform::bitmap> folder_node::get_icon(int, int)
{
    auto type = std::dynamic_pointer_cast<folder_node_type>(get_type());
    return type ? type->get_node_image() : nullptr;
}

std::shared_ptr<platform::bitmap> folder_node::get_disconnect_icon()
{
    auto type = std::dynamic_pointer_cast<folder_node_type>(get_type());
    return type ? type->get_disconnect_image() : nullptr;
}

std::wstring folder_node::get_disconnect_label()
{
    return m_application ? m_application->get_localisation_table()["DIAL_AREA_DISCONNECT_BUTTON_EJECT"]
                         : std::wstring();
}

int folder_node::set_session(const std::shared_ptr<session>& s, int close_argument)
{
    // The base runs first, so the session is already gone when the connection is handed to the
    // manager; the base's result is returned unchanged.
    const int result = node_base::set_session(s, close_argument);
    if (!s && m_application)
        if (auto conn = get_connection())
            if (auto manager = m_application->get_connection_manager())
                manager->set_connection(conn, 0);
    return result;
}

std::shared_ptr<wnd> folder_node::create_session_window(const std::shared_ptr<object>& owner)
{
    return std::make_shared<folder_node_session_wnd_mfc>(owner);
}

} // namespace vemi
