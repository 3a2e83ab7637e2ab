# The Windows packages from the install rules of cmake/Windows.cmake: `cpack -G NSIS` gives the
# installer vozareZOZA-<version>-win64-setup.exe (silent with /S), `cpack -G ZIP` the portable
# archive vozareZOZA-<version>-win64.zip with the same files.
#
# The installer puts the app and the renderer into %ProgramFiles%\vozareZOZA with a Start-menu
# entry for the app and one for its manual, an uninstaller listed under Add/Remove Programs, and moves the VST3
# bundle to %CommonProgramFiles%\VST3, where every VST3 host looks.

# A 64-bit installer, like what it installs: it sees the 64-bit Program Files and registry
# without redirection, and runs where only 64-bit Windows programs can. Its uninstaller leaves
# no registry key behind: the generator's own script removes the product's key under the
# vendor's but not the vendor's, then empty. (Quotes and backslashes are escaped twice: once
# for this file, once for the configuration file cpack reads.)
set(CPACK_NSIS_DEFINES "Target amd64-unicode
Function un.onUninstSuccess
  DeleteRegKey /ifempty HKLM \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\"
  DeleteRegKey /ifempty HKCU \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\"
FunctionEnd")

set(CPACK_PACKAGE_INSTALL_DIRECTORY vozareZOZA)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY vozareZOZA)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME vozareZOZA)
set(CPACK_NSIS_DISPLAY_NAME "vozareZOZA ${PROJECT_VERSION}")
set(CPACK_NSIS_URL_INFO_ABOUT "https://vozarezoza.org")
set(CPACK_NSIS_INSTALLED_ICON_NAME vozareZOZA.exe)
# The installer and its uninstaller show the product's icon, the one the framework made for
# the programs (cmake/Plugin.cmake).
get_target_property(voz_generated_code vozareZOZA JUCE_GENERATED_SOURCES_DIRECTORY)
set(CPACK_NSIS_MUI_ICON ${voz_generated_code}/icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${voz_generated_code}/icon.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_PACKAGE_EXECUTABLES vozareZOZA vozareZOZA)
set(CPACK_NSIS_MENU_LINKS "manual/index.html" "vozareZOZA manual")

set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  CreateDirectory \\\"$COMMONFILES64\\\\VST3\\\"
  RMDir /r \\\"$COMMONFILES64\\\\VST3\\\\vozareZOZA.vst3\\\"
  CopyFiles /SILENT \\\"$INSTDIR\\\\VST3\\\\vozareZOZA.vst3\\\" \\\"$COMMONFILES64\\\\VST3\\\"
  RMDir /r \\\"$INSTDIR\\\\VST3\\\"")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  RMDir /r \\\"$COMMONFILES64\\\\VST3\\\\vozareZOZA.vst3\\\"")

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageWindowsNames.cmake)
set(CPACK_VOZ_FILE_NAME vozareZOZA-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR NSIS ZIP)
include(CPack)
