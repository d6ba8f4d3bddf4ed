#include "modules/vst/VSTPluginMenu.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/patch/SWContraptionFactory.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"

namespace fs = std::filesystem;

namespace {

// Never destroyed: see the header.
std::vector<VSTContraptionMaker*>& Makers() {
    static auto* makers = new std::vector<VSTContraptionMaker*>;
    return *makers;
}

bool CaptionLess(const std::string& a, const std::string& b) {
    return QString::localeAwareCompare(QString::fromStdString(a).toLower(), QString::fromStdString(b).toLower()) < 0;
}

// Inserts item among parent's items from index `first` on, before the first
// whose caption is not less than its own.
void InsertSorted(TMenuItem& parent, TMenuItem* item, int first) {
    int at = first;
    while (at < parent.Count() && CaptionLess(parent.Items(at)->Caption(), item->Caption())) ++at;
    parent.Insert(at, item);
}

VSTContraptionMaker* ExistingMaker(const std::string& path) {
    for (VSTContraptionMaker* m : Makers())
        if (m->GetLibraryPath() == path) return m;
    return nullptr;
}

VSTContraptionMaker* MakerFor(const std::string& path, const std::string& typeName) {
    VSTContraptionMaker* maker = ExistingMaker(path);
    if (!maker) {
        maker = new VSTContraptionMaker(typeName, path);
        Makers().push_back(maker);
    }
    SWContraptionFactory::Instance().RegisterMaker(*maker);
    return maker;
}

struct Entry {
    std::string name;
    fs::path path;
};

// The folder's entries in a fixed order, so that registration (and so which
// library keeps a name both want) is the same on every run.
void ListFolder(const fs::path& folder, std::vector<Entry>& dirs, std::vector<Entry>& files) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) dirs.push_back({name, it->path()});
        else if (it->is_regular_file(typeError)) files.push_back({name, it->path()});
    }
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
}

bool HasExtension(const std::string& name, const std::string& extension) {
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// The folders of a walk, by their real paths: a link back to a folder being
// walked would recurse for ever.
bool FirstVisit(const fs::path& folder, std::set<fs::path>& visited) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    return !ec && visited.insert(real).second;
}

struct Library {
    std::string path;
    std::string fileName;
    std::string relativeStem;  // under the plug-in folder, without the extension
    int depth;
};

void CollectLibraries(const fs::path& root, const fs::path& folder, const std::string& extension, int depth,
                      std::set<fs::path>& visited, std::vector<Library>& out) {
    if (!FirstVisit(folder, visited)) return;
    std::vector<Entry> dirs, files;
    ListFolder(folder, dirs, files);
    for (const Entry& d : dirs) CollectLibraries(root, d.path, extension, depth + 1, visited, out);
    for (const Entry& f : files) {
        if (!HasExtension(f.name, extension)) continue;
        const fs::path stem = f.path.lexically_relative(root).parent_path() / VSTContraptionMaker::TypeNameOf(f.name);
        out.push_back({f.path.string(), f.name, stem.generic_string(), depth});
    }
}

// The type name of every library under the folder. A name the factory or
// another library already has goes to the library nearest the top (the first
// in the walk among equals); the others are told apart by their path under
// the plug-in folder, and past that by "#2", "#3", ... So the same folder
// gives the same names on every run, and a document never reloads another
// library than the one it was saved with.
std::map<std::string, std::string> TypeNames(const fs::path& root, const std::string& extension) {
    std::vector<Library> libraries;
    std::set<fs::path> visited;
    CollectLibraries(root, root, extension, 0, visited, libraries);
    std::stable_sort(libraries.begin(), libraries.end(),
                     [](const Library& a, const Library& b) { return a.depth < b.depth; });

    std::map<std::string, std::string> names;
    std::set<std::string> taken;
    const SWContraptionFactory& factory = SWContraptionFactory::Instance();
    auto free = [&](const std::string& n) { return !taken.count(n) && !factory.FindMaker(n); };
    for (const Library& lib : libraries)
        if (VSTContraptionMaker* m = ExistingMaker(lib.path)) taken.insert(m->GetTypeName());
    for (const Library& lib : libraries) {
        if (ExistingMaker(lib.path)) continue;
        std::string name = VSTContraptionMaker::TypeNameOf(lib.fileName);
        if (!free(name)) {
            const std::string qualified = VSTContraptionMaker::TypeNameOf(lib.relativeStem + extension);
            name = qualified;
            for (int n = 2; !free(name); ++n) name = qualified + "#" + std::to_string(n);
        }
        taken.insert(name);
        names[lib.path] = name;
    }
    return names;
}

void Scan(const fs::path& folder, const std::string& extension, TMenuItem& parent, const TNotifyEvent& onClick,
          bool& found, std::set<fs::path>& visited, const std::map<std::string, std::string>& names) {
    if (!FirstVisit(folder, visited)) return;
    std::vector<Entry> dirs, files;
    ListFolder(folder, dirs, files);
    for (const Entry& d : dirs) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(d.name);
        bool below = false;
        Scan(d.path, extension, *item, onClick, below, visited, names);
        if (below) {
            InsertSorted(parent, item, 0);
            found = true;
        } else {
            delete item;
        }
    }
    const int folderItems = parent.Count();
    for (const Entry& f : files) {
        if (!HasExtension(f.name, extension)) continue;
        const auto name = names.find(f.path.string());
        if (name == names.end() && !ExistingMaker(f.path.string())) continue;  // came after the naming walk
        VSTContraptionMaker* maker = MakerFor(f.path.string(), name == names.end() ? std::string() : name->second);
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(maker->GetTypeName());
        item->OnClick = onClick;
        item->Tag = maker->GetIndex();
        InsertSorted(parent, item, folderItems);
        found = true;
    }
}

}  // namespace

void ScanVSTPluginFolder(const std::string& folder, const std::string& extension, TMenuItem& parent,
                         const TNotifyEvent& onClick, bool& found) {
    const auto names = TypeNames(folder, extension);
    std::set<fs::path> visited;
    Scan(folder, extension, parent, onClick, found, visited, names);
}

std::string VSTPluginFolder() {
    return (fs::path(TApplication::ExeName()).parent_path() / "VSTplugins").string();
}

bool BuildVSTPluginMenu(TMenuItem& submenu, const TNotifyEvent& onClick) {
    bool found = false;
    ScanVSTPluginFolder(VSTPluginFolder(), ".so", submenu, onClick, found);
    return found;
}

const std::vector<VSTContraptionMaker*>& VSTPluginMakers() { return Makers(); }

void ReleaseVSTPluginMakers() {
    for (VSTContraptionMaker* m : Makers()) delete m;
    Makers().clear();
}
