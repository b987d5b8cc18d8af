# compile_message_catalogue(<po file> <output.cpp> <function name>)
# Compiles a gettext catalogue with Debian's msgfmt (its format strings
# checked) and turns the .mo into a C++ source whose function returns its
# bytes: the program carries its translations and needs no file beside it.
find_program(KLADR_MSGFMT msgfmt REQUIRED DOC "msgfmt of GNU gettext (Debian: gettext)")

function(compile_message_catalogue PO OUTPUT FUNCTION)
  get_filename_component(name ${PO} NAME_WE)
  set(mo ${CMAKE_CURRENT_BINARY_DIR}/${name}.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${KLADR_MSGFMT} --check --output-file=${mo} ${PO}
    DEPENDS ${PO}
    COMMENT "Compiling the message catalogue ${name}.po"
    VERBATIM)
  add_custom_command(
    OUTPUT ${OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${mo} -DOUTPUT=${OUTPUT} -DFUNCTION=${FUNCTION}
            -P ${CMAKE_SOURCE_DIR}/cmake/MessageCatalogueScript.cmake
    DEPENDS ${mo} ${CMAKE_SOURCE_DIR}/cmake/MessageCatalogueScript.cmake
    COMMENT "Embedding the message catalogue ${name}.mo"
    VERBATIM)
endfunction()
