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
      if(TARGET ${dep})
        target_link_libraries(${target} PUBLIC ${dep})
      endif()
    else()
      target_link_libraries(${target} PRIVATE ${dep})
    endif()
  endforeach()
  if(ARG_PCH)
    vemi_precompile(${target} "${PROJECT_SOURCE_DIR}/${ARG_PCH}")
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
