# Build settings that the maker fills in. They end up in the generated header
# kladr_settings.h (namespace kladr::settings).
set(KLADR_MAKER_COPYRIGHT "© KLADR Pack developers" CACHE STRING
    "Maker's copyright line shown in the window")
set(KLADR_MAKER_URL "https://kladr-pack.example.org/" CACHE STRING
    "Maker's web address: shown in the window and linked from regions.csv")
set(KLADR_MAKER_SITE_NAME "kladr-pack.example.org" CACHE STRING
    "Maker's site name: the copyright of the wizard description")
set(KLADR_PUBLISHER "KLADR Pack developers" CACHE STRING
    "Publisher named by the Windows programs and installer (a name, not an address)")
set(KLADR_PACKAGE_MAINTAINER "KLADR Pack developers <packages@kladr-pack.example.org>" CACHE STRING
    "Maintainer named in the Debian package")
set(KLADR_TOOLKIT_URL "https://www.qt.io/" CACHE STRING
    "Web site of the GUI toolkit the window is built with")

configure_file(${CMAKE_SOURCE_DIR}/cmake/kladr_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/kladr_settings.h @ONLY)
