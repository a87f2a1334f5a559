# One static library per layer folder, linked one way:
#
#   platform  <-  console  <-  core  <-  services, databases  <-  run  <-  shell
#
# A library sees only the headers of itself and of what it links: each gets an
# include folder of its own in the build tree holding one link, <folder> ->
# the source folder, so "core/x.h" is found only where core is linked. An
# include across the layers the wrong way fails the build.

set(QRFX_LAYER_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/layer_include)
set(QRFX_LAYER_LIBRARIES "")

# qrfx_layer(<folder> [DEPENDS <folder>...] [EXCLUDE <file>...])
function(qrfx_layer folder)
  cmake_parse_arguments(LAYER "" "" "DEPENDS;EXCLUDE" ${ARGN})
  set(include_dir ${QRFX_LAYER_INCLUDE_ROOT}/${folder})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cc)
  foreach(excluded ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  set(target qrfx_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${include_dir})
  foreach(dependency ${LAYER_DEPENDS})
    target_link_libraries(${target} PUBLIC qrfx_${dependency})
  endforeach()
  set(QRFX_LAYER_LIBRARIES ${QRFX_LAYER_LIBRARIES} ${target} PARENT_SCOPE)
endfunction()
