# embed_files(<output.cpp> <symbol-namespace> <file>...)
# Generates a C++ source that holds every file as a byte array, found by its
# path relative to the source folder of the caller through EmbeddedFile(name).
function(embed_files OUTPUT BASE_DIR)
  set(FILES ${ARGN})
  add_custom_command(
    OUTPUT ${OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${OUTPUT} -DBASE_DIR=${BASE_DIR}
            "-DFILES=${FILES}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding ${BASE_DIR}"
    VERBATIM)
endfunction()
