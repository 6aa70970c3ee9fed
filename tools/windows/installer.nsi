; The Corvane installer: per user, no administrator rights, into
; %LOCALAPPDATA%\Programs\Corvane, with a Start-menu shortcut and an entry in
; the user's list of installed apps. "/S" installs and uninstalls silently.
;
;   makensis -DVERSION=1.0.0 -DAPP_DIR=<program folder> -DICON=<corvane.ico>
;            -DFILES=<files.nsh> -DOUT_FILE=<setup.exe> installer.nsi
;
; FILES lists the program folder's files and folders (tools/windows/dist.sh
; writes it), so that uninstalling deletes what was installed and nothing
; else, wherever the user chose to install.
;
; Uninstalling removes the program, its shortcut, its entries in the
; registry and the value that starts it at log-on, and keeps the user's
; .corvane folder (settings, favourites, history).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP_NAME "Corvane"
!define PUBLISHER "Mervask"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define IDENTITY_KEY "Software\Classes\AppUserModelId\Mervask.Corvane"

Name "${APP_NAME}"
OutFile "${OUT_FILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Corvane"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalador do ${APP_NAME}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A running Corvane keeps its program file open, and Windows would refuse to
; replace or delete it: the running one is asked to end by the installed
; program itself ("corvane --quit", which waits until it has ended), and the
; file is then deleted, tried for a few seconds while the process goes. When
; it is still held, the user is told to close Corvane from its tray icon and
; may try again; a silent run ends with exit code 2.
!macro END_RUNNING_CORVANE
    IfFileExists "$INSTDIR\corvane.exe" 0 corvane_gone
    ExecWait '"$INSTDIR\corvane.exe" --quit'
    corvane_retry:
    StrCpy $0 0
    corvane_delete:
    ClearErrors
    Delete "$INSTDIR\corvane.exe"
    IfErrors 0 corvane_gone
    IntOp $0 $0 + 1
    IntCmp $0 50 corvane_held
    Sleep 100
    Goto corvane_delete
    corvane_held:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "O Corvane está aberto e não pôde ser fechado.$\r$\nFeche-o pelo ícone na bandeja (Fechar) e tente de novo." \
        /SD IDCANCEL IDRETRY corvane_retry
    SetErrorLevel 2
    Quit
    corvane_gone:
!macroend

Section "Corvane"
    SetShellVarContext current
    !insertmacro END_RUNNING_CORVANE
    SetOutPath "$INSTDIR"
    File /r "${APP_DIR}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\corvane.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvane.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    !insertmacro END_RUNNING_CORVANE
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; Windows would otherwise try to start a program that is gone at every
    ; log-on.
    DeleteRegValue HKCU "${RUN_KEY}" "${APP_NAME}"
    DeleteRegKey HKCU "${IDENTITY_KEY}"
SectionEnd
