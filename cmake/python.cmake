# The Python module (import qrfx): a pybind11 extension over the run layer,
# built where Debian's pybind11-dev is found, not in the sanitizer or fuzz builds
# (an instrumented module cannot be loaded by an uninstrumented interpreter).
#
#   build/<preset>/python/qrfx/   the package as Python imports it from the build
#   <QRFX_PYTHON_INSTALL_DIR>/qrfx/   what cmake --install puts in place

# Debian's interpreter, which has python3-numpy and python3-pandas, rather
# than whichever python3 comes first on PATH.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The interpreter the module is built for")
endif()
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG QUIET)

set(qrfx_python_default OFF)
if(pybind11_FOUND AND NOT QRFX_SANITIZE AND NOT QRFX_BUILD_FUZZ)
  set(qrfx_python_default ON)
endif()
option(QRFX_BUILD_PYTHON "Build the Python module (needs pybind11)" ${qrfx_python_default})
set(QRFX_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE PATH
    "Where cmake --install puts the qrfx package, below the prefix")

if(QRFX_BUILD_PYTHON)
  if(NOT pybind11_FOUND)
    message(FATAL_ERROR "QRFX_BUILD_PYTHON needs pybind11 (Debian: pybind11-dev python3-pybind11)")
  endif()
  # The layers' static libraries end up in a shared object.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

function(qrfx_python_module)
  set(package_dir ${CMAKE_BINARY_DIR}/python/qrfx)
  file(MAKE_DIRECTORY ${package_dir})
  file(GLOB package_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/python/qrfx/*.py ${CMAKE_SOURCE_DIR}/python/qrfx/*.pyi
       ${CMAKE_SOURCE_DIR}/python/qrfx/py.typed)
  foreach(file ${package_files})
    get_filename_component(name ${file} NAME)
    file(CREATE_LINK ${file} ${package_dir}/${name} SYMBOLIC)
  endforeach()
  pybind11_add_module(_qrfx MODULE ${CMAKE_SOURCE_DIR}/python/qrfx_module.cc)
  target_link_libraries(_qrfx PRIVATE qrfx_python)
  set_target_properties(_qrfx PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${package_dir})
  install(TARGETS _qrfx LIBRARY DESTINATION ${QRFX_PYTHON_INSTALL_DIR}/qrfx COMPONENT python)
  install(FILES ${package_files} DESTINATION ${QRFX_PYTHON_INSTALL_DIR}/qrfx COMPONENT python)
endfunction()
