// The studies/series/icons view window: the series and images of the
// selection, the thumbnails of the icons, and the background refresh.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/runtime/status_codes.h"
#include "core/text/localisation_table.h"
#include "core/values/binary_property_value.h"
#include "database/view/ostudies_series_icons_view_type_search_info.h"
#include "database/view/studies_series_icons_thumbnail.h"
#include "database/view/study_aggregates.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>

namespace vemi {

namespace {

// Fills the series list and the icon strip for the current selection. A single selected study
// first shows its already loaded series, then queues a get series request; in icon mode 1 a single
// selected series queues get image. on_series_found and on_images_found make the found records the
// children of the selected parent, update the counts and start the thumbnails. Thumbnails are
// fetched one at a time: request_next_icon asks for the next visible icon without one,
// on_icon_response queues the reply and posts to the window, and apply_icon_response sets the
// picture before asking for the next.
constexpr std::size_t max_icon_bytes = 1024 * 1024;
constexpr int max_icon_side = 4096;

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;

// "pid", "pseq", "source", "source seq" of a patient (64-bit values only
// when set).
void put_patient(property_map_base<wchar_t>& p, const record_pointer& patient)
{
    // Only a record of kind 0 is written as a patient. A value of -1 means unset, so that key is
    // left out.
    if (!patient || patient->kind() != 0)
        return;
    p.set_string(L"pid", patient->header().id);
    if (patient->header().value != -1)
        p.set_int64(L"pseq", patient->header().value);
    p.set_string(L"source", patient->header().pair1_text);
    if (patient->header().pair1_value != -1)
        p.set_int64(L"source seq", patient->header().pair1_value);
}

void put_entity(property_map_base<wchar_t>& p, const record_pointer& r, const wchar_t* uid_key,
                const wchar_t* seq_key)
{
    if (!r)
        return;
    p.set_string(uid_key, r->header().id);
    if (r->header().value != -1)
        p.set_int64(seq_key, r->header().value);
}

std::int64_t online_of(const record_pointer& r)
{
    // The online_state is read from a series, image or study, tried in that order. Anything else,
    // or null, gives 0.
    if (const auto* s = dynamic_cast<const db::series_base*>(r.get()))
        return s->online_state;
    if (const auto* i = dynamic_cast<const db::image_base*>(r.get()))
        return i->online_state;
    if (const auto* s = dynamic_cast<const db::study_base*>(r.get()))
        return s->online_state;
    return 0;
}

} // namespace

void ostudies_series_icons_view_type_wnd::add_online_filter(property_map& parameters) const
{
    // The online filter is copied into the request only when one is set.
    if (const auto p = m_filters->get_property(L"online"))
        parameters.put_property(L"online", p->clone());
}

void ostudies_series_icons_view_type_wnd::on_study_selection_changed()
{
    refresh_page_toolbar();
    record_list studies;
    get_selected_studies(studies);
    // Series are asked for only when exactly one study is selected. Any other selection passes
    // null, which empties the series list.
    request_series(studies.size() == 1 ? studies.front() : nullptr);
}

void ostudies_series_icons_view_type_wnd::request_series(const std::shared_ptr<record>& study)
{
    // The series list shows the selection now: the loaded children of a
    // single study meanwhile, else nothing.
    std::vector<series_pointer> rows;
    if (study && study->children_loaded())
        for (const auto& child : study->children())
            if (auto s = std::dynamic_pointer_cast<db::series_base>(child))
                rows.push_back(s);
    show_series(rows);
    if (get_icon_mode() == 0)
        reset_icons();
    set_icon_mode(0);
    // The icon strip switches to series icons. If the study's children are already loaded, they
    // are shown at once and the thumbnails start from the first icon.
    if (study && study->children_loaded() && get_icon_mode() == 0) {
        show_series_icons(study);
        request_next_icon(1);
    }
    refresh_page_toolbar();
    if (!study)
        return;
    const auto n = get_source_node();
    if (!n)
        return;
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"get series";
    request->source_key = n->get_source_key();
    request->callback = &on_request_reply;
    request->owner = owner_reference();
    auto& p = request->parameters();
    // The request carries the study's patient, the study itself and the online filter. Its replies
    // go to on_request_reply.
    put_patient(p, study->get_parent());
    put_entity(p, study, L"study uid", L"study seq");
    add_online_filter(p);
    queue_request(std::move(request));
}

void ostudies_series_icons_view_type_wnd::request_images(const std::shared_ptr<record>& series)
{
    // Unlike a series request, an image request first abandons every pending request.
    cancel_all_requests();
    if (get_icon_mode() == 1)
        reset_icons();
    refresh_page_toolbar();
    const auto n = get_source_node();
    if (!series || !n)
        return;
    auto request = std::make_unique<connection_request_base>(-1);
    request->command = L"get image";
    request->source_key = n->get_source_key();
    request->callback = &on_request_reply;
    request->owner = owner_reference();
    auto& p = request->parameters();
    const auto study = series->get_parent();
    // The patient is the series' grandparent, and it is left out when the series has no parent
    // study.
    put_patient(p, study ? study->get_parent() : nullptr);
    put_entity(p, study, L"study uid", L"study seq");
    put_entity(p, series, L"series uid", L"series seq");
    add_online_filter(p);
    queue_request(std::move(request));
}

void ostudies_series_icons_view_type_wnd::on_series_selection_changed()
{
    record_list series;
    get_selected_series(series);
    // In icon mode 0 the series selection only marks the matching icons. In mode 1 it asks for the
    // images of a single selected series.
    if (get_icon_mode() == 0)
        select_icons(series);
    else if (get_icon_mode() == 1)
        request_images(series.size() == 1 ? series.front() : nullptr);
    refresh_page_toolbar();
}

namespace {

template <typename Window>
void set_failure(Window& w, std::shared_ptr<ostudies_series_icons_view_type_search_find_error>& slot,
                 const std::wstring& source, const connection_response_base& closing)
{
    // Builds the failure entry from the closing reply, naming the node when its source uid is
    // known. The only caller holds m_lock while this replaces the slot.
    auto e = std::make_shared<ostudies_series_icons_view_type_search_find_error>();
    e->state = closing.status;
    e->code = closing.error_code;
    e->message = closing.message;
    e->source_uid = source;
    const auto& app = w.get_application();
    if (!source.empty() && app && app->get_node_manager())
        if (const auto n = app->get_node_manager()->find_node_by_source_uid(source, nullptr))
            e->source_name = n->get_name();
    slot = e;
}

// `found` replaces the children of `parent`, which counts as loaded after.
template <typename Parent>
void adopt_children(const std::shared_ptr<Parent>& parent, const std::vector<std::shared_ptr<db::item_base<wchar_t>>>& found)
{
    // Children that were already loaded are removed first, so a repeated lookup does not add them
    // twice.
    if (parent->children_loaded())
        parent->remove_children();
    parent->set_children_loaded(1);
    for (const auto& child : found)
        child->set_parent(parent);
}

} // namespace

void ostudies_series_icons_view_type_wnd::on_series_found(const std::vector<std::shared_ptr<record>>& series,
                                                          const std::wstring& source,
                                                          const connection_response_base& closing,
                                                          const search_info_pointer& info)
{
    record_list studies;
    get_selected_studies(studies);
    // The found series attach to whichever single study is selected when the reply is decoded.
    // With any other selection they are dropped.
    if (studies.size() != 1 || !studies.front())
        return;
    const auto study = std::dynamic_pointer_cast<db::study_base>(studies.front());
    if (!study)
        return;
    if (closing.status == 0 && closing.error_code == 0) {
        adopt_children(study, series);
        // The study rows are redrawn only when update_study_aggregates returns true.
        if (update_study_aggregates(study))
            refresh_study_rows();
        std::vector<series_pointer> rows;
        for (const auto& child : study->children())
            if (auto s = std::dynamic_pointer_cast<db::series_base>(child))
                rows.push_back(s);
        show_series(rows);
        int key = 0, direction = 1;
        // Column set 1 is the series list's sort; a key of 0 leaves it unsorted.
        get_sort_column(1, key, direction);
        if (key != 0)
            sort_series_rows(key, direction);
        if (get_icon_mode() == 0) {
            reset_icons();
            show_series_icons(study);
            request_next_icon(1);
        }
        update_status_line();
        return;
    }
    end_failed_search(*study, source, closing, info, true);
}

void ostudies_series_icons_view_type_wnd::on_images_found(const std::vector<std::shared_ptr<record>>& images,
                                                          const std::wstring& source,
                                                          const connection_response_base& closing,
                                                          const search_info_pointer& info)
{
    record_list selected;
    get_selected_series(selected);
    if (selected.size() != 1 || !selected.front())
        return;
    const auto series = std::dynamic_pointer_cast<db::series_base>(selected.front());
    if (!series)
        return;
    if (closing.status == 0 && closing.error_code == 0) {
        adopt_children(series, images);
        if (update_series_image_count(series))
            refresh_series_rows();
        record_list studies;
        get_selected_studies(studies);
        if (studies.size() == 1)
            if (update_study_aggregates(std::dynamic_pointer_cast<db::study_base>(studies.front())))
                refresh_study_rows();
        if (get_icon_mode() == 1) {
            reset_icons();
            show_image_icons(series);
            request_next_icon(1);
        }
        update_status_line();
        return;
    }
    end_failed_search(*series, source, closing, info, false);
}

void ostudies_series_icons_view_type_wnd::end_failed_search(record& parent, const std::wstring& source,
                                                            const connection_response_base& closing,
                                                            const search_info_pointer& info, bool clear_series)
{
    // An expired session resends the request after sign-in and keeps the existing children. Any
    // other failure removes them and records the failure in m_search_status.
    if (closing.error_code == GEN_ERR_INVALID_SESSION) {
        if (info && renew_session() == 1 && info->request)
            queue_request(std::move(info->request));
        return;
    }
    parent.remove_children();
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        set_failure(*this, m_search_status, source, closing);
    }
    if (clear_series)
        show_series({});
    update_status_line();
}

// ---- thumbnails ----

void ostudies_series_icons_view_type_wnd::request_next_icon(int restart)
{
    // Only one thumbnail is fetched at a time. While a request is in flight (m_icons_owner
    // nonzero), nothing new is sent.
    if (m_icons_owner != 0)
        return;
    if (restart)
        m_icon_continue = 0;
    // Continuing moves past the icon just answered, while a restart begins again at icon 0. For
    // example, once icon 3 is answered, a call with 0 resumes the search at icon 4.
    if (m_icon_continue)
        ++m_icon_index;
    else {
        m_icon_index = 0;
        m_icon_continue = 1;
    }
    const int count = count_icons();
    for (int i = m_icon_index; i < count; ++i) {
        // Hidden icons, and icons that already have a thumbnail, are skipped.
        if (!is_icon_visible(i) || is_icon_thumbnail_set(i))
            continue;
        const auto entity = get_icon_entity(i);
        if (!entity)
            continue;
        m_icon_index = i;
        const auto root = entity->get_root_item();
        // Only an entity whose root is a patient (kind 0) is asked for. Any other entity falls
        // through and is marked as having no thumbnail.
        const auto n = root && root->kind() == 0 ? get_source_node() : nullptr;
        const auto conn = n ? n->get_connection() : nullptr;
        if (conn) {
            connection_request_base request(-1);
            request.command = L"get icon";
            request.source_key = n->get_source_key();
            request.session_id = n->get_session_id();
            request.callback = &on_icon_response;
            request.owner = owner_reference();
            auto& p = request.parameters();
            put_patient(p, root);
            // A kind 2 entity is sent with its study and series. Any other kind is sent as an
            // image, with its series and that series' study.
            if (entity->kind() == 2) {
                put_entity(p, entity->get_parent(), L"study uid", L"study seq");
                put_entity(p, entity, L"series uid", L"series seq");
            } else {
                const auto series = entity->get_parent();
                put_entity(p, series, L"series uid", L"series seq");
                put_entity(p, series ? series->get_parent() : nullptr, L"study uid", L"study seq");
                put_entity(p, entity, L"image uid", L"image seq");
            }
            operation_result result;
            int id = 0;
            conn->send_request(&id, request, result);
            // An accepted request that has an id makes that id m_icons_owner. Further icons then
            // wait for its reply.
            if (result.status == 0 && id != 0) {
                m_icons_owner = id;
                return;
            }
        }
        // No thumbnail for this one; on to the next.
        set_icon_thumbnail(i, nullptr, 0);
        m_icons_owner = 0;
    }
}

int ostudies_series_icons_view_type_wnd::on_icon_response(const std::shared_ptr<application>& /*app*/, int request_id,
                                                          const std::wstring& /*additional_text*/,
                                                          const std::weak_ptr<void>& owner,
                                                          const response_pointer& response)
{
    // Runs on the connection's callback. It only queues the reply under m_icon_lock and posts
    // 1236, so the thumbnail is built on the window's thread; it always returns 0, and on_post
    // skips null replies.
    const auto locked = owner.lock();
    if (!locked)
        return 0;
    const auto window = std::static_pointer_cast<base_wnd>(locked);
    auto* self = dynamic_cast<ostudies_series_icons_view_type_wnd*>(window.get());
    if (!self)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> hold(self->m_icon_lock);
        self->m_icon_queue.emplace_back(request_id, response);
    }
    self->post(1236, 0);
    return 0;
}

void ostudies_series_icons_view_type_wnd::apply_icon_response(const connection_response_base& response)
{
    // The in-flight slot is cleared first, so the request_next_icon call at the end can send
    // again.
    m_icons_owner = 0;
    const int index = m_icon_index;
    // The reply applies to m_icon_index, the icon that was requested. An index out of range, or
    // one already set, is skipped, but the next icon is still requested.
    if (index >= 0 && index < count_icons() && !is_icon_thumbnail_set(index)) {
        const int visible = is_icon_visible(index);
        std::shared_ptr<bitmap> loaded;
        if (response.status == 0) {
            int error = 0;
            const auto bytes = response.parameters().get_binary_value(L"icon", error, nullptr);
            // The icon bytes must be nonempty and at most max_icon_bytes. The decoded picture must
            // be between 1 and max_icon_side pixels on each side; otherwise the icon is marked as
            // having no thumbnail.
            if (bytes && error == 0 && bytes->count() > 0 && bytes->count() <= max_icon_bytes)
                loaded = load_bitmap_from_memory(bytes->bytes().data(), bytes->bytes().size());
        }
        const platform::bitmap* picture = loaded ? loaded->get_image() : nullptr;
        if (picture && picture->width() > 0 && picture->height() > 0 && picture->width() <= max_icon_side &&
            picture->height() <= max_icon_side) {
            const auto entity = get_icon_entity(index);
            // The thumbnail is flagged for a series entity (kind 2) and for an online state of 1.
            const platform::bitmap thumbnail = make_thumbnail(*picture, entity && entity->kind() == 2,
                                                              online_of(entity) == 1, 77, 77, 77);
            set_icon_thumbnail(index, &thumbnail, visible);
        } else {
            set_icon_thumbnail(index, nullptr, 0);
        }
    }
    request_next_icon(0);
}

} // namespace vemi
