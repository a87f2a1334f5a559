# Installs the build in BUILD_DIR into a fresh prefix and checks what landed:
# the program, its manual page, the README and every sample of SOURCE_DIR's
# examples/ folder, without the out/ folders that sample runs leave behind.
#
#   cmake -DBUILD_DIR=build/release -DSOURCE_DIR=. -P cmake/install_layout_test.cmake

string(RANDOM LENGTH 8 tag)
set(prefix "${BUILD_DIR}/install-test-${tag}")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(failures "")
macro(expect path)
  if(NOT EXISTS "${prefix}/${path}")
    list(APPEND failures "missing ${path}")
  endif()
endmacro()

expect(bin/qrfx)
expect(share/man/man1/qrfx.1)
expect(share/doc/qrfx/README.md)
if(EXISTS "${prefix}/bin/qrfx" AND NOT IS_DIRECTORY "${prefix}/bin/qrfx")
  execute_process(COMMAND "${prefix}/bin/qrfx" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^qrfx ")
    list(APPEND failures "installed qrfx --version gave ${rc}: ${out}")
  endif()
endif()

# Every sample file, compared with its source; nothing from out/.
file(GLOB_RECURSE sample_files RELATIVE "${SOURCE_DIR}/examples" "${SOURCE_DIR}/examples/*")
set(samples 0)
foreach(f IN LISTS sample_files)
  if(f MATCHES "(^|/)out/")
    continue()
  endif()
  math(EXPR samples "${samples} + 1")
  set(installed "${prefix}/share/doc/qrfx/examples/${f}")
  if(NOT EXISTS "${installed}")
    list(APPEND failures "missing examples/${f}")
  else()
    file(SHA256 "${SOURCE_DIR}/examples/${f}" want)
    file(SHA256 "${installed}" got)
    if(NOT want STREQUAL got)
      list(APPEND failures "examples/${f} differs from the source")
    endif()
  endif()
endforeach()
if(samples EQUAL 0)
  list(APPEND failures "no sample files found in ${SOURCE_DIR}/examples")
endif()
# Each sample's out/ folder is there, empty, for the sample to write into.
file(GLOB sample_dirs LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/examples" "${SOURCE_DIR}/examples/*")
foreach(d IN LISTS sample_dirs)
  if(IS_DIRECTORY "${SOURCE_DIR}/examples/${d}" AND NOT IS_DIRECTORY "${prefix}/share/doc/qrfx/examples/${d}/out")
    list(APPEND failures "no examples/${d}/out/ folder installed")
  endif()
endforeach()
file(GLOB_RECURSE installed_files RELATIVE "${prefix}/share/doc/qrfx/examples"
     "${prefix}/share/doc/qrfx/examples/*")
foreach(f IN LISTS installed_files)
  if(f MATCHES "(^|/)out/")
    list(APPEND failures "installed examples/${f} from a sample run")
  endif()
endforeach()

file(REMOVE_RECURSE "${prefix}")
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "install layout:\n  ${text}")
endif()
