# A file's name says its layer: in src/, a source is in qv_gui if and only if its name
# ends in _ui, and a file whose name does not end in _ui includes neither wxWidgets
# nor a _ui header, so the core and the console runner never reach a window class.
# The programs' main files and the wxConfig-backed profile are the files outside
# qv_gui that may include wxWidgets.  Included from src/CMakeLists.txt once every
# target has its sources.
set(qv_src ${PROJECT_SOURCE_DIR}/src)
set(qv_layer_faults)

# The sources of `target` as absolute paths (a target's own folder lists them relative).
function(qv_absolute_sources target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(result)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    cmake_path(NORMAL_PATH source)
    list(APPEND result ${source})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

foreach(target qv_platform qv_journal qv_core qv_cli qv_wxprofile)
  if(TARGET ${target})
    qv_absolute_sources(${target} sources)
    foreach(source IN LISTS sources)
      if(source MATCHES "_ui\\.cpp$")
        list(APPEND qv_layer_faults "${source} ends in _ui but is in ${target}")
      endif()
    endforeach()
  endif()
endforeach()

if(TARGET qv_gui)
  qv_absolute_sources(qv_gui gui_sources)
  foreach(source IN LISTS gui_sources)
    cmake_path(IS_PREFIX qv_src ${source} in_src)
    if(in_src AND NOT source MATCHES "_ui\\.cpp$")
      list(APPEND qv_layer_faults "${source} is in qv_gui but does not end in _ui")
    endif()
  endforeach()
  file(GLOB_RECURSE windows ${qv_src}/*_ui.cpp)
  foreach(source IN LISTS windows)
    if(NOT source IN_LIST gui_sources)
      list(APPEND qv_layer_faults "${source} ends in _ui but is not in qv_gui")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE files ${qv_src}/*.cpp ${qv_src}/*.h)
foreach(file IN LISTS files)
  if(file MATCHES "_ui\\.(cpp|h)$"
     OR file MATCHES "/src/(app/quorvel_main|cli/main|platform/wxprofile)\\.cpp$")
    continue()
  endif()
  file(STRINGS ${file} includes REGEX "^#include [<\"](wx/|[^\">]*_ui\\.h\")")
  foreach(line IN LISTS includes)
    list(APPEND qv_layer_faults "${file} does not end in _ui but has ${line}")
  endforeach()
endforeach()

if(qv_layer_faults)
  list(JOIN qv_layer_faults "\n  " text)
  string(REPLACE "${PROJECT_SOURCE_DIR}/" "" text "${text}")
  message(FATAL_ERROR "A file's name does not say its layer (see docs/architecture.md):\n  ${text}")
endif()
