# embed_files(<output.cpp> <base folder> [SPLICE <file>] <file>...)
# Generates a C++ source that holds every file as a byte array, found by its
# path relative to the base folder through EmbeddedFile(name). With SPLICE, the
# line "// #KLADR_SHARED_PHP#" of any file is replaced by that file's code (its
# lines between the opening "<?" and the closing "?>"); the file itself is not
# embedded.
function(embed_files OUTPUT BASE_DIR)
  cmake_parse_arguments(EMBED "" "SPLICE" "" ${ARGN})
  set(FILES ${EMBED_UNPARSED_ARGUMENTS})
  add_custom_command(
    OUTPUT ${OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${OUTPUT} -DBASE_DIR=${BASE_DIR} -DSPLICE=${EMBED_SPLICE}
            "-DFILES=${FILES}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${FILES} ${EMBED_SPLICE} ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding ${BASE_DIR}"
    VERBATIM)
endfunction()
