#pragma once

#include "graphics/graphic_manager.h"
#include "graphics/stream_decoder_pool.h"

#include <functional>

namespace vemi {

namespace xml {
class pdoc;
}

// What the graphic manager makes through layers built apart from it: the
// video players, the container windows and the annotation information-box
// page type.  An empty function makes nothing.
struct graphic_manager_factories
{
    std::function<std::shared_ptr<graphics::mpeg_decoder>(const std::shared_ptr<application>&)> video_decoder;
    std::function<std::shared_ptr<graphics::container_wnd>(const std::shared_ptr<application>&,
                                                           const std::shared_ptr<base_wnd>& parent, int options)>
        container_window;
    std::function<std::shared_ptr<object>(const std::shared_ptr<application>&)> info_box_page_type;
};

// The factories create_graphic_manager uses; the layers that implement them
// set them at start-up, before the application is made.
graphic_manager_factories& default_graphic_manager_factories();

// The number of stream decoder threads the system settings ask for: 2 when
// the "System" group has no non-zero integer "Stream Decoder Threads", else
// that value limited to 1..4.
int stream_decoder_thread_count(const std::shared_ptr<xml::pdoc>& settings);

class ographic_thread_wnd;

// The graphic manager of the application (see graphic_manager).
class ographic_manager : public graphic_manager
{
public:
    ographic_manager(std::shared_ptr<application> app, const graphic_manager_factories& factories);
    ~ographic_manager() override;

    int register_driver(const std::shared_ptr<graphics::driver>& d, int add) override;
    std::shared_ptr<graphics::driver> find_driver(const std::wstring& name) override;
    int register_container_support_set(const std::shared_ptr<graphics::container_support_set>& set,
                                       int add) override;
    std::shared_ptr<graphics::container_support_set> find_container_support_set(const std::wstring& name) override;
    const support_set_list& get_container_support_sets() const override { return m_support_sets; }

    int copy_annotations(const annotation_list& annotations) override;
    int paste_annotations(const std::shared_ptr<graphics::image>& target) override;
    int paste_annotations_into_renderer(const std::shared_ptr<graphics::renderer>& r) override;
    int paste_annotations_into_container(const std::shared_ptr<graphics::container_wnd>& container,
                                         int redraw) override;
    int has_copied_annotations() override { return m_clipboard.empty() ? 0 : 1; }
    int can_paste_annotations(const std::shared_ptr<graphics::container_wnd>& container) override;
    const item_list& get_clipboard() const override { return m_clipboard; }
    std::shared_ptr<object> get_annotation_info_box_page_type() override;
    std::shared_ptr<graphics::view_layout> create_view_layout(const std::shared_ptr<base_wnd>& owner,
                                                              layout_lookup propagate, layout_lookup synchro,
                                                              layout_lookup scout) override;

    int register_view_type(const std::shared_ptr<graphics::view_type>& type, int add) override;
    std::shared_ptr<graphics::view_type> find_view_type(const std::wstring& id) override;
    const view_type_list& get_view_types() const override { return m_view_types; }

    std::shared_ptr<graphics::container_wnd> make_container_window(const std::shared_ptr<base_wnd>& parent,
                                                                 int options) override;
    void request_container_redraw(const std::shared_ptr<graphics::container_wnd>& container, int position,
                                  int flag) override;
    void take_container_redraws(redraw_list& out) override;

    int register_container_controller_type(const std::shared_ptr<graphics::container_controller_type>& type,
                                           int add) override;
    std::shared_ptr<graphics::container_controller_type> find_container_controller_type(
        const std::wstring& name) override;
    const controller_type_list& get_container_controller_types() const override { return m_controller_types; }
    int register_renderer_type(const std::shared_ptr<graphics::renderer_type>& type, int add) override;
    std::shared_ptr<graphics::renderer_type> find_renderer_type(const std::wstring& name) override;
    const renderer_type_list& get_renderer_types() const override { return m_renderer_types; }

    void decode_streamed_image(std::shared_ptr<dicom_file>& out,
                               const std::list<std::shared_ptr<dicom_stream_file>>& parts, int* picture_size,
                               int* header_size) override;
    int queue_stream_decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image,
                            int priority) override;
    std::shared_ptr<graphics::mpeg_decoder> create_video_decoder() override;
    std::shared_ptr<graphics::omovie_toolbar> create_movie_toolbar(const std::wstring& name) override;

    void set_sync_orientation_tolerance(double tolerance) override { m_sync_orientation_tolerance = tolerance; }
    double get_sync_orientation_tolerance() override { return m_sync_orientation_tolerance; }

    // The hidden window the decoder threads post their results to (empty
    // when it could not be made).
    std::shared_ptr<ographic_thread_wnd> get_thread_window() const { return m_thread_window; }
    // The number of decoder threads started.
    int get_decoder_thread_count() const;

private:
    std::wstring clipboard_support_set_name() const;

    driver_list m_drivers;
    support_set_list m_support_sets;
    item_list m_clipboard;
    view_type_list m_view_types;
    controller_type_list m_controller_types;
    std::shared_ptr<object> m_info_box_page_type;
    std::shared_ptr<ographic_thread_wnd> m_thread_window;
    graphics::stream_decoder_pool m_decoder_threads;
    redraw_list m_pending_redraws;
    renderer_type_list m_renderer_types;
    double m_sync_orientation_tolerance = 1.0;
    graphic_manager_factories m_factories;
};

// The application's graphic manager, made during its initialisation after
// the DICOM manager, with default_graphic_manager_factories().
std::shared_ptr<graphic_manager> create_graphic_manager(const std::shared_ptr<application>& app);

} // namespace vemi
