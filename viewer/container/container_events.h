#pragma once

#include <cstdint>

// The application events the image container and its actions broadcast or
// listen to, and the window timers and posted messages of the container's
// window.  One home for the numbers, so that every file of the container
// names them alike.
namespace vemi::viewer::container_events {

// Broadcast by the application; the container listens.
inline constexpr int no_memory = 60;
inline constexpr int user_changed = 101;
inline constexpr int preference_changed = 102;
inline constexpr int loading_order = 2708;
inline constexpr int calibration_changed = 2709;

// Broadcast by the container (argument: the container_wnd).
inline constexpr int tool_changed = 2763;
inline constexpr int filter_changed = 2768;
inline constexpr int annotation_selection_changed = 2810;
inline constexpr int annotations_changed = 2811;
inline constexpr int image_selection_changed = 2820;
inline constexpr int current_container_changed = 2821;
inline constexpr int container_changed = 2822;
inline constexpr int page_changed = 2823;

// The window timers: the load watch (every 500 ms), cine, and the 1 ms
// animation refresh.
inline constexpr std::uint32_t load_watch_timer = 2;
inline constexpr std::uint32_t cine_timer = 3;
inline constexpr std::uint32_t animation_timer = 4;

// Messages posted to the window: after a drop, and one controller job.
inline constexpr std::uintptr_t post_after_drop = 1234;
inline constexpr std::uintptr_t post_controller_job = 1235;

} // namespace vemi::viewer::container_events
