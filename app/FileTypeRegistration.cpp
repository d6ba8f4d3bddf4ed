#include "app/FileTypeRegistration.h"

#include "app/Pictures.h"
#include "platform/forms/Forms.h"
#include "platform/registry/Registry.h"
#include "platform/shell/UserFolders.h"

namespace sw {

plat::DesktopFileType DocumentFileType(const std::string& executable) {
    plat::DesktopFileType t;
    t.mimeType = kDocumentMimeType;
    t.extension = ".swh";
    t.description = "Sablewire Document";
    t.appId = "sablewire";
    t.appName = "Sablewire";
    t.executable = executable;
    const auto icon = ProgramIconPng();
    t.iconPng.assign(icon.begin(), icon.end());
    return t;
}

void RegisterFileTypeIn(const std::filesystem::path& dataFolder, const std::string& executable, bool refresh) {
    // Each key's default value, as the classic registration has them; a value
    // that holds it already is not written again.
    auto put = [](const char* key, const std::string& value) {
        auto& s = plat::Settings();
        const auto root = plat::RegRoot::ClassesRoot;
        if (s.ValueType(root, key, "") != plat::RegType::String || s.ReadString(root, key, "") != value)
            s.WriteString(root, key, "", value);
    };
    put(".swh", "Sablewire.Document");
    put("Sablewire.Document", "Sablewire Document");
    put("Sablewire.Document\\DefaultIcon", executable + " ,1");
    put("Sablewire.Document\\Shell\\open\\Command", executable + " %1");

    bool changed = false;
    plat::WriteDesktopFileType(DocumentFileType(executable), dataFolder, changed);
    if (changed && refresh) plat::RefreshDesktopDatabases(dataFolder);
}

}  // namespace sw

void RegisterFileType() {
    // Failures are silent: the program runs without the desktop knowing its files.
    try {
        sw::RegisterFileTypeIn(plat::UserDataFolder(), TApplication::ExeName(), true);
    } catch (...) {
    }
}
