; SPDX-License-Identifier: MIT
; The Windows installer of KORVA, made by scripts/package-windows with makensis:
;     makensis -DVERSION=1.0.0 -DSTAGE=<the zip's folder> -DFILES=<folder of install.nsh, uninstall.nsh>
;              -DICON=korva.ico -DSIZE_KB=<installed size> -DOUTFILE=<the installer> korva.nsi
; For the current user (the default; no administrator rights needed) or for every user of the
; computer (/AllUsers on the command line, or the choice on the first page). It installs the
; programs with their DLLs, Start-menu entries for KORVA and a "KORVA command prompt", an
; uninstall entry, and "Open with KORVA" for .abs files without taking over their association.
; The uninstaller removes exactly the files the installer put there (files.nsh lists them), then
; the folders if they are empty: a user's own files in them stay.
; Silent: korva-<version>-setup.exe /S [/AllUsers|/CurrentUser] [/D=folder]
;         uninstall.exe /S (the uninstall entry carries the mode it was installed in)

; A 64-bit installer for 64-bit programs (and Wine without its 32-bit part runs it).
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "KORVA"
!define LONGNAME "KORVA - ACA EFILE for District of Columbia"
!define PUBLISHER "The KORVA authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVA"
!define APP_KEY "Software\Classes\Applications\korva.exe"
!define ABS_OPENWITH_KEY "Software\Classes\.abs\OpenWithList\korva.exe"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "KORVA"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

Name "${LONGNAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${LONGNAME}"
VIAddVersionKey "CompanyName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korva.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "KORVA runs on 64-bit Windows 10 or later." /SD IDOK
    SetErrorLevel 1
    Quit
  ${EndIf}
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "KORVA"
  SetOutPath "$INSTDIR"
  !include "${FILES}\install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Start menu: the window, and a command prompt that finds korva-cli.
  CreateDirectory "$SMPROGRAMS\KORVA"
  CreateShortcut "$SMPROGRAMS\KORVA\KORVA.lnk" "$INSTDIR\korva.exe" "" "$INSTDIR\korva.exe" 0 \
    SW_SHOWNORMAL "" "${LONGNAME}"
  CreateShortcut "$SMPROGRAMS\KORVA\KORVA command prompt.lnk" "$SYSDIR\cmd.exe" \
    '/K ""$INSTDIR\korva-prompt.cmd""' "$INSTDIR\korva.exe" 0 SW_SHOWNORMAL "" \
    "A command prompt for korva-cli"

  ; "Open with KORVA" for year databases: offered in the Open with list, never made the default.
  WriteRegStr SHCTX "${APP_KEY}" "FriendlyAppName" "KORVA"
  WriteRegStr SHCTX "${APP_KEY}\SupportedTypes" ".abs" ""
  WriteRegStr SHCTX "${APP_KEY}\shell\open\command" "" '"$INSTDIR\korva.exe" "%1"'
  WriteRegStr SHCTX "${ABS_OPENWITH_KEY}" "" ""

  ; The uninstall entry, with the mode the uninstaller is to run in.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${LONGNAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korva.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\KORVA\KORVA.lnk"
  Delete "$SMPROGRAMS\KORVA\KORVA command prompt.lnk"
  RMDir "$SMPROGRAMS\KORVA"

  DeleteRegKey SHCTX "${APP_KEY}"
  DeleteRegKey SHCTX "${ABS_OPENWITH_KEY}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.abs\OpenWithList"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.abs"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  !include "${FILES}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
