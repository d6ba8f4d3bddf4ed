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

// The help contexts, each named after what it is the help of; the maker of
// a contraption type or a dialog's Help asks for one of these.
namespace help {
// The contraption types.
inline constexpr int kSoundIn = 1000;
inline constexpr int kSoundOut = 1001;
inline constexpr int kTestGen = 1002;
inline constexpr int kLoopPlayer = 1003;
inline constexpr int kDrums = 1004;
inline constexpr int kHarmonics = 1005;
inline constexpr int kBassline = 1006;
inline constexpr int kRingAM = 1007;
inline constexpr int kSDelay = 1008;
inline constexpr int kNastyReverb = 1009;
inline constexpr int kFlanger = 1010;
inline constexpr int kDLGranulator = 1011;
inline constexpr int kCombs = 1012;
inline constexpr int kParaEQ = 1013;
inline constexpr int kStereoMixers = 1014;
inline constexpr int kPanPotMixers = 1015;
inline constexpr int kMonoMixers = 1016;
inline constexpr int kCrossfader = 1017;
inline constexpr int kMonoBusses = 1018;
inline constexpr int kStereoBusses = 1019;
inline constexpr int kSSpat = 1020;
inline constexpr int kBubbleBlower = 1021;
inline constexpr int kPhaser = 1022;
inline constexpr int kMatrices = 1023;
inline constexpr int kAuxPorts = 1024;
inline constexpr int kPlugins = 1025;
inline constexpr int kDigiGrunge = 1026;
inline constexpr int kShaper = 1027;
inline constexpr int kInvert = 1028;
inline constexpr int kGains = 1029;
// The welcome window's introduction and the dialogs.
inline constexpr int kIntroduction = 2000;
inline constexpr int kModulation = 2001;
inline constexpr int kExportAsWave = 2002;
inline constexpr int kSettings = 2003;
}  // namespace help

const std::map<int, std::string>& HelpContextPages();

}  // namespace sw
