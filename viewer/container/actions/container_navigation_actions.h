#pragma once

#include "viewer/container/actions/container_action_factory.h"

#include <string>

// The container actions that move through what is shown: the container's
// pages, the neighbouring study or patient of the database page's list, and
// the frames of the multi-frame images in the selected boxes.  GUI thread
// only.
namespace vemi::viewer {

// Enabled when the database area of the page's selected source can select
// the next patient; closes every opened entity (stopping when that is
// refused), selects it and opens it.
container_action_ptr create_container_action_next_patient(container_action_app app, std::wstring id,
                                                          std::wstring title);

// As next_patient, the previous patient.
container_action_ptr create_container_action_previous_patient(container_action_app app, std::wstring id,
                                                              std::wstring title);

// As next_patient, the next study.
container_action_ptr create_container_action_next_study(container_action_app app, std::wstring id, std::wstring title);

// As next_patient, the previous study.
container_action_ptr create_container_action_previous_study(container_action_app app, std::wstring id,
                                                            std::wstring title);

// Enabled off page 0; one page back.
container_action_ptr create_container_action_previous_page(container_action_app app, std::wstring id,
                                                           std::wstring title);

// Enabled off the last page; one page on.
container_action_ptr create_container_action_next_page(container_action_app app, std::wstring id, std::wstring title);

// Enabled when a selected renderer has frames and does not play; every
// selected renderer plays.
container_action_ptr create_container_action_multi_frame_play(container_action_app app, std::wstring id,
                                                              std::wstring title);

// Enabled when a selected renderer plays; every selected renderer pauses.
container_action_ptr create_container_action_multi_frame_pause(container_action_app app, std::wstring id,
                                                               std::wstring title);

// Enabled as multi_frame_play; every selected renderer that does not play
// steps one frame on, the page redrawn after each step taken.
container_action_ptr create_container_action_multi_frame_next_frame(container_action_app app, std::wstring id,
                                                                    std::wstring title);

// As multi_frame_next_frame, one frame back.
container_action_ptr create_container_action_multi_frame_previous_frame(container_action_app app, std::wstring id,
                                                                        std::wstring title);

} // namespace vemi::viewer
