// Display options, fonts, first-frame state and playback of the 2D
// renderer: cine loops through its play state, MPEG videos through the
// image's video player.

#include "graphics/renderers/renderer_2d.h"

#include "core/application.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_set_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/renderers/cine_frame_decoder.h"
#include "graphics/renderers/play_render_2d_info.h"

#include <cmath>
#include <cstdlib>
#include <thread>

namespace vemi::graphics {

namespace {

std::string trimmed(std::string text)
{
    // DICOM pads values to an even length with a space or NUL, so both are trimmed from the end.
    // Only spaces are trimmed from the start. Example: "  25 \0" becomes "25".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ')
        ++first;
    return text.substr(first);
}

// The text of an element of the current image's file.
bool file_text(image* current, std::uint32_t tag, const char* vr, std::string& out)
{
    // Fails when there is no image, opened image or file, or when the element cannot be read;
    // `out` is trimmed only on success.
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    const std::shared_ptr<dicom_file> file = source ? source->get_file() : nullptr;
    if (!file || !file->get_element_string(out, tag, vr))
        return false;
    out = trimmed(out);
    return true;
}

} // namespace

// ---- display options and fonts ----

int renderer_2d::get_show_dicom_info(annotation_set_ptr* set_out)
{
    // The annotation set is looked up only when asked for. A cached set that has expired is
    // replaced by the first entry of the "AS" group, from the user preferences and then from the
    // site preferences.
    if (set_out) {
        annotation_set_ptr set = m_info_annotation_set.lock();
        if (!set)
            if (const std::shared_ptr<application> app = get_application()) {
                std::shared_ptr<application::preference_set> site;
                const std::shared_ptr<application::preference_set> user = app->get_preference_set(&site);
                for (const auto& candidate : {user, site}) {
                    if (!candidate)
                        continue;
                    const auto group = candidate->groups.find(L"AS");
                    if (group == candidate->groups.end() || group->second.empty())
                        continue;
                    // A failed cast gives null, and the search still stops at this candidate.
                    set = std::dynamic_pointer_cast<db::annotation_set_base<wchar_t>>(group->second.front());
                    m_info_annotation_set = set;
                    break;
                }
            }
        *set_out = set;
    }
    // The flag is returned whether or not a set was found.
    return m_show_dicom_info;
}

void renderer_2d::set_show_dicom_info(int show, const annotation_set_ptr& set)
{
    m_show_dicom_info = show;
    // The cache is replaced only when the set differs; a null set clears it.
    if (m_info_annotation_set.lock() != set) {
        m_info_annotation_set.reset();
        if (set)
            m_info_annotation_set = set;
    }
}

std::wstring renderer_2d::get_font(int index, int* size, int* colour)
{
    // Only fonts 0 and 1 exist. Other indices give an empty name and leave the outputs untouched.
    if (index != 0 && index != 1)
        return {};
    const font& f = m_fonts[std::size_t(index)];
    if (size)
        *size = f.size;
    if (colour)
        *colour = f.colour;
    return f.name;
}

void renderer_2d::set_font(int index, const std::wstring& name, int size, const int* colour)
{
    if (index != 0 && index != 1)
        return;
    font& f = m_fonts[std::size_t(index)];
    f.name = name;
    f.size = size;
    // A null colour keeps the font's previous colour.
    if (colour)
        f.colour = *colour;
}

int renderer_2d::update_first_frame_ready()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    std::shared_ptr<dicom_image> data;
    current->get_frame_data(0, data, nullptr);
    // Ready means frame 0 of the current image has data. The return value is 1 only when this
    // differs from the stored flag, which the scan in prepare also writes.
    const int ready = data ? 1 : 0;
    const int changed = ready != m_first_frame_ready ? 1 : 0;
    m_first_frame_ready = ready;
    return changed;
}

// ---- playback ----

int renderer_2d::is_video()
{
    const std::shared_ptr<image> current = get_current_image();
    // Only single-frame images can be videos. Decoded frame data decides when present; otherwise
    // the file's transfer syntax (0002,0010) does.
    if (!current || current->get_frame_count() != 1)
        return 0;
    std::shared_ptr<dicom_image> data;
    current->get_frame_data(0, data, nullptr);
    if (data)
        return data->is_video_frame() ? 1 : 0;
    std::string syntax;
    if (!file_text(current.get(), 0x00020010, "UI", syntax))
        return 0;
    return opened_image::is_video_transfer_syntax(syntax) ? 1 : 0;
}

int renderer_2d::is_playable()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    return current->get_frame_count() >= 2 ? 1 : is_video();
}

namespace {

// A player counts as free only when it reports no buffering.
bool player_free(mpeg_decoder& player) { return player.get_buffering_state(nullptr) == 0; }

} // namespace

int renderer_2d::play(int by_user)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    if (is_video()) {
        const std::shared_ptr<application> app = get_application();
        // The streaming queue is fed only from the application's main thread.
        if (app && std::this_thread::get_id() == app->get_main_thread_id())
            if (const std::shared_ptr<opened_image> source = current->get_opened_image())
                app->add_mpeg_streaming_queue(source, 1);
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        // Returns 1 only when a free video player was started; cine playback always returns 0.
        if (player && player_free(*player)) {
            if (by_user)
                m_auto_play = 1;
            player->play();
            return 1;
        }
        return 0;
    }
    const int count = current->get_frame_count();
    if (count <= 1)
        return 0;
    if (!m_play_state) {
        // The first play creates the state with the frame count. A later play marks a restart,
        // which prepare turns into a new clock origin.
        m_play_state = std::make_shared<play_render_2d_info>(std::static_pointer_cast<renderer>(shared_from_this()));
        m_play_state->preparation_progress = 0.0;
        m_play_state->frame_total = count;
    } else {
        m_play_state->restart_pending = 1;
    }
    int prepared = 0;
    // Frames already decoded count as prepared, so a fully decoded loop plays with no buffering.
    for (int f = 0; f < count; ++f) {
        std::shared_ptr<dicom_image> data;
        current->get_frame_data(f, data, nullptr);
        if (data)
            ++prepared;
    }
    m_play_state->prepared_frames = prepared;
    m_play_state->playing = 1;
    return 0;
}

int renderer_2d::pause(int by_user)
{
    // Auto play is cleared even when there is no image to pause.
    if (by_user)
        m_auto_play = 0;
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        if (player && player_free(*player)) {
            player->pause();
            return 1;
        }
        return 0;
    }
    if (m_play_state) {
        m_play_state->playing = 0;
        // Paused while buffering: the frames decoded are kept, the others
        // wait for the next play.
        take_decoded_frames(*m_play_state, false);
        m_play_state->decoder.reset();
    }
    return 0;
}

int renderer_2d::is_playing()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        // A video counts as playing while its player exists and is not paused.
        return player && player->is_paused() == 0 ? 1 : 0;
    }
    return m_play_state ? m_play_state->playing : 0;
}

int renderer_2d::get_playback_failed()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current || !is_video())
        return 0;
    const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
    return player && player->has_failed() ? 1 : 0;
}

int renderer_2d::can_step_forward()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        return player && player->is_open() && player_free(*player) && player->is_paused() ? 1 : 0;
    }
    // A cine loop can step on until its current frame is the last one. Example: a total of 10 and
    // frame 9 give 0.
    return m_play_state && m_play_state->frame_total != current->get_current_frame() + 1 ? 1 : 0;
}

int renderer_2d::can_step_backward()
{
    const std::shared_ptr<image> current = get_current_image();
    // Needs a play state for videos too.
    return current && m_play_state && current->get_current_frame() > 0 ? 1 : 0;
}

int renderer_2d::can_seek(double)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current || !is_video())
        return 0;
    const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
    return player && player->is_open() && player_free(*player) ? 1 : 0;
}

int renderer_2d::seek(double fraction)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current || std::isnan(fraction))
        return 0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        if (player && player->is_open() && player_free(*player)) {
            player->seek_fraction(fraction);
            return 1;
        }
        return 0;
    }
    const int count = current->get_frame_count();
    if (get_buffering_state(nullptr) || count <= 1)
        return 0;
    // The fraction scales the frame count and is truncated. Example: 40 frames at 0.25 give frame
    // 10. The range check keeps the cast to int defined.
    const double target = count * fraction;
    if (!std::isfinite(target) || target < -2e9 || target > 2e9)
        return 0;
    const int frame = static_cast<int>(target);
    // While playing, only the clock is moved, and the next prepare picks the frame from it. When
    // not playing, the frame is set at once. Cine seeks return 0.
    if (m_play_state) {
        m_play_state->origin_time = now_seconds();
        m_play_state->origin_frame = frame;
        if (is_playing() == 1)
            return 0;
    }
    current->set_current_frame(frame);
    return 0;
}

int renderer_2d::seek_relative(double seconds)
{
    if (!can_seek_2(seconds))
        return 0;
    // Depends on can_seek_2 accepting the offset before the player is reached.
    get_current_image()->get_mpeg_decoder()->seek_relative(seconds);
    return 1;
}

double renderer_2d::get_duration()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0.0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        return player ? player->get_duration() : 0.0;
    }
    const double rate = get_frame_rate();
    const int count = current->get_frame_count();
    // Example: 30 frames at 15 frames a second give 2 s; a loop of one frame, or a rate that is
    // not positive, gives 0.
    return rate > 0 && count > 1 ? count / rate : 0.0;
}

double renderer_2d::get_position()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0.0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        return player ? player->get_position() : 0.0;
    }
    const int count = current->get_frame_count();
    const int frame = current->get_current_frame();
    // A frame of -1 gives 0. Example: frame 15 of 30 in a 2 s loop gives 1 s.
    if (get_frame_rate() > 0 && count > 1 && frame != -1)
        return double(frame) / count * get_duration();
    return 0.0;
}

int renderer_2d::step_forward()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    if (is_video()) {
        // Videos step only when can_step_forward allows, and the call returns 0 either way.
        if (can_step_forward() == 1)
            current->get_mpeg_decoder()->step_frame();
        return 0;
    }
    const int frame = current->get_current_frame();
    if (frame < current->get_frame_count()) {
        current->set_current_frame(frame + 1);
        return 1;
    }
    return 0;
}

int renderer_2d::step_backward()
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    const int frame = current->get_current_frame();
    if (frame > 0) {
        // A redraw is requested only when set_current_frame reports a change, yet 1 is returned
        // for any frame above 0.
        if (current->set_current_frame(frame - 1))
            current->set_needs_redraw(1);
        return 1;
    }
    return 0;
}

int renderer_2d::get_buffering_state(double* progress)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return 0;
    if (is_video()) {
        const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
        return player ? player->get_buffering_state(progress) : 0;
    }
    if (m_play_state && m_play_state->playing) {
        if (progress)
            *progress = m_play_state->preparation_progress;
        // A cine loop buffers while it plays and not all of its frames are prepared.
        return m_play_state->prepared_frames != m_play_state->frame_total ? 1 : 0;
    }
    return 0;
}

int renderer_2d::get_download_progress(std::int64_t* received, std::int64_t* total)
{
    // Both outputs are zeroed first, so callers read 0 for still images and loops.
    if (received)
        *received = 0;
    if (total)
        *total = 0;
    const std::shared_ptr<image> current = get_current_image();
    if (!current || !is_video())
        return 0;
    const std::shared_ptr<mpeg_decoder> player = current->get_mpeg_decoder();
    return player ? player->get_download_progress(received, total) : 0;
}

// The Recommended Display Frame Rate (0008,2144); without it the rate the
// frames were taken at, as ultrasound and angiography loops carry it: the
// Cine Rate (0018,0040), else 1000 / Frame Time (0018,1063, milliseconds).
// A rate that is not a number, <= 0 or >= 300 plays at 1 frame a second.
double renderer_2d::read_frame_rate()
{
    std::string text;
    const std::shared_ptr<image> current = get_current_image();
    double value = 0;
    // Each step is tried only when the one before is absent or empty. Text that strtod cannot
    // parse gives 0, and a Frame Time of 0 gives infinity; the check below turns both into 1.
    if (file_text(current.get(), 0x00082144, "IS", text) && !text.empty())
        value = std::strtod(text.c_str(), nullptr);
    else if (file_text(current.get(), 0x00180040, "IS", text) && !text.empty())
        value = std::strtod(text.c_str(), nullptr);
    else if (file_text(current.get(), 0x00181063, "DS", text) && !text.empty())
        value = 1000.0 / std::strtod(text.c_str(), nullptr);
    else
        return missing_frame_rate();
    if (!std::isfinite(value) || value <= 0 || value >= 300)
        return 1.0;
    return value;
}

double renderer_2d::get_frame_rate()
{
    // A stored 0 means the rate has not been read yet.
    if (m_frame_rate == 0.0)
        m_frame_rate = read_frame_rate();
    return m_frame_rate;
}

void renderer_2d::add_movie_toolbar(item_list& out, int shown_only)
{
    if (!m_movie_toolbar)
        if (const std::shared_ptr<application> app = get_application())
            if (const std::shared_ptr<graphic_manager> manager = app->get_graphic_manager())
                m_movie_toolbar = manager->create_movie_toolbar(L"Movie controller");
    if (!m_movie_toolbar)
        return;
    // With `shown_only`, a toolbar that prepare has hidden is left out.
    if (shown_only && !m_movie_toolbar->visible)
        return;
    out.push_back(m_movie_toolbar);
}

namespace {

// Whether the cine buffering decodes the frames of `source` (at most
// 1024 x 1024).
bool buffers_frames_of(opened_image& source)
{
    int columns = 0, rows = 0;
    // An image whose size cannot be read is not buffered.
    return source.get_size(&columns, &rows) && columns <= 1024 && rows <= 1024;
}

bool has_frame_data(const image& item, int frame)
{
    std::shared_ptr<dicom_image> data;
    item.get_frame_data(frame, data, nullptr);
    return data != nullptr;
}

// Counts `frames` more frames of the buffering as prepared.
void count_prepared_frames(play_render_2d_info& state, int frames)
{
    // Clamped to the total. Example: total 10, 9 prepared plus 3 more gives 10 and progress 1.0.
    state.prepared_frames = std::min(state.frame_total, state.prepared_frames + frames);
    state.preparation_progress = state.frame_total ? double(state.prepared_frames) / state.frame_total : 0.0;
}

} // namespace

void renderer_2d::decode_frame(int frame)
{
    const std::shared_ptr<image> current = get_current_image();
    if (!current)
        return;
    const std::shared_ptr<opened_image> source = current->get_opened_image();
    // Decodes one frame synchronously, and only when it is missing and the image is small enough
    // to buffer. A null result stores nothing.
    if (has_frame_data(*current, frame) || !source || !buffers_frames_of(*source))
        return;
    int complete = 1;
    operation_result result;
    const std::shared_ptr<dicom_image> data = source->create_image(frame, &complete, &result);
    (void)complete;
    if (data)
        current->set_frame_data(frame, 0, data);
}

void renderer_2d::buffer_frames(play_render_2d_info& state)
{
    const std::shared_ptr<image> current = get_current_image();
    const std::shared_ptr<opened_image> source = current ? current->get_opened_image() : nullptr;
    // A decoder for another image (the cell shows a new one) is dropped.
    if (state.decoder && (state.decoder->get_target() != current || state.decoder->get_source() != source))
        state.decoder.reset();
    if (!state.decoder) {
        std::vector<int> missing;
        if (source && buffers_frames_of(*source))
            for (int f = 0; f < current->get_frame_count(); ++f)
                if (!has_frame_data(*current, f))
                    missing.push_back(f);
        // With nothing missing, one frame is counted per pass, so a loop with no missing frames
        // still takes frame_total passes to finish buffering.
        if (missing.empty()) {
            // Nothing to decode: the pass counts a frame, as it always did.
            count_prepared_frames(state, 1);
            return;
        }
        state.decoder = std::make_unique<cine_frame_decoder>(current, source, std::move(missing));
    }
    // Waits for decoded frames, so each pass during buffering moves progress forward.
    take_decoded_frames(state, true);
}

void renderer_2d::take_decoded_frames(play_render_2d_info& state, bool wait)
{
    if (!state.decoder)
        return;
    std::vector<cine_frame_decoder::decoded_frame> decoded;
    // `collect` returns how many frames are still to come.
    const std::size_t to_come = state.decoder->collect(decoded, wait);
    if (const std::shared_ptr<image> target = state.decoder->get_target())
        for (const auto& [frame, data] : decoded)
            if (data && !has_frame_data(*target, frame))
                target->set_frame_data(frame, 0, data);
    count_prepared_frames(state, int(decoded.size()));
    // The decoder is dropped when it has nothing left or when all frames are prepared. A later
    // play then finds any frames still missing and starts a new one.
    if (to_come == 0 || state.prepared_frames == state.frame_total)
        state.decoder.reset();
}

} // namespace vemi::graphics
