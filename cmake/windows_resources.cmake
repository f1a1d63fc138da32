# The Windows program's resources: the application icon Explorer and the task bar show, made
# from packaging/icon.svg at build time, the version block of its Properties page, made from the
# project version, and the application manifest (packaging/tarvok-scan.exe.manifest.in).
find_program(TARVOK_RSVG_CONVERT rsvg-convert)
find_program(TARVOK_IMAGEMAGICK convert)
if(NOT TARVOK_RSVG_CONVERT OR NOT TARVOK_IMAGEMAGICK)
  message(FATAL_ERROR "The Windows icon is drawn with rsvg-convert and packed with ImageMagick: "
                      "install librsvg2-bin and imagemagick (scripts/install-deps.sh does)")
endif()

set(TARVOK_WINDOWS_RESOURCES ${PROJECT_BINARY_DIR}/windows-resources)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tarvok-scan.exe.manifest.in
               ${TARVOK_WINDOWS_RESOURCES}/tarvok-scan.exe.manifest @ONLY)
# Resource 1 of type 24 (RT_MANIFEST) is the manifest Windows reads when it starts a program.
file(CONFIGURE OUTPUT ${TARVOK_WINDOWS_RESOURCES}/manifest.rc
     CONTENT "1 24 \"tarvok-scan.exe.manifest\"\n")

# The manifest alone, for the test build that stands in for the program under wine.
function(tarvok_add_windows_manifest target)
  set(out ${PROJECT_BINARY_DIR}/windows-resources)
  set_source_files_properties(${out}/manifest.rc PROPERTIES
                              OBJECT_DEPENDS ${out}/tarvok-scan.exe.manifest)
  target_sources(${target} PRIVATE ${out}/manifest.rc)
endfunction()

function(tarvok_add_windows_resources target)
  set(out ${PROJECT_BINARY_DIR}/windows-resources)
  set(svg ${PROJECT_SOURCE_DIR}/packaging/icon.svg)
  set(pngs "")
  foreach(size 16 24 32 48 64 256)
    set(png ${out}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${TARVOK_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(OUTPUT ${out}/tarvok-scan.ico
    COMMAND ${TARVOK_IMAGEMAGICK} ${pngs} ${out}/tarvok-scan.ico
    DEPENDS ${pngs} VERBATIM)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-resources.rc.in ${out}/resources.rc @ONLY)
  set_source_files_properties(${out}/resources.rc PROPERTIES OBJECT_DEPENDS ${out}/tarvok-scan.ico)
  target_sources(${target} PRIVATE ${out}/resources.rc)
  tarvok_add_windows_manifest(${target})
endfunction()
