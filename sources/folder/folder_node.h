#pragma once

#include "core/managers/node_base.h"
#include "core/managers/node_type.h"

#include <memory>
#include <string>

namespace vemi {

// The node type "FOLDER": makes folder nodes and holds their two images (a
// grey open folder and a grey eject symbol) at the size of the display
// scale, chosen once: 16 pixels at scale 1 up to 48 at scale 3 in steps of
// 0.25; any other scale gives 16.  An image that does not decode stays empty.
class folder_node_type final : public node_type, public std::enable_shared_from_this<folder_node_type>
{
public:
    explicit folder_node_type(std::shared_ptr<application> app, double scale = 1.0);
    static int icon_size_for_scale(double scale);
    std::shared_ptr<platform::bitmap> get_node_image() const { return m_node_image; }
    std::shared_ptr<platform::bitmap> get_disconnect_image() const { return m_disconnect_image; }
    std::shared_ptr<node> create_node(const std::wstring& identifier, const std::wstring& name,
                                      const std::wstring& source_uid,
                                      const std::shared_ptr<connection>& conn) override;

private:
    std::shared_ptr<platform::bitmap> m_node_image;
    std::shared_ptr<platform::bitmap> m_disconnect_image;
};

// The node of an opened folder.  Its source identifier is "F" and 20
// characters drawn at random from A-Z, 1-9, 0 (whatever was given); it sorts
// at order 300 and offers export, media, transfer, open and search (2, 3, 4,
// 7, 9) while it has a session.  Closing its session (eject) unregisters its
// connection, which takes the node out of the tree.
class folder_node final : public node_base
{
public:
    folder_node(std::shared_ptr<application> app, std::weak_ptr<node_type> type, std::wstring identifier,
                std::wstring name, std::weak_ptr<connection> conn);

    // A new source identifier.
    static std::wstring make_source_uid();

    int query_f() override { return 0; }
    int is_connection_root() override { return 1; }
    int query_g() override { return 0; }
    int query_h() override { return 1; }
    int query_i() override { return 1; }
    int supports_operation(int code) override;
    // The node type's images; empty when the type has gone.
    std::shared_ptr<platform::bitmap> get_icon(int size, int state) override;
    std::shared_ptr<platform::bitmap> get_disconnect_icon() override;
    std::wstring get_disconnect_label() override;
    int set_session(const std::shared_ptr<session>& s, int close_argument) override;
    // The window that scans the folder for `owner`, the node's area
    // (folder_node_session_wnd_mfc; the area creates its dialog).
    std::shared_ptr<wnd> create_session_window(const std::shared_ptr<object>& owner) override;
};

} // namespace vemi
