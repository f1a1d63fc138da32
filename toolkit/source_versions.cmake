# The toolkit's sources must be the pinned releases. The views reach into Dear ImGui's internals
# (draw list command headers, table columns, window state from imgui_internal.h), which change
# between releases without notice: another release could compile and still draw wrongly.

function(tarvok_missing_source what dir)
  message(FATAL_ERROR
    "${what} source was not found in ${dir}. Run scripts/install-deps.sh: it fetches the "
    "toolkit's Debian source packages into .cache/debian-src once; the build downloads nothing.")
endfunction()

function(tarvok_wrong_version what found header expected dir)
  message(FATAL_ERROR
    "${what} ${found} found (${header}), but tarvok-scan is built with ${what} ${expected}. "
    "Delete ${dir} and run scripts/install-deps.sh, which fetches ${what} ${expected} there.")
endfunction()

function(tarvok_require_imgui_source dir)
  set(header "${dir}/imgui.h")
  if(NOT EXISTS "${header}")
    tarvok_missing_source("Dear ImGui ${TARVOK_IMGUI_VERSION}" "${dir}")
  endif()
  file(STRINGS "${header}" line REGEX "^#define IMGUI_VERSION +\"")
  string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" found "${line}")
  if(NOT found STREQUAL TARVOK_IMGUI_VERSION)
    tarvok_wrong_version("Dear ImGui" "${found}" "${header}" "${TARVOK_IMGUI_VERSION}" "${dir}")
  endif()
endfunction()

function(tarvok_require_glfw_source dir)
  set(header "${dir}/include/GLFW/glfw3.h")
  if(NOT EXISTS "${header}" OR NOT EXISTS "${dir}/CMakeLists.txt")
    tarvok_missing_source("GLFW ${TARVOK_GLFW_VERSION}" "${dir}")
  endif()
  set(parts)
  foreach(part MAJOR MINOR REVISION)
    file(STRINGS "${header}" line REGEX "^#define GLFW_VERSION_${part} +[0-9]+")
    string(REGEX REPLACE ".* ([0-9]+).*" "\\1" number "${line}")
    list(APPEND parts "${number}")
  endforeach()
  list(JOIN parts "." found)
  # The header counts three parts where the release's name may have two ("3.4" is 3.4.0).
  set(expected "${TARVOK_GLFW_VERSION}")
  if(expected MATCHES "^[0-9]+\\.[0-9]+$")
    string(APPEND expected ".0")
  endif()
  if(NOT found STREQUAL expected)
    tarvok_wrong_version("GLFW" "${found}" "${header}" "${TARVOK_GLFW_VERSION}" "${dir}")
  endif()
endfunction()
