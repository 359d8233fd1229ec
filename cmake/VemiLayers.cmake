# The library files that test, fuzz and sanitizer programs compile
# themselves (instrumented copies, or a replay's few files without the layers
# above them).  Each is a unit of its own in its library, so that linking the
# library never brings a second copy; the list is the same whether the tests
# are built or not, so that both configurations group the other files into
# the same units (and share their compiled objects).  A program that compiles
# a library file missing here stops the configuration
# (vemi_check_own_copies).
set(VEMI_OWN_COPY_SOURCES
    app/oapplication.cpp
    app/settings_values.cpp
    app/task_queue.cpp
    core/runtime/event_bus.cpp
    core/runtime/thread.cpp
    core/text/text_utils.cpp
    core/values/blob.cpp
    database/page/find_files_walk.cpp
    dicom/image/image_creation.cpp
    dicom/toolkit_guard.cpp
    entities/opened_image.cpp
    graphics/annotation.cpp
    graphics/annotation_segment.cpp
    graphics/image.cpp
    graphics/item.cpp
    graphics/renderers/cine_decode_pool.cpp
    graphics/renderers/cine_frame_decoder.cpp
    graphics/streamed_image.cpp
    platform/web/web_url.cpp
    print/odicom_print_module.cpp
    print/oprint_process_thread.cpp
    print/oprint_process_wnd.cpp
    print/print_replies.cpp
    reports/oreport_manager.cpp
    reports/oreport_requests.cpp
    reports/report_files.cpp
    reports/script_json.cpp
    sources/connection_request_base.cpp
    sources/connection_task_wnd.cpp
    sources/control_password.cpp
    sources/des_cfb64.cpp
    sources/disc_program_output.cpp
    sources/folder/folder_scan.cpp
    sources/folder/scan_header.cpp
    sources/xml_command_fields.cpp
    sources/xml_control_process.cpp
    sources/xml_control_thread.cpp
    viewer/container/controllers/container_controller_2d.cpp
    viewer/container/controllers/container_controller_2d_preload.cpp
    viewer/container/controllers/container_preload_thread.cpp
    viewer/container/ocontainer_wnd.cpp
    viewer/page/view_state_record.cpp
    viewer/view2d/export/oview_type_2D_export_progress_thread.cpp
    viewer/view2d/export/view_type_2D_export_capture.cpp
    viewer/view2d/export/view_type_2D_export_names.cpp
    viewer/view2d/export/view_type_2D_export_request.cpp
    viewer/view2d/view_type_2D_export_info.cpp
    viewer/view2d/view_type_2D_export_template.cpp
    viewer/view2d/view_type_2D_image_pixel_calibration_state.cpp
    viewer/view2d/view_type_2D_image_state.cpp
    viewer/view2d/view_type_2D_state_record.cpp
)

# vemi_add_layer(<name> <folder> [PCH <header>] DEPS <targets...>)
#
# Creates the static library vemi_<name> from the .cpp files directly inside
# <folder> (not its subfolders: they are layers of their own).  Dependencies
# are linked PUBLIC when they are our own layers, so a layer's users see its
# headers' includes, and PRIVATE for third-party libraries, so a model layer
# that reaches for a toolkit it was not given fails to link.  A library given
# PCH precompiles <header> for its C++ files: worth it only for a toolkit's
# heavy headers (GCC's precompiled headers are large, and loading one costs
# about what parsing the standard headers does).
function(vemi_add_layer name folder)
  cmake_parse_arguments(ARG "" "PCH" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
       "${PROJECT_SOURCE_DIR}/${folder}/*.c")
  if(NOT sources)
    return()
  endif()
  set(target vemi_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^vemi_")
      # By name: a layer declared further down is found when the build is
      # generated.
      target_link_libraries(${target} PUBLIC ${dep})
    else()
      target_link_libraries(${target} PRIVATE ${dep})
    endif()
  endforeach()
  if(ARG_PCH)
    vemi_precompile(${target} "${PROJECT_SOURCE_DIR}/${ARG_PCH}")
  endif()
  if(VEMI_UNITY)
    vemi_unity(${target} ${VEMI_UNITY} ${sources})
  endif()
  set_property(GLOBAL APPEND PROPERTY VEMI_LAYERS ${target})
endfunction()

# vemi_precompile(<target> <header>): precompiles <header> for the target's
# C++ files when VEMI_PCH is on.
function(vemi_precompile target header)
  if(VEMI_PCH)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endif()
endfunction()

# vemi_unity(<target> <batch> <sources...>): compiles the target's files
# <batch> at a time in one unit.  A file that opens a namespace at namespace
# scope ("using namespace ..." at the start of a line) is compiled alone: the
# directive would reach the files after it in its unit, making their names
# ambiguous or, worse, letting a name of theirs hide the one it meant.  So is
# a file of VEMI_OWN_COPY_SOURCES.
function(vemi_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" directives REGEX "^using namespace ")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
    if(directives OR relative IN_LIST VEMI_OWN_COPY_SOURCES)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vemi_check_own_copies([EXCEPT <targets...>]): stops the configuration when
# a program of the calling folder compiles a library file that
# VEMI_OWN_COPY_SOURCES does not name (its library would then bring a second
# copy of it).  EXCEPT names programs that link none of the libraries whose
# files they compile.
function(vemi_check_own_copies)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  list(REMOVE_ITEM targets ${ARG_EXCEPT})
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT source MATCHES "^${PROJECT_SOURCE_DIR}/(tests|fuzz|bench)/")
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
        if(NOT relative IN_LIST VEMI_OWN_COPY_SOURCES)
          message(FATAL_ERROR "${target} compiles its own copy of ${relative}: "
                              "add it to VEMI_OWN_COPY_SOURCES (cmake/VemiLayers.cmake)")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# vemi_share_test_slots(): the tests of the calling folder take two CTest
# slots each, those labelled e2e one (see tests/CMakeLists.txt).
function(vemi_share_test_slots)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if("e2e" IN_LIST labels)
      set_tests_properties(${test} PROPERTIES PROCESSORS 1)
    else()
      set_tests_properties(${test} PROPERTIES PROCESSORS 2)
    endif()
  endforeach()
endfunction()
