; The installer of tarvok-scan for 64-bit Windows, for one user and without elevation; makensis
; (Debian's nsis) builds it, called by cmake/windows_installer.cmake with these defines:
;   VERSION    the version as the program shows it, three numbers (0.25.0)
;   PUBLISHER  who Installed apps names as the publisher
;   LEGAL_COPYRIGHT  the copyright line of its Properties page
;   PROGRAM, README, COPYRIGHT, ICON   the files it installs and shows (COPYRIGHT, the program's
;              terms and the notices of the works built into it, on the first page)
;   OUTFILE    the installer to write
;
; What it makes, and all its uninstaller removes again:
;   %LOCALAPPDATA%\Programs\tarvok-scan\  tarvok-scan.exe, README.txt, copyright.txt,
;                                         uninstall.exe (another folder if the user picks one)
;   Start menu\Programs\tarvok-scan.lnk
;   HKCU\Software\Classes\{Directory, Directory\Background, Drive}\shell\tarvok-scan
;                                         "Scan with tarvok-scan" in Explorer's context menus
;   HKCU\...\CurrentVersion\Uninstall\tarvok-scan   its entry in Installed apps
; and any of those keys' parents, and the install folder's parent, that did not exist before
; it: the uninstall entry remembers which ("Installer made: ..." values) and the uninstaller
; removes them once they are empty. Installing over an earlier install, of any version,
; replaces it in place, in the folder it was installed to.
;
; /S installs and uninstalls silently; /D=FOLDER (last) installs elsewhere.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "tarvok-scan"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\${PRODUCT}"
!define VERB_TEXT "Scan with ${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${LEGAL_COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
; The terms first, before anything is installed.
!insertmacro MUI_PAGE_LICENSE "${COPYRIGHT}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The program cannot be replaced or removed while it runs: the user is asked to close it
; (silently, the installer gives up instead of leaving a mix of two versions).
!macro WaitUntilClosed
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\${PRODUCT}.exe"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $0 "$INSTDIR\${PRODUCT}.exe" a  ; a running program cannot be opened for writing
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${PRODUCT} is running. Close its window, then press Retry." /SD IDCANCEL IDRETRY +2
    Abort "${PRODUCT} is running."
  ${Loop}
!macroend

; Notes KEY (under HKCU) in the uninstall entry when it does not exist yet. Called before
; anything is written, parents before their children, the uninstall entry's own parent first.
!macro NoteNewKey KEY
  ClearErrors
  EnumRegKey $0 HKCU "${KEY}" 0
  ${If} ${Errors}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "Installer made: ${KEY}" 1
  ${EndIf}
!macroend

!macro RemoveIfMadeAndEmpty KEY
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "Installer made: ${KEY}"
  ${If} $0 = 1
    DeleteRegKey /ifempty HKCU "${KEY}"
  ${EndIf}
!macroend

; Explorer runs COMMAND, with the item's path in place of %1 or the open folder's in place of
; %V, when the user picks the verb on an item of CLASS.
!macro AddScanVerb CLASS COMMAND
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${PRODUCT}" "" "${VERB_TEXT}"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${PRODUCT}" "Icon" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${PRODUCT}\command" "" \
      '"$INSTDIR\${PRODUCT}.exe" ${COMMAND}'
!macroend

; Explorer reads the class keys again.
!macro AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED
!macroend

; Started from the finish page the way the Start menu starts it, in the user's own folder,
; which the path field then shows.
Function StartProgram
  SetOutPath "$PROFILE"
  Exec '"$INSTDIR\${PRODUCT}.exe"'
FunctionEnd

; Windows runs the uninstaller NSIS made from a copy of itself in the temporary folder, so that
; the original in the install folder can be removed; the copy cannot remove itself. A hidden
; command interpreter, started in the temporary folder, waits for the copy to end (reading a
; pipe that only the copy holds open, which ends when the copy does), then removes the copy's
; folder, trying again for the moment the system still holds the ended program's file.
Function un.onInit
  ${GetParent} "$EXEDIR" $0
  ${If} $0 != $TEMP
    Return  ; started in place (_?=), not from the temporary copy
  ${EndIf}
  ${GetFileName} "$EXEDIR" $1  ; NSIS names it ~nsuN.tmp: nothing to quote
  System::Call 'kernel32::GetCurrentProcessId() i .r2'
  StrCpy $3 "\\.\pipe\${PRODUCT}-uninstall-$2"
  ; PIPE_ACCESS_OUTBOUND, one instance; the handle is never closed: it ends with this process.
  System::Call 'kernel32::CreateNamedPipeW(w r3, i 2, i 0, i 1, i 0, i 0, i 0, p 0) p .r4'
  ${If} $4 = -1
    Return
  ${EndIf}
  SetOutPath "$TEMP"
  ExecShell "" "$SYSDIR\cmd.exe" \
      '/d /q /s /c "set /p x=<$3 & for /l %i in (1,1,10000) do (rd /s /q $1 2>nul & if not exist $1 exit)"' \
      SW_HIDE
FunctionEnd

Section
  !insertmacro WaitUntilClosed
  !insertmacro NoteNewKey "${UNINSTALL_PARENT}"
  !insertmacro NoteNewKey "Software\Classes"
  !insertmacro NoteNewKey "Software\Classes\Directory"
  !insertmacro NoteNewKey "Software\Classes\Directory\shell"
  !insertmacro NoteNewKey "Software\Classes\Directory\Background"
  !insertmacro NoteNewKey "Software\Classes\Directory\Background\shell"
  !insertmacro NoteNewKey "Software\Classes\Drive"
  !insertmacro NoteNewKey "Software\Classes\Drive\shell"
  ${GetParent} "$INSTDIR" $1
  ${IfNot} ${FileExists} "$1\*.*"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Installer made folder" "$1"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=${PRODUCT}.exe" "${PROGRAM}"
  File "/oname=README.txt" "${README}"
  File "/oname=copyright.txt" "${COPYRIGHT}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts the program in the user's own folder, not in the install folder.
  SetOutPath "$PROFILE"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" \
      "$INSTDIR\${PRODUCT}.exe" 0 SW_SHOWNORMAL "" "See which folders and files fill a disk"

  ; A folder or drive item gives its path as %1; a folder's background gives the open folder as
  ; %V. A drive's path ends in a backslash, which would escape a closing quote ("C:\" reads as
  ; C:"), and has no spaces, so it goes unquoted. The open folder may be a drive too: the
  ; program reads a quote that ends its argument as the backslash it stands for.
  !insertmacro AddScanVerb "Directory" '"%1"'
  !insertmacro AddScanVerb "Directory\Background" '"%V"'
  !insertmacro AddScanVerb "Drive" '%1'
  !insertmacro AssociationsChanged

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0  ; in KiB
SectionEnd

Section "Uninstall"
  !insertmacro WaitUntilClosed
  Delete "$INSTDIR\${PRODUCT}.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\copyright.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: files the user put there stay
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "Installer made folder"
  ${If} $1 != ""
    RMDir "$1"
  ${EndIf}

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  DeleteRegKey HKCU "Software\Classes\Directory\shell\${PRODUCT}"
  DeleteRegKey HKCU "Software\Classes\Directory\Background\shell\${PRODUCT}"
  DeleteRegKey HKCU "Software\Classes\Drive\shell\${PRODUCT}"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes\Drive\shell"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes\Drive"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes\Directory\Background\shell"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes\Directory\Background"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes\Directory\shell"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes\Directory"
  !insertmacro RemoveIfMadeAndEmpty "Software\Classes"
  !insertmacro AssociationsChanged

  ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "Installer made: ${UNINSTALL_PARENT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $2 = 1
    DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
  ${EndIf}
SectionEnd
