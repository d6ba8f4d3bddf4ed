// Pictures of the program's windows as the user sees them, for docs/shots:
// the main window, every page of the settings dialog, the export dialog in
// both its states and six editors (the drum machine with missing samples),
// each drawn by the program's own code in the program's face.
#include <QApplication>
#include <QImage>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/forms/PageControl.h"
#include "tests/windows/ProgramWindows.h"

namespace {
TPageControl* PagesOf(TWinControl& w) {
    for (int i = 0; i < w.ControlCount(); ++i) {
        if (auto* p = dynamic_cast<TPageControl*>(w.Controls(i))) return p;
        if (auto* inner = dynamic_cast<TWinControl*>(w.Controls(i)))
            if (TPageControl* p = PagesOf(*inner)) return p;
    }
    return nullptr;
}

// "MIDI && Sync" -> "midi-sync".
std::string FileName(const std::string& caption) {
    std::string out;
    for (char c : caption) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += char(std::tolower(static_cast<unsigned char>(c)));
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv, plat::AppSetup::Tests);
    const std::string dir = argc > 1 ? argv[1] : "docs/shots";
    const std::map<std::string, std::string> wanted = {
        {"MainForm", "main-window"},     {"SettingsForm", "settings"}, {"ExportAsWaveForm", "export"},
        {"ExportAsWaveForm/SoundIn file", "export-soundin-file"},      {"SDelay", "sdelay"},
        {"MParaEQ", "mparaeq"},          {"DLGranulator", "dlgranulator"}, {"Drums", "drums-missing-samples"},
        {"S12Mixer", "s12mixer"},        {"Shaper", "shaper"}};
    int saved = 0;
    auto save = [&](TWinControl& w, const std::string& name) {
        QApplication::processEvents();
        const std::string path = dir + "/" + name + ".png";
        if (w.grab().toImage().save(QString::fromStdString(path))) {
            std::printf("%s\n", path.c_str());
            ++saved;
        }
    };
    fit::ForEachWindow([&](const std::string& name, TForm& window) {
        auto it = wanted.find(name);
        if (it == wanted.end()) return;
        // The main window as wide as its toolbars' row, as a user sizes it.
        if (name == "MainForm") window.SetBounds(window.Left(), window.Top(), 1000, 560);
        TPageControl* pages = name == "SettingsForm" ? PagesOf(window) : nullptr;
        if (!pages) return save(window, it->second);
        for (int i = 0; i < pages->PageCount(); ++i) {
            pages->SetActivePage(pages->Pages(i));
            save(window, it->second + "-" + FileName(pages->Pages(i)->Caption()));
        }
        pages->SetActivePage(pages->Pages(0));
    });
    return saved > 0 ? 0 : 1;
}
