# Checks the layer rules on the source tree and the library graph:
#  - core includes no Qt, nothing of src/host or src/ui, no curl and no keychain;
#  - ui includes nothing of src/host;
#  - only src/host includes curl or the keychain;
#  - the core and ui libraries link no host implementation, and core links no ui.
# Run as: cmake -DSRC=<src dir> -DCORE_LINKS=<list> -DUI_LINKS=<list> -P check_layers.cmake
set(failures "")

function(check_dir dir pattern why)
  file(GLOB_RECURSE files "${SRC}/${dir}/*.h" "${SRC}/${dir}/*.cpp" "${SRC}/${dir}/*.in")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH rel "${SRC}" "${f}")
        list(APPEND failures "src/${rel}: ${line}  (${why})")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(curl_or_keychain "[<\"](curl/|qt6keychain/|qtkeychain/|keychain\\.h)")
check_dir(core "[<\"]Q[A-Za-z]*[>/\"]|[<\"]Qt[A-Za-z]*/" "core includes no Qt")
check_dir(core "[<\"](host|ui)/" "core includes nothing of src/host or src/ui")
check_dir(ui "[<\"]host/" "ui reaches the host through core's interface only")
foreach(dir core ui cli app render)
  check_dir(${dir} "${curl_or_keychain}" "only src/host includes curl or the keychain")
endforeach()

foreach(lib IN LISTS CORE_LINKS)
  if(lib MATCHES "^vantrel_(host|ui)$")
    list(APPEND failures "vantrel_core links ${lib}: core is the bottom layer")
  endif()
endforeach()
foreach(lib IN LISTS UI_LINKS)
  if(lib STREQUAL "vantrel_host")
    list(APPEND failures "vantrel_ui links vantrel_host: screens are given a host, not built on one")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Layer rules broken:\n${text}")
endif()
message(STATUS "Layer rules hold")
