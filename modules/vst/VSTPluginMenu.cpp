#include "modules/vst/VSTPluginMenu.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/patch/SWContraptionFactory.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/plugin/ElfExports.h"
#include "platform/plugin/PluginFolders.h"

namespace fs = std::filesystem;

namespace {

// Never destroyed: see the header.
std::vector<VSTContraptionMaker*>& Makers() {
    static auto* makers = new std::vector<VSTContraptionMaker*>;
    return *makers;
}

// Inserts item among parent's items from index first to last (not
// included), before the first whose caption is not less than its own.
void InsertSorted(TMenuItem& parent, TMenuItem* item, int first, int last) {
    int at = first;
    while (at < last && MenuCaptionLess(parent.Items(at)->Caption(), item->Caption())) ++at;
    parent.Insert(at, item);
}

// Folders lead a menu: the items with items of their own.
int FolderItems(const TMenuItem& menu) {
    int n = 0;
    while (n < menu.Count() && menu.Items(n)->Count() > 0) ++n;
    return n;
}

TMenuItem* FolderItem(const TMenuItem& menu, const std::string& caption) {
    for (int i = 0; i < FolderItems(menu); ++i)
        if (menu.Items(i)->Caption() == caption) return menu.Items(i);
    return nullptr;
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
// walked would recurse for ever, and a search folder inside another is
// walked once.
bool FirstVisit(const fs::path& folder, std::set<fs::path>& visited) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    return !ec && visited.insert(real).second;
}

struct Library {
    std::string path;
    std::string fileName;
    std::string relative;      // under its search folder
    std::string relativeStem;  // the same, without the extension
    std::size_t root;          // the search folder's place in the order
    int depth;
    bool link;                 // the file is a symbolic link
};

void CollectLibraries(const fs::path& root, std::size_t rootIndex, const fs::path& folder,
                      const std::string& extension, int depth, std::set<fs::path>& visited,
                      std::vector<Library>& out) {
    if (!FirstVisit(folder, visited)) return;
    std::vector<Entry> dirs, files;
    ListFolder(folder, dirs, files);
    for (const Entry& d : dirs) CollectLibraries(root, rootIndex, d.path, extension, depth + 1, visited, out);
    for (const Entry& f : files) {
        if (!HasExtension(f.name, extension)) continue;
        // Only what could be a plug-in is offered: a library this program
        // can load whose symbol table shows an entry point. Not a library that
        // only serves plug-ins (a shared core), nor one for another machine or
        // the other word size, nor a file that cannot be read as a library.
        const std::string path = f.path.string();
        if (!plat::IsLoadableLibrary(path) ||
            plat::ExportsAnyOf(path, VSTContraptionMaker::kEntryNames) != plat::ExportAnswer::Exports)
            continue;
        const fs::path relative = f.path.lexically_relative(root);
        const fs::path stem = relative.parent_path() / VSTContraptionMaker::TypeNameOf(f.name);
        std::error_code ec;
        const bool link = fs::is_symlink(f.path, ec);
        out.push_back({path, f.name, relative.generic_string(), stem.generic_string(), rootIndex, depth, link});
    }
}

// The libraries the menu lists, by path, with their type names.
//
// A library found twice is listed once, where it is found first: the same
// file reached again (through a link, or a search folder inside another),
// and a library at the same place under a later search folder (a copy in the
// program's own folder stands for the system's). At the same depth of a
// search folder a file comes before a link, so that a library beside a link
// to it is listed under its own name.
//
// A name the factory or another library already has goes to the library of
// the earliest search folder nearest its top (the first in the walk among
// equals); the others are told apart by their path under their search
// folder, and past that by "#2", "#3", ... So the same folders give the same
// names on every run, and a document never reloads another library than the
// one it was saved with.
std::map<std::string, std::string> Listing(const std::vector<fs::path>& roots, const std::string& extension) {
    std::vector<Library> found;
    std::set<fs::path> visited;
    for (std::size_t r = 0; r < roots.size(); ++r) CollectLibraries(roots[r], r, roots[r], extension, 0, visited, found);
    std::stable_sort(found.begin(), found.end(), [](const Library& a, const Library& b) {
        if (a.root != b.root) return a.root < b.root;
        return a.depth != b.depth ? a.depth < b.depth : a.link < b.link;
    });
    std::vector<Library> libraries;
    std::set<fs::path> files;
    std::set<std::string> places;
    for (const Library& lib : found) {
        std::error_code ec;
        const fs::path real = fs::canonical(lib.path, ec);
        if (!files.insert(ec ? fs::path(lib.path) : real).second) continue;
        if (!places.insert(lib.relative).second) continue;
        libraries.push_back(lib);
    }

    std::map<std::string, std::string> names;
    std::set<std::string> taken;
    const SWContraptionFactory& factory = SWContraptionFactory::Instance();
    auto free = [&](const std::string& n) { return !taken.count(n) && !factory.FindMaker(n); };
    for (const Library& lib : libraries)
        if (VSTContraptionMaker* m = ExistingMaker(lib.path)) {
            taken.insert(m->GetTypeName());
            names[lib.path] = m->GetTypeName();
        }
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
        // A folder of the same name under an earlier search folder: one submenu.
        if (TMenuItem* same = FolderItem(parent, d.name)) {
            Scan(d.path, extension, *same, onClick, found, visited, names);
            continue;
        }
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(d.name);
        bool below = false;
        Scan(d.path, extension, *item, onClick, below, visited, names);
        if (below) {
            InsertSorted(parent, item, 0, FolderItems(parent));
            found = true;
        } else {
            delete item;
        }
    }
    for (const Entry& f : files) {
        if (!HasExtension(f.name, extension)) continue;
        const auto name = names.find(f.path.string());
        if (name == names.end()) continue;  // found before, or after the naming walk
        VSTContraptionMaker* maker = MakerFor(f.path.string(), name->second);
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(maker->GetTypeName());
        item->OnClick = onClick;
        item->Tag = maker->GetIndex();
        InsertSorted(parent, item, FolderItems(parent), parent.Count());
        found = true;
    }
}

}  // namespace

void ScanVSTPluginFolders(const std::vector<std::string>& folders, const std::string& extension, TMenuItem& parent,
                          const TNotifyEvent& onClick, bool& found) {
    const std::vector<fs::path> roots(folders.begin(), folders.end());
    const auto names = Listing(roots, extension);
    std::set<fs::path> visited;
    for (const fs::path& root : roots) Scan(root, extension, parent, onClick, found, visited, names);
}

std::vector<std::string> VSTPluginFolders() {
    return plat::PluginSearchFolders((fs::path(TApplication::ExeName()).parent_path() / "VSTplugins").string());
}

bool BuildVSTPluginMenu(TMenuItem& submenu, const TNotifyEvent& onClick) {
    bool found = false;
    ScanVSTPluginFolders(VSTPluginFolders(), ".so", submenu, onClick, found);
    return found;
}

const std::vector<VSTContraptionMaker*>& VSTPluginMakers() { return Makers(); }

void ReleaseVSTPluginMakers() {
    for (VSTContraptionMaker* m : Makers()) delete m;
    Makers().clear();
}
