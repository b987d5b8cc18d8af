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

# CMake's own installer script, made a 64-bit Unicode one (the Cyrillic shortcut
# name; the installer runs where the programs do). CPack finds it first here.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in KLADR_NSIS_TEMPLATE)
string(REPLACE "; CPack install script designed for a nmake build"
       "; CPack install script designed for a nmake build\n  Target amd64-unicode"
       KLADR_NSIS_TEMPLATE "${KLADR_NSIS_TEMPLATE}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/nsis/NSIS.template.in "${KLADR_NSIS_TEMPLATE}")
set(CPACK_MODULE_PATH ${CMAKE_BINARY_DIR}/packaging/nsis)

# Read by cpack for each generator: the installer is named ...-setup.exe.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake
     "if(CPACK_GENERATOR MATCHES \"NSIS\")\n"
     "  set(CPACK_PACKAGE_FILE_NAME \"\${CPACK_PACKAGE_FILE_NAME}-setup\")\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackProjectConfig.cmake)
