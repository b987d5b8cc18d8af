# What a Debian system expects beside the programs (included by Packaging.cmake
# on Linux): the manual pages (docs/man/, compressed; Russian ones from
# docs/man/ru/), the operator's Russian guide, the changelog, a
# machine-readable copyright file and the AppStream metadata of the window.
# The changelog's top entry gives the release date the metadata names.
set(KLADR_CHANGELOG ${CMAKE_SOURCE_DIR}/cmake/packaging/changelog)
file(STRINGS ${KLADR_CHANGELOG} KLADR_CHANGELOG_TOP LIMIT_COUNT 1)
file(STRINGS ${KLADR_CHANGELOG} KLADR_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
if(NOT KLADR_CHANGELOG_TOP MATCHES "^kladr-pack \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/packaging/changelog: its top entry is not version ${PROJECT_VERSION}")
endif()
if(NOT KLADR_CHANGELOG_TRAILER MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "cmake/packaging/changelog: no date in \"${KLADR_CHANGELOG_TRAILER}\"")
endif()
set(KLADR_COPYRIGHT_YEAR ${CMAKE_MATCH_3})
set(_day ${CMAKE_MATCH_1})
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months ${CMAKE_MATCH_2} _month)
math(EXPR _month "${_month} + 1")
string(LENGTH "${_day}" _day_digits)
if(_day_digits EQUAL 1)
  set(_day "0${_day}")
endif()
if(_month LESS 10)
  set(_month "0${_month}")
endif()
set(KLADR_RELEASE_DATE "${KLADR_COPYRIGHT_YEAR}-${_month}-${_day}")
string(REGEX REPLACE "^(©|\\(c\\)|Copyright) *" "" KLADR_COPYRIGHT_HOLDER "${KLADR_MAKER_COPYRIGHT}")

set(KLADR_APPSTREAM_ID org.example.kladr_pack)
configure_file(${CMAKE_SOURCE_DIR}/cmake/packaging/metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${KLADR_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/packaging/copyright.in
               ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

# gzip -9n: the highest compression and no time stamp, as Debian wants them.
set(_compressed)
foreach(source docs/man/kladr-pack.1 docs/man/kladr-pack-gui.1 cmake/packaging/changelog)
  get_filename_component(_name ${source} NAME)
  set(_gz ${CMAKE_BINARY_DIR}/packaging/${_name}.gz)
  add_custom_command(OUTPUT ${_gz}
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${_gz}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND _compressed ${_gz})
endforeach()
# The operator's Russian guide and the Russian manual pages, beside the English
# ones (man shows man/ru under a Russian locale).
foreach(pair "docs/man/ru/kladr-pack.1=ru/kladr-pack.1.gz" "docs/man/ru/kladr-pack-gui.1=ru/kladr-pack-gui.1.gz"
             "docs/ru/README.md=README.ru.md.gz")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 _name)
  set(_gz ${CMAKE_BINARY_DIR}/packaging/${_name})
  get_filename_component(_dir ${_gz} DIRECTORY)
  add_custom_command(OUTPUT ${_gz}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${_gz}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND _compressed ${_gz})
endforeach()
add_custom_target(kladr_linux_docs ALL DEPENDS ${_compressed})

install(FILES ${CMAKE_BINARY_DIR}/packaging/kladr-pack.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/ru/kladr-pack.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.ru.md.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kladr-pack)
if(KLADR_BUILD_GUI)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/kladr-pack-gui.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/ru/kladr-pack-gui.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
endif()
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kladr-pack)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KLADR_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
