#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {
class container_action;
}

// The container actions that move through what is shown: the container's
// pages, the neighbouring study or patient of the database page's list, and
// the frames of the multi-frame images in the selected boxes.  GUI thread
// only.
namespace vemi::viewer {

// Enabled when the database area of the page's selected source can select
// the next patient; closes every opened entity (stopping when that is
// refused), selects it and opens it.
std::shared_ptr<graphics::container_action> create_container_action_next_patient(std::shared_ptr<application> app,
                                                                                 std::wstring id, std::wstring title);

// As next_patient, the previous patient.
std::shared_ptr<graphics::container_action> create_container_action_previous_patient(std::shared_ptr<application> app,
                                                                                     std::wstring id, std::wstring title);

// As next_patient, the next study.
std::shared_ptr<graphics::container_action> create_container_action_next_study(std::shared_ptr<application> app,
                                                                               std::wstring id, std::wstring title);

// As next_patient, the previous study.
std::shared_ptr<graphics::container_action> create_container_action_previous_study(std::shared_ptr<application> app,
                                                                                   std::wstring id, std::wstring title);

// Enabled off page 0; one page back.
std::shared_ptr<graphics::container_action> create_container_action_previous_page(std::shared_ptr<application> app,
                                                                                  std::wstring id, std::wstring title);

// Enabled off the last page; one page on.
std::shared_ptr<graphics::container_action> create_container_action_next_page(std::shared_ptr<application> app,
                                                                              std::wstring id, std::wstring title);

// Enabled when a selected renderer has frames and does not play; every
// selected renderer plays.
std::shared_ptr<graphics::container_action> create_container_action_multi_frame_play(std::shared_ptr<application> app,
                                                                                     std::wstring id, std::wstring title);

// Enabled when a selected renderer plays; every selected renderer pauses.
std::shared_ptr<graphics::container_action> create_container_action_multi_frame_pause(std::shared_ptr<application> app,
                                                                                      std::wstring id, std::wstring title);

// Enabled as multi_frame_play; every selected renderer that does not play
// steps one frame on, the page redrawn after each step taken.
std::shared_ptr<graphics::container_action> create_container_action_multi_frame_next_frame(std::shared_ptr<application> app,
                                                                                           std::wstring id, std::wstring title);

// As multi_frame_next_frame, one frame back.
std::shared_ptr<graphics::container_action> create_container_action_multi_frame_previous_frame(std::shared_ptr<application> app,
                                                                                               std::wstring id, std::wstring title);

} // namespace vemi::viewer
