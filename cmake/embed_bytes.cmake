# Writes a C++ source that holds the bytes of a file, so that a program carries the file inside
# itself. Run as a script at build time:
#   cmake -DINPUT=file -DOUTPUT=source.cpp -DNAMESPACE=ns -DFUNCTION=name -DHEADER=h.hpp
#         -P embed_bytes.cmake
# The source defines `std::span<const std::uint8_t> ns::name()`, declared in HEADER, giving
# the file's bytes exactly as they stand (no terminating zero is counted).
foreach(var INPUT OUTPUT NAMESPACE FUNCTION HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_bytes.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes to a line: 0x25, 0x21, ...
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
string(STRIP "${bytes}" bytes)
if(size EQUAL 0)
  set(bytes "0")  # an array cannot be empty; the span below still has no byte
endif()
get_filename_component(input_name "${INPUT}" NAME)

set(text "// Generated from ${input_name} at build time by embed_bytes.cmake: do not edit.
#include \"${HEADER}\"

#include <array>

namespace ${NAMESPACE} {

namespace {
constexpr std::array<std::uint8_t, ${size} + 1> kBytes = {
    ${bytes}};
}  // namespace

std::span<const std::uint8_t> ${FUNCTION}() { return {kBytes.data(), ${size}}; }

}  // namespace ${NAMESPACE}
")
# Written only when it changes, so that an unchanged file compiles nothing again.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
