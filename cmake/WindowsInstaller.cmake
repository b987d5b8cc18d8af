# The Windows installer (CPack's NSIS generator; included by Packaging.cmake for
# the Windows build): a 64-bit, Unicode installer of what the zip holds.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "KLADR Pack")           # Program Files\KLADR Pack
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "KLADR Pack")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "KLADR Pack")  # the title and the Start-menu folder
set(CPACK_NSIS_DISPLAY_NAME "KLADR Pack")                     # "Apps & features"
set(CPACK_NSIS_INSTALLED_ICON_NAME "kladr-pack-gui.exe")
set(CPACK_NSIS_MUI_ICON "${CMAKE_SOURCE_DIR}/app/resources/kladr-pack-gui.ico")
set(CPACK_NSIS_MUI_UNIICON "${CMAKE_SOURCE_DIR}/app/resources/kladr-pack-gui.ico")
set(CPACK_NSIS_URL_INFO_ABOUT "${KLADR_MAKER_URL}")
set(CPACK_NSIS_HELP_LINK "${KLADR_MAKER_URL}")
set(CPACK_NSIS_CONTACT "${KLADR_PACKAGE_MAINTAINER}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
# The Start-menu shortcut to the window carries the name its caption
# (ui/main_window_layout.h) gives the tool; a file name cannot hold the colon.
set(CPACK_PACKAGE_EXECUTABLES kladr-pack-gui "Классификатор адресов - создание файлов с обновлением")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)

# The publisher is a name ("Apps & features", the programs' version resources),
# not the web address.
set(CPACK_PACKAGE_VENDOR "${KLADR_PUBLISHER}")

# Beside the window, the Start-menu folder holds a command prompt in which
# kladr-pack runs by its name (the installer leaves PATH alone: a PATH longer than
# the installer's strings would be cut), the operator's guide and the uninstaller.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/packaging/kladr-pack-console.cmd DESTINATION .)
file(READ ${CMAKE_SOURCE_DIR}/docs/ru/README.md KLADR_RUSSIAN_GUIDE)
configure_file(${CMAKE_SOURCE_DIR}/cmake/packaging/windows-guide.txt.in ${CMAKE_BINARY_DIR}/packaging/guide-ru.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/guide-ru.txt DESTINATION .)
set(CPACK_NSIS_MENU_LINKS
    "kladr-pack-console.cmd" "Командная строка KLADR Pack"
    "guide-ru.txt" "Руководство оператора")

# CMake's own installer script, made a 64-bit Unicode one (the Cyrillic shortcut
# names; the installer runs where the programs do) that speaks Russian first: no
# licence page and no page of options (PATH, a desktop icon) the programs do not
# use, the uninstaller's shortcut and the questions in Russian, and a version
# resource. CPack finds it first here.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in KLADR_NSIS_TEMPLATE)
string(CONCAT KLADR_NSIS_VERSION_INFO
    "  Target amd64-unicode\n"
    "  VIProductVersion \"${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0\"\n"
    "  VIAddVersionKey /LANG=0 \"ProductName\" \"KLADR Pack\"\n"
    "  VIAddVersionKey /LANG=0 \"ProductVersion\" \"${PROJECT_VERSION}\"\n"
    "  VIAddVersionKey /LANG=0 \"FileVersion\" \"${PROJECT_VERSION}\"\n"
    "  VIAddVersionKey /LANG=0 \"FileDescription\" \"Установка KLADR Pack\"\n"
    "  VIAddVersionKey /LANG=0 \"CompanyName\" \"${KLADR_PUBLISHER}\"\n"
    "  VIAddVersionKey /LANG=0 \"LegalCopyright\" \"${KLADR_MAKER_COPYRIGHT}\"\n")
# Each text must be there: a CMake whose template differs stops the configure
# instead of building an installer with English pages.
function(kladr_nsis_replace from to)
  string(FIND "${KLADR_NSIS_TEMPLATE}" "${from}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "CMake's NSIS template has no \"${from}\" to replace")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${KLADR_NSIS_TEMPLATE}")
  set(KLADR_NSIS_TEMPLATE "${replaced}" PARENT_SCOPE)
endfunction()
kladr_nsis_replace("; CPack install script designed for a nmake build"
                   "; CPack install script designed for a nmake build\n${KLADR_NSIS_VERSION_INFO}")
kladr_nsis_replace("@CPACK_NSIS_LICENSE_PAGE@" "")
kladr_nsis_replace("Page custom InstallOptionsPage" "")
kladr_nsis_replace("Uninstall.lnk" "Удалить KLADR Pack.lnk")
kladr_nsis_replace("!insertmacro MUI_LANGUAGE \"Russian\"" "")
kladr_nsis_replace("!insertmacro MUI_LANGUAGE \"English\" ;first language is the default language"
                   "!insertmacro MUI_LANGUAGE \"Russian\"\n  !insertmacro MUI_LANGUAGE \"English\"")
kladr_nsis_replace("is already installed. $\\n$\\nDo you want to uninstall the old version before installing the new one?"
                   "уже установлен.$\\n$\\nУдалить прежнюю версию перед установкой новой?")
kladr_nsis_replace("\"Uninstall failed.\"" "\"Не удалось удалить прежнюю версию.\"")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/nsis/NSIS.template.in "${KLADR_NSIS_TEMPLATE}")
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/packaging/nsis)

# Read by cpack for each generator: the installer is named ...-setup.exe.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake
     "if(CPACK_GENERATOR MATCHES \"NSIS\")\n"
     "  set(CPACK_PACKAGE_FILE_NAME \"\${CPACK_PACKAGE_FILE_NAME}-setup\")\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake)
