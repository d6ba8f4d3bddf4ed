# Writes the C++ source that builds the picture files of a folder into the
# program: sw::PictureFile(name) gives the bytes of each by its file name.
#   cmake -DDIR=<folder> -DOUT=<source> -P embed_pictures.cmake
file(GLOB files ${DIR}/*.png)
list(SORT files)
set(arrays "")
set(lookup "")
set(i 0)
foreach(f IN LISTS files)
  get_filename_component(name ${f} NAME)
  file(READ ${f} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const std::uint8_t kFile${i}[] = {${bytes}};\n")
  string(APPEND lookup "    if (name == \"${name}\") return kFile${i};\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUT}
"// Made by the build from ${DIR} (tools/embed_pictures.cmake).
#include <cstdint>
#include <span>
#include <string_view>

namespace sw {
namespace {
${arrays}}  // namespace

std::span<const std::uint8_t> PictureFile(std::string_view name) {
${lookup}    return {};
}
}  // namespace sw
")
