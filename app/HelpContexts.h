#pragma once
// The pages of the program's help, by help context: every context that a
// contraption type (its maker) or a dialog asks for. The pages lie in the
// folder "sablhelp" beside the executable (docs/help in the sources); a
// context's page is a file name there, with an optional "#anchor".
#include <map>
#include <string>

namespace sw {

inline constexpr char kHelpFolder[] = "sablhelp";
// The page that Help Topics and F1 show: the contents, with the index.
inline constexpr char kHelpContentsPage[] = "contents.html";

const std::map<int, std::string>& HelpContextPages();

}  // namespace sw
