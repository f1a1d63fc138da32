# The views reach into Dear ImGui's internals (draw list command headers, table columns, window
# state from imgui_internal.h), which change between releases without notice. Building against
# another release could compile and still draw wrongly, so the version is checked up front.
set(TARVOK_IMGUI_VERSION "1.86")

function(tarvok_require_imgui_version include_dirs)
  find_file(TARVOK_IMGUI_HEADER imgui.h PATHS ${include_dirs} NO_DEFAULT_PATH NO_CACHE)
  if(NOT TARVOK_IMGUI_HEADER)
    message(FATAL_ERROR "Dear ImGui's imgui.h was not found in: ${include_dirs}")
  endif()
  file(STRINGS "${TARVOK_IMGUI_HEADER}" line REGEX "^#define IMGUI_VERSION +\"")
  string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" found "${line}")
  if(NOT found STREQUAL TARVOK_IMGUI_VERSION)
    message(FATAL_ERROR
      "Dear ImGui ${found} found (${TARVOK_IMGUI_HEADER}), but tarvok-scan is written for "
      "Dear ImGui ${TARVOK_IMGUI_VERSION}: it reads private fields of the toolkit's draw lists "
      "and tables that differ between releases. Install Dear ImGui ${TARVOK_IMGUI_VERSION} "
      "(scripts/install-deps.sh does).")
  endif()
endfunction()
