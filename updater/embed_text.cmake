# cmake -DINPUT=<text file> -DOUTPUT=<source> -DNAME=<variable> -P embed_text.cmake
# Writes a source that defines velqa::updater::<NAME>, a std::string_view of the file's text.
file(READ ${INPUT} text)
file(WRITE ${OUTPUT}.new
    "// Generated from ${INPUT}: do not edit.\n"
    "#include <string_view>\n"
    "namespace velqa::updater {\n"
    "extern const std::string_view ${NAME};\n"
    "const std::string_view ${NAME} = R\"velqa_text(${text})velqa_text\";\n"
    "} // namespace velqa::updater\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
