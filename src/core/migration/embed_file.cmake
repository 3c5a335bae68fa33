# include() with INPUT and OUTPUT set (or cmake -DINPUT=... -DOUTPUT=... -P embed_file.cmake)
# Writes a C++ source whose move_support_snapshot() returns the input file's bytes.
file(READ "${INPUT}" hex HEX)
get_filename_component(input_name "${INPUT}" NAME)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${input_name}; do not edit.
#include \"core/migration/embedded_snapshot.h\"

namespace vantrel::migration::embedded {

namespace {
const unsigned char kBytes[${size} + 1] = {
${bytes}0x00};
} // namespace

std::string_view move_support_snapshot() {
    return {reinterpret_cast<const char*>(kBytes), ${size}};
}

} // namespace vantrel::migration::embedded
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
