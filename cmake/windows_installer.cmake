# The Windows installer, dist/tarvok-scan-<version>-win64-setup.exe once scripts/package.sh has
# copied it: the program with its README and copyright notice, built by makensis from
# packaging/windows-installer.nsi (which says what it installs) whenever the program changes.
find_program(TARVOK_MAKENSIS makensis)
if(NOT TARVOK_MAKENSIS)
  message(FATAL_ERROR "The Windows installer is built with makensis: install the Debian package "
                      "nsis (scripts/install-deps.sh --windows does)")
endif()

# TARGET builds OUTPUT, the installer of PROGRAM (a target) labelled as VERSION.
function(tarvok_add_windows_installer target program version output)
  set(texts ${PROJECT_BINARY_DIR}/packaging)
  set(icon ${PROJECT_BINARY_DIR}/windows-resources/tarvok-scan.ico)
  set(script ${PROJECT_SOURCE_DIR}/packaging/windows-installer.nsi)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TARVOK_MAKENSIS} -V2 -WX -DVERSION=${version} "-DPUBLISHER=${TARVOK_PUBLISHER}"
            "-DLEGAL_COPYRIGHT=${TARVOK_LEGAL_COPYRIGHT}"
            -DPROGRAM=$<TARGET_FILE:${program}> -DREADME=${texts}/README.txt
            -DCOPYRIGHT=${texts}/copyright.txt -DICON=${icon} -DOUTFILE=${output} ${script}
    DEPENDS ${program} ${script} ${texts}/README.txt ${texts}/copyright.txt ${icon}
    COMMENT "Building the installer ${output}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
