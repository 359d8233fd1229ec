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
# ambiguous or, worse, letting a name of theirs hide the one it meant.
function(vemi_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" directives REGEX "^using namespace ")
    if(directives)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vemi_compile_apart_own_copies(): the library files that the programs of
# the calling folder compile themselves (instrumented copies) are left out of
# their libraries' unity units.
function(vemi_compile_apart_own_copies)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT source MATCHES "^${PROJECT_SOURCE_DIR}/(tests|fuzz|bench)/")
        # The layers are declared at the top, the application's library in app/.
        set_source_files_properties("${source}" DIRECTORY "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/app"
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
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
