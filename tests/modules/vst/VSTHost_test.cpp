// Hosting the project's test plug-ins: the scan into the New menu, creation
// with its call order and the host's answers, failures shown once the graph
// locks are free, parameters as properties, sound, Reset, automation from
// every thread, presets and the document round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>

#include "core/document/GraphLocks.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/vst/VSTHost.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"
#include "tests/ScopedEnv.h"
#include "tests/modules/vst/VstTestKit.h"
#include "tests/platform/ElfFiles.h"

using namespace vsttest;

namespace {

// A box shown while another thread could not take the global graph lock
// would have stopped the audio until the user answered it.
class LockCheckingMessages : public plat::ScriptedMessages {
public:
    plat::MsgResult Show(const std::string& caption, const std::string& text, plat::MsgButtons buttons,
                         plat::MsgIcon icon) override {
        bool free = false;
        std::thread probe([&] {
            free = SWGlobalGraphLock().TryLock();
            if (free) SWGlobalGraphLock().Unlock();
        });
        probe.join();
        if (!free) ++underLock;
        return ScriptedMessages::Show(caption, text, buttons, icon);
    }
    int underLock = 0;
};

class VstHostTest : public HostFixture {
protected:
    // A test plug-in in the folder under a file name, scanned.
    std::string Add(const std::string& variant, const std::string& relative) {
        std::string path = folder.Add(variant, relative);
        scanned.Scan(folder.Path());
        return path;
    }
    SWContraption* Create(const std::string& type) { return doc->CreateContraptionByType(type); }

    PluginFolder folder;
    LockCheckingMessages boxes;
    plat::ScopedMessages useBoxes{boxes};
};

std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> kept;
    for (const auto& l : lines)
        if (l.find(part) == std::string::npos) kept.push_back(l);
    return kept;
}

}  // namespace

TEST(VstTexts, TrimAndTypeNames) {
    struct {
        const char* raw;
        int length;
        const char* trimmed;
    } trims[] = {
        {" LowCutFreq", 8, "LowCutF"},  // cut at position 8 of the buffer, then the blank goes
        {"Gain", 8, "Gain"},
        {"Mix   ", 8, "Mix"},
        {"          ", 8, ""},
        {"  -12.50 dB", 9, "-12.50"},
        {"", 8, ""},
    };
    for (auto t : trims) {
        char buffer[VST_TEXT_BUFFER_SIZE] = {};
        std::snprintf(buffer, sizeof buffer, "%s", t.raw);
        EXPECT_STREQ(TrimVSTString(buffer, t.length), t.trimmed) << '"' << t.raw << '"';
    }
    struct {
        const char* file;
        const char* type;
    } names[] = {
        {"My Reverb.so", "My_Reverb"},   {"Tab\tName.so", "Tab_Name"}, {"\"Quoted.so", "_Quoted"},
        {"3BandEQ-vst.so", "3BandEQ-vst"}, {"two.dots.so", "two.dots"}, {"plain", "plain"},
    };
    for (auto n : names) EXPECT_EQ(VSTContraptionMaker::TypeNameOf(n.file), n.type) << n.file;
}

// Folders first, each a submenu of what it holds, then the libraries; both
// sorted regardless of case; nothing is loaded; names are kept apart.
TEST_F(VstHostTest, ScanBuildsTheMenuWithoutLoading) {
    folder.Add("effect", "Zeta.so");
    folder.Add("effect", "alpha.so");
    folder.Add("effect", "My Reverb.so");
    folder.Add("effect", "Sub/Inner.so");
    folder.Add("effect", "Sub/alpha.so");  // the name is taken: the path tells it apart
    folder.Add("effect", "TestGen.so");    // the name of a type of the program's own
    std::filesystem::create_directories(folder.dir.path() / "empty");
    std::ofstream(folder.dir.path() / "empty" / "notes.txt") << "no library";
    std::filesystem::create_directory_symlink(folder.dir.path(), folder.dir.path() / "Sub" / "loop");
    patchtest::GenMaker testGen{"TestGen", "Signal Generators", 0, false};
    SWContraptionFactory::Instance().RegisterMaker(testGen);

    ASSERT_TRUE(scanned.Scan(folder.Path()));
    TMenuItem& items = scanned.menu.Items();
    std::vector<std::string> captions;
    for (int i = 0; i < items.Count(); ++i) captions.push_back(items.Items(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Sub", "alpha", "My_Reverb", "TestGen#2", "Zeta"}));
    TMenuItem* sub = items.Items(0);
    ASSERT_EQ(sub->Count(), 2) << "the link back up is not followed";
    EXPECT_EQ(sub->Items(0)->Caption(), "Inner");
    EXPECT_EQ(sub->Items(1)->Caption(), "Sub/alpha");

    SWContraptionFactory& f = SWContraptionFactory::Instance();
    for (int i = 0; i < items.Count(); ++i) {
        if (i == 0) continue;
        SWContraptionMaker* m = f.GetMaker(static_cast<int>(items.Items(i)->Tag));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetTypeName(), items.Items(i)->Caption());
        EXPECT_EQ(m->GetCategory(), "VST Plugins");
        EXPECT_EQ(m->GetHelpContext(), 1025);
        EXPECT_FALSE(m->IsOneInstance());
    }
    auto* reverb = dynamic_cast<VSTContraptionMaker*>(f.FindMaker("My_Reverb"));
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->GetLibraryPath(), (folder.dir.path() / "My Reverb.so").string());
    for (VSTContraptionMaker* m : VSTPluginMakers()) EXPECT_FALSE(m->IsLoaded()) << m->GetTypeName();
    EXPECT_EQ(f.FindMaker("TestGen"), &testGen) << "the program's own type keeps its name";

    // A second scan keeps the makers it made.
    const auto before = VSTPluginMakers().size();
    TPopupMenu again(nullptr);
    bool found = false;
    ScanVSTPluginFolders({folder.Path()}, ".so", again.Items(), [](TObject*) {}, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(VSTPluginMakers().size(), before);

    // Instances are numbered after the type name with the blank made '_'.
    SWContraption* a = Create("My_Reverb");
    SWContraption* b = Create("My_Reverb");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetName(), "My_Reverb_1");
    EXPECT_EQ(b->GetName(), "My_Reverb_2");
    EXPECT_TRUE(reverb->IsLoaded());
    SWContraptionFactory::Instance().UnregisterMaker(testGen);
}

// Several plug-in folders in order, into one menu: a subfolder's name met
// again adds to the same submenu; a library found twice (the same file
// through a link, or the same place under a later folder) is listed once,
// from the first folder; a later library whose name is taken is told apart
// by its path.
TEST_F(VstHostTest, FoldersInOrderEachLibraryOnce) {
    PluginFolder system;
    const std::string echo = folder.Add("effect", "Echo.so");
    folder.Add("effect", "Sub/Inner.so");
    system.Add("effect", "Echo.so");
    system.Add("effect", "Sub/Inner.so");
    system.Add("effect", "Sub/Other.so");
    system.Add("effect", "Deep/Echo.so");
    system.Add("effect", "Own.so");
    const std::string shared = system.Add("effect", "Shared.so");
    std::filesystem::create_symlink(shared, folder.dir.path() / "Link.so");

    TPopupMenu menu(nullptr);
    bool found = false;
    ScanVSTPluginFolders({folder.Path(), system.Path()}, ".so", menu.Items(), [](TObject*) {}, found);
    EXPECT_TRUE(found);
    auto captions = [](const TMenuItem& m) {
        std::vector<std::string> c;
        for (int i = 0; i < m.Count(); ++i) c.push_back(m.Items(i)->Caption());
        return c;
    };
    const TMenuItem& items = menu.Items();
    EXPECT_EQ(captions(items), (std::vector<std::string>{"Deep", "Sub", "Echo", "Link", "Own"}));
    EXPECT_EQ(captions(*items.Items(0)), (std::vector<std::string>{"Deep/Echo"}));
    EXPECT_EQ(captions(*items.Items(1)), (std::vector<std::string>{"Inner", "Other"}));
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    auto pathOf = [&](const char* type) {
        auto* m = dynamic_cast<VSTContraptionMaker*>(f.FindMaker(type));
        return m ? m->GetLibraryPath() : std::string();
    };
    EXPECT_EQ(pathOf("Echo"), echo) << "the first folder's";
    EXPECT_EQ(pathOf("Inner"), (folder.dir.path() / "Sub/Inner.so").string());
    EXPECT_EQ(pathOf("Deep/Echo"), (system.dir.path() / "Deep/Echo.so").string());
    EXPECT_EQ(VSTPluginMakers().size(), 6u);
    ReleaseVSTPluginMakers();
}

// The menu of the program: the folder beside the executable, then VST_PATH,
// or else the usual folders, where Debian's packages install their plug-ins.
TEST_F(VstHostTest, TheProgramFindsTheSystemsPlugins) {
    const bool installed = std::filesystem::exists("/usr/lib/vst/3BandEQ-vst.so");
    auto listed = [](const char* type) {
        TPopupMenu menu(nullptr);
        BuildVSTPluginMenu(menu.Items(), [](TObject*) {});
        const bool found = SWContraptionFactory::Instance().FindMaker(type) != nullptr;
        ReleaseVSTPluginMakers();
        return found;
    };
    folder.Add("effect", "Mine.so");
    {
        testkit::ScopedEnv vstPath("VST_PATH", folder.Path());
        EXPECT_TRUE(listed("Mine"));
        EXPECT_FALSE(listed("3BandEQ-vst")) << "only what VST_PATH names";
    }
    testkit::ScopedEnv vstPath("VST_PATH");
    testkit::ScopedEnv home("HOME", folder.Path());
    EXPECT_EQ(VSTPluginFolders().back(), "/usr/lib/lxvst");
    // The user's own folders under both names.
    folder.Add("effect", ".vst/Own.so");
    folder.Add("effect", ".lxvst/AlsoOwn.so");
    EXPECT_TRUE(listed("Own"));
    EXPECT_TRUE(listed("AlsoOwn"));
    if (!installed) GTEST_SKIP() << "no plug-in package is installed";
    EXPECT_TRUE(listed("3BandEQ-vst"));
}

TEST_F(VstHostTest, AFolderWithoutLibrariesFindsNothing) {
    std::filesystem::create_directories(folder.dir.path() / "a" / "b");
    EXPECT_FALSE(scanned.Scan(folder.Path()));
    EXPECT_EQ(scanned.menu.Items().Count(), 0);
    EXPECT_FALSE(scanned.Scan(folder.Path() + "/missing"));
}

// The calls of a creation in their order, the parameters as properties, and
// a second instance that reuses the first one's descriptions.
TEST_F(VstHostTest, CreationCallsInOrder) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    PluginLog log(path);
    ASSERT_TRUE(log.Loaded());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "#1 entry", "#1 disp 22 0 0 0", "#1 disp 0 0 0 0", "#1 disp 10 0 0 44100",
                               "#1 disp 11 0 256 0", "#1 disp 2 0 0 0", "#1 disp 12 0 1 0", "#1 disp 8 0 0 0",
                               "#1 disp 8 1 0 0", "#1 disp 8 2 0 0"}));
    EXPECT_EQ(c->GetName(), "Echo_1");
    EXPECT_EQ(c->GetInletCount(), 2);
    EXPECT_EQ(c->GetOutletCount(), 2);

    MGPropertyTable& t = c->GetProcessor()->GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 3);
    const char* names[] = {"LowCutF", "Gain", "Mix"};
    const double values[] = {0.25, 0.5, 0.25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetInfo(i).name, names[i]);
        EXPECT_EQ(t.GetInfo(i).minimum, 0.0);
        EXPECT_EQ(t.GetInfo(i).maximum, 1.0);
        EXPECT_TRUE(t.GetInfo(i).stored);
        EXPECT_EQ(t.IndexOf(names[i]), i);
        auto& p = static_cast<MGDoubleProperty&>(t.GetProperty(i));
        EXPECT_DOUBLE_EQ(p.GetValue(), values[i]) << "the plug-in's own value";
        EXPECT_FALSE(p.IsChanged()) << "nothing to send back";
    }
    EXPECT_EQ(&t.FindProperty("Nope"), &MGNullProperty);
    EXPECT_EQ(t.IndexOf("Nope"), -1);
    EXPECT_EQ(&t.GetProperty(3), &MGNullProperty);
    std::ostringstream text;
    t.Write(text);
    EXPECT_EQ(text.str(), "{ 0.25, 0.5, 0.25 }");

    log.Clear();
    SWContraption* d = Create("Echo");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(log.Lines("#2 disp 8").empty()) << "the names are read once per type";
    EXPECT_EQ(&d->GetProcessor()->GetPropertyTable().GetInfo(1), &t.GetInfo(1)) << "one shared description";

    doc->DeleteContraption(c);
    EXPECT_EQ(log.Lines("#1"), (std::vector<std::string>{"#1 disp 1 0 0 0"})) << "closed when it goes";
    EXPECT_EQ(log.Alive(), 1);
}

// The library stays loaded while its type is listed: deleting the last
// instance unloads nothing, and the next creation finds it ready.
TEST_F(VstHostTest, TheLastInstanceDeletedKeepsTheLibrary) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* a = Create("Echo");
    SWContraption* b = Create("Echo");
    ASSERT_TRUE(a && b);
    doc->DeleteContraption(a);
    doc->DeleteContraption(b);
    auto* maker = dynamic_cast<VSTContraptionMaker*>(SWContraptionFactory::Instance().FindMaker("Echo"));
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->IsLoaded());
    PluginLog log(path);
    ASSERT_TRUE(log.Loaded());
    EXPECT_EQ(log.Alive(), 0);
    ASSERT_NE(Create("Echo"), nullptr);
    EXPECT_EQ(log.Lines("#3 entry").size(), 1u) << "the same library, a third instance";
}

// The document has the library loaded and the effect opened before it takes
// the graph locks; the creation under them takes that effect.
TEST_F(VstHostTest, TheEffectIsPreparedAheadOfTheCreation) {
    const std::string path = Add("effect", "Echo.so");
    auto* maker = dynamic_cast<VSTContraptionMaker*>(SWContraptionFactory::Instance().FindMaker("Echo"));
    ASSERT_NE(maker, nullptr);
    maker->Prepare();
    EXPECT_TRUE(maker->IsLoaded());
    EXPECT_TRUE(maker->GetClassInfo().IsBuilt());
    PluginLog log(path);
    ASSERT_TRUE(log.Loaded());
    EXPECT_EQ(log.Lines().size(), 10u) << "entry, identity, the five switches and the three names";
    log.Clear();
    maker->Prepare();
    EXPECT_TRUE(log.Lines().empty()) << "one effect waits at a time";

    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "the prepared effect is taken";
    EXPECT_EQ(Processor(c)->GetParameterCount(), 3);
    SWContraption* d = Create("Echo");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(log.Lines("#2 entry").size(), 1u);
    EXPECT_EQ(log.Alive(), 2);
}

// Calls back before the contraption exists, and the host's answers.
TEST_F(VstHostTest, CallbacksBeforeTheContraptionAreAnsweredSafely) {
    const std::string path = Add("early", "Early.so");
    SWContraption* c = Create("Early");
    ASSERT_NE(c, nullptr);
    PluginLog log(path);
    EXPECT_EQ(log.Lines("#1 host"), (std::vector<std::string>{
                                        "#1 host 1 0 0 -> 2",     // version
                                        "#1 host 2 0 0 -> 0",     // no unique id while the entry point runs
                                        "#1 host 0 1 0.5 -> 0",   // automate from the entry point
                                        "#1 host 0 0 0.75 -> 0",  // from effOpen,
                                        "#1 host 0 0 0.75 -> 0",  // effSetProgram
                                        "#1 host 0 0 0.75 -> 0",  // and effMainsChanged
                                    }));
    // Nothing the early calls said reached the contraption.
    auto* p = Processor(c);
    EXPECT_DOUBLE_EQ(p->GetParameter(0)->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.5);

    const intptr_t id = 0x54657374 + 1;
    EXPECT_EQ(VSTAudioMasterCallback(nullptr, hostCurrentId, 0, 0, nullptr, 0.0f), id);
    EXPECT_EQ(VSTAudioMasterCallback(nullptr, hostVersion, 0, 0, nullptr, 0.0f), 2);
    EXPECT_EQ(VSTAudioMasterCallback(nullptr, hostPinConnected, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(VSTAudioMasterCallback(nullptr, 99, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(VSTAudioMasterCallback(nullptr, hostAutomate, 0, 0, nullptr, 0.3f), 0);

    // The next entry point sees 0 again while it runs, and then its own id.
    SWContraption* d = Create("Early");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(log.Lines("#2 host 2"), (std::vector<std::string>{"#2 host 2 0 0 -> 0"}));
    EXPECT_EQ(VSTAudioMasterCallback(nullptr, hostCurrentId, 0, 0, nullptr, 0.0f), id + 1);
}

TEST_F(VstHostTest, OtherEntryPointNames) {
    Add("capitalmain", "Capital.so");
    Add("pluginmain", "Linux.so");
    EXPECT_NE(Create("Capital"), nullptr);
    EXPECT_NE(Create("Linux"), nullptr);
    posting.RunPending();
    EXPECT_TRUE(boxes.shown().empty());
}

// A library that cannot be hosted: one box, once the locks are free, with
// the library's path and the reason; no contraption; the plug-in closed when
// it was opened.
TEST_F(VstHostTest, EachRefusalIsOneBoxWithThePathAndTheReason) {
    const std::string failure = "An error occurred while creating a VST Plugin contraption.";
    std::ofstream(folder.dir.path() / "Bad_text.so") << "not a library";
    struct Case {
        const char* variant;  // nullptr: the text file above
        const char* reason;
        bool closed;
        bool opened;
        bool keptLoaded;  // once given up: it holds an effect that could not be closed
    } cases[] = {
        {"noentry", "The library exports no plug-in entry point (main, Main or VSTPluginMain).", false, false, false},
        {"nullrecord", "Its entry point gave no plug-in.", false, false, false},
        {"nodispatcher", "Its entry point gave no plug-in (no dispatcher).", false, false, true},
        {"badmagic", "What its entry point gave is no VST 2 plug-in (bad magic).", true, false, false},
        {"badid", "The plug-in does not identify itself as a VST 2 plug-in (bad id).", true, false, false},
        {"toomany", "The plug-in has 100000 outputs; at most 256 are supported.", true, false, false},
        {"huge", "The plug-in has 5000 parameters; at most 4096 are supported.", true, false, false},
        {nullptr, "The library could not be loaded: file too short", false, false, false},
        {"unresolved", "The library could not be loaded: undefined symbol: testvst_missing", false, false, false},
        {"throwentry", "The plug-in failed with an exception: no licence for this machine", false, false, true},
        {"throwopen", "The plug-in failed with an exception: effOpen failed", false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant ? k.variant : "text");
        const std::string file = std::string("Bad_") + (k.variant ? k.variant : "text") + ".so";
        const std::string type = VSTContraptionMaker::TypeNameOf(file);
        const std::string path = k.variant ? Add(k.variant, file) : (folder.dir.path() / file).string();
        if (!k.variant) scanned.Scan(folder.Path());
        // A library without an entry point is not listed; made all the same, it is refused.
        std::optional<VSTContraptionMaker> unlisted;
        if (!SWContraptionFactory::Instance().FindMaker(type)) {
            unlisted.emplace(type, path);
            SWContraptionFactory::Instance().RegisterMaker(*unlisted);
        }
        boxes.clear();
        EXPECT_EQ(Create(type), nullptr);
        EXPECT_TRUE(boxes.shown().empty()) << "not while creating";
        EXPECT_EQ(posting.RunPending(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        const auto box = boxes.shown()[0];
        EXPECT_EQ(box.caption, "Unsupported VST Plugin");
        EXPECT_EQ(box.text, failure + "\n\n" + path + "\n" + k.reason);
        EXPECT_EQ(box.icon, plat::MsgIcon::Warning);
        PluginLog log(path);
        if (k.closed) {
            EXPECT_EQ(log.Lines("#1 disp 1 "), (std::vector<std::string>{"#1 disp 1 0 0 0"}));
            EXPECT_EQ(log.Alive(), 0);
        } else {
            EXPECT_TRUE(log.Lines("#1 disp 1 ").empty()) << "a plug-in that threw is not called again";
        }
        EXPECT_EQ(log.Lines("#1 disp 0 ").size(), k.opened ? 1u : 0u);
    }
    EXPECT_EQ(boxes.underLock, 0);
    EXPECT_EQ(doc->GetContraptionCount(), 0);

    // The next try is a try like the first, and is told again.
    boxes.clear();
    EXPECT_EQ(Create("Bad_throwentry"), nullptr);
    EXPECT_EQ(posting.RunPending(), 1);
    EXPECT_EQ(boxes.shown().size(), 1u);

    // Given up, a library is unloaded, but one that holds an effect nothing
    // could close (it had no dispatcher, or it threw): that lives on in it.
    ReleaseVSTPluginMakers();
    for (const Case& k : cases) {
        if (!k.variant) continue;
        const std::string path = (folder.dir.path() / (std::string("Bad_") + k.variant + ".so")).string();
        EXPECT_EQ(PluginLog(path).Loaded(), k.keptLoaded) << k.variant;
    }
}

// Only a library this program can load whose symbol table shows an entry
// point is listed (one whose section headers were stripped among them): not
// the shared core of a plug-in family, nor a file that cannot be read as such
// a library (cut short, no ELF, empty, for another machine or the other word
// size, a folder, a pipe, a dangling link). A link to a library is the
// library: listed once, under the file's own name when both stand in the
// folder. Nothing is loaded.
TEST_F(VstHostTest, OnlyLoadableLibrariesWithAnEntryPointAreListed) {
    namespace fs = std::filesystem;
    const fs::path dir = folder.dir.path();
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    const std::string effect = testkit::FileBytes(Built("effect"));
    ASSERT_GT(effect.size(), 200u);
    std::string foreign = effect;
    elftest::Put(foreign, elftest::kMachineAt, elftest::ForeignMachine(), 2, elftest::OwnIdentity().big);

    folder.Add("effect", "Real.so");
    folder.Add("effect", "Family/Member.so");
    folder.Add("noentry", "Core.so");
    write("Cut.so", effect.substr(0, 200));
    write("NotElf.so", "not a library\n");
    write("Empty.so", "");
    write("Foreign.so", foreign);
    write("OtherWordSize.so", elftest::OtherWordSizeElf({{"main", 1, true}}));
    write("Stripped.so", elftest::WithoutSectionHeaders(effect));
    write("StrippedCore.so", elftest::WithoutSectionHeaders(testkit::FileBytes(Built("noentry"))));
    fs::create_directory(dir / "x.so");
    fs::create_symlink(dir / "Real.so", dir / "Alias.so");
    PluginFolder elsewhere;
    fs::create_symlink(elsewhere.Add("effect", "Elsewhere.so"), dir / "Outside.so");
    fs::create_symlink(dir / "Gone.so", dir / "Dangling.so");
    ASSERT_EQ(mkfifo((dir / "Pipe.so").c_str(), 0600), 0);
    // Unreadable to a user; who may read anything (root) reads it and lists it.
    folder.Add("effect", "Locked.so");
    fs::permissions(dir / "Locked.so", fs::perms::none);
    const bool lockedReadable = access((dir / "Locked.so").c_str(), R_OK) == 0;

    ASSERT_TRUE(scanned.Scan(folder.Path()));
    std::vector<std::string> captions;
    const TMenuItem& items = scanned.menu.Items();
    for (int i = 0; i < items.Count(); ++i) captions.push_back(items.Items(i)->Caption());
    std::vector<std::string> expected = {"Family", "Outside", "Real", "Stripped"};
    if (lockedReadable) expected.insert(expected.begin() + 1, "Locked");
    EXPECT_EQ(captions, expected);
    ASSERT_EQ(items.Items(0)->Count(), 1);
    EXPECT_EQ(items.Items(0)->Items(0)->Caption(), "Member");

    SWContraptionFactory& f = SWContraptionFactory::Instance();
    for (const char* unlisted :
         {"Core", "StrippedCore", "Cut", "NotElf", "Empty", "Foreign", "OtherWordSize", "x", "Alias", "Dangling", "Pipe"})
        EXPECT_EQ(f.FindMaker(unlisted), nullptr) << unlisted;
    auto* real = dynamic_cast<VSTContraptionMaker*>(f.FindMaker("Real"));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->GetLibraryPath(), (dir / "Real.so").string());
    auto* outside = dynamic_cast<VSTContraptionMaker*>(f.FindMaker("Outside"));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->GetLibraryPath(), (dir / "Outside.so").string()) << "by the link's path";
    EXPECT_EQ(VSTPluginMakers().size(), lockedReadable ? 5u : 4u);
    for (VSTContraptionMaker* m : VSTPluginMakers()) EXPECT_FALSE(m->IsLoaded()) << m->GetTypeName();
    EXPECT_FALSE(PluginLog(folder.Path() + "/Core.so").Loaded()) << "read, not loaded";

    // What is listed can be made.
    EXPECT_NE(Create("Real"), nullptr);
    EXPECT_NE(Create("Outside"), nullptr);
    EXPECT_NE(Create("Stripped"), nullptr);
    posting.RunPending();
    EXPECT_TRUE(boxes.shown().empty());
}

// A document that names broken libraries: one box for each library (not for
// each line), each with the library's path and the reason, and saying that
// the document opens without it, untitled, so that a save keeps the file
// that holds its lines. The rest of the document opens.
TEST_F(VstHostTest, ADocumentTellsEachRefusedLibraryOnce) {
    Add("effect", "Echo.so");
    const char* broken[] = {"badmagic", "nodispatcher", "badid", "throwentry", "huge"};
    for (const char* b : broken) Add(b, std::string("Bad_") + b + ".so");
    ASSERT_NE(Create("Echo"), nullptr);
    std::string text = doc->WriteToString();
    const std::size_t at = text.find("\tEcho\tEcho_1\t");
    ASSERT_NE(at, std::string::npos);
    const std::string line = text.substr(at, text.find('\n', at) - at + 1);
    std::string lines;
    for (const char* b : broken) {
        const std::string type = std::string("Bad_") + b;
        for (int n = 1; n <= (b == broken[0] ? 2 : 1); ++n) {
            std::string l = line;
            l.replace(0, 12, "\t" + type + "\t" + type + "_" + std::to_string(n) + "\t");
            lines += l;
        }
    }
    text.insert(at + line.size(), lines);
    const std::string file = (folder.dir.path() / "broken.swh").string();
    std::ofstream(file) << text;

    boxes.clear();
    EXPECT_TRUE(doc->OpenPath(file));
    EXPECT_EQ(posting.RunPending(), 1) << "one task shows them one after another";
    ASSERT_EQ(boxes.shown().size(), 5u) << "one for each library";
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string path = (folder.dir.path() / (std::string("Bad_") + broken[i] + ".so")).string();
        const std::string shown = boxes.shown()[i].text;
        EXPECT_EQ(boxes.shown()[i].caption, "Unsupported VST Plugin");
        EXPECT_EQ(shown.rfind("An error occurred while creating a VST Plugin contraption.\n\n" + path + "\n", 0), 0u)
            << shown;
        EXPECT_NE(shown.find("\n\nThe document has been opened without it, as an untitled document"),
                  std::string::npos)
            << shown;
    }
    EXPECT_EQ(boxes.underLock, 0);
    EXPECT_EQ(doc->GetContraptionCount(), 1);
    EXPECT_TRUE(doc->IsUntitled());

    // Made from the New menu afterwards, the box says nothing of a document.
    boxes.clear();
    EXPECT_EQ(Create("Bad_badid"), nullptr);
    posting.RunPending();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text.find("document"), std::string::npos);
}

// A plug-in that throws does not take the document with it: the document
// opens with everything else, connections and controllers too, untitled, so
// that saving it cannot drop the plug-in's line from the file.
TEST_F(VstHostTest, ADocumentOpensWithoutAPluginThatThrows) {
    Add("effect", "Echo.so");
    Add("throwentry", "Licensed.so");
    SWContraption* a = Create("Echo");
    SWContraption* b = Create("Echo");
    SWContraption* c = Create("Echo");
    ASSERT_TRUE(a && b && c);
    Processor(b)->GetParameter(1)->SetValue(0.75);
    ASSERT_TRUE(doc->Connect(*a, 0, *b, 0));
    ASSERT_TRUE(doc->Connect(*a, 1, *c, 1));
    // The third stands for a plug-in that threw once the document was saved.
    std::string text = doc->WriteToString();
    for (std::size_t at; (at = text.find("Echo_3")) != std::string::npos;) text.replace(at, 6, "Licensed_1");
    const std::size_t line = text.find("\tEcho\tLicensed_1\t");
    ASSERT_NE(line, std::string::npos) << text;
    text.replace(line, 6, "\tLicensed\t");
    const std::string file = (folder.dir.path() / "patch.swh").string();
    std::ofstream(file) << text;

    boxes.clear();
    EXPECT_TRUE(doc->OpenPath(file));
    EXPECT_EQ(posting.RunPending(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Unsupported VST Plugin");
    EXPECT_EQ(boxes.shown()[0].text, "An error occurred while creating a VST Plugin contraption.\n\n" +
                                         (folder.dir.path() / "Licensed.so").string() +
                                         "\nThe plug-in failed with an exception: no licence for this machine"
                                         "\n\nThe document has been opened without it, as an untitled document, "
                                         "so that saving it cannot replace the original file.");
    EXPECT_EQ(doc->GetContraptionCount(), 2);
    SWContraption* first = SWContraptionFactory::Instance().FindContraption("Echo_1");
    SWContraption* second = SWContraptionFactory::Instance().FindContraption("Echo_2");
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(Processor(second)->GetParameter(1)->GetValue(), 0.75);
    SWContraption::Connection joined;
    ASSERT_TRUE(second->GetConnection(0, joined));
    EXPECT_EQ(joined.source, first);
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_FALSE(doc->IsModified());
}

// Sound: the changed parameters first, then the plug-in on copies of its
// inlets; the shared silent block and the source's outlet stay as they were.
TEST_F(VstHostTest, ReplacingProcessGetsCopiesOfItsInlets) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    testkit::Rig rig(*p);
    MGSignal& in = rig.Feed(0);
    for (unsigned i = 0; i < MGBlockSize; ++i) in[i] = 0.001f * float(i);

    PluginLog log(path);
    log.Clear();
    p->GetParameter(1)->SetValue(1.0);  // gain 2
    p->GetParameter(2)->SetValue(0.125);
    rig.Render(2);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"#1 set 1 1", "#1 set 2 0.125", "#1 replace 256"}));
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        EXPECT_FLOAT_EQ(rig.Out(0)[MGBlockSize + i], 0.002f * float(i) + 0.125f) << i;
        EXPECT_FLOAT_EQ(rig.Out(1)[MGBlockSize + i], 0.125f) << "the silent inlet reads 0";
    }
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        ASSERT_EQ(MGSilentSignal[i], 0.0f) << "the plug-in wrote into its inputs: only the copies";
        ASSERT_FLOAT_EQ(in[i], 0.001f * float(i));
    }

    // Values the plug-in cannot take: a document's 7 goes as 1, NaN not at all.
    log.Clear();
    p->GetParameter(1)->SetValue(7.0);
    p->GetParameter(2)->SetValue(std::numeric_limits<double>::quiet_NaN());
    rig.Render(1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"#1 set 1 1", "#1 replace 256"}));

    // What is not a finite number leaves as silence.
    in.Fill(std::numeric_limits<float>::infinity());
    rig.Forget();
    rig.Render(1);
    EXPECT_TRUE(testkit::AllFinite(rig.Out(0)));
    EXPECT_EQ(testkit::Peak(rig.Out(0)), 0.0f);

    // No allocation on the audio path, parameter changes included.
    p->GetParameter(2)->SetValue(0.5);
    AllocCounter count;
    rig.context.ProcessBlock();
    EXPECT_EQ(count.Allocations(), 0);
}

TEST_F(VstHostTest, AccumulatingProcessStartsFromSilenceEachBlock) {
    const std::string path = Add("accumulate", "Adder.so");
    SWContraption* c = Create("Adder");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    EXPECT_FALSE(p->CanReplace());
    testkit::Rig rig(*p);
    rig.Render(3);
    for (size_t i = 0; i < rig.Out(0).size(); ++i) ASSERT_FLOAT_EQ(rig.Out(0)[i], 0.25f) << i;
    PluginLog log(path);
    EXPECT_EQ(log.Lines("#1 process"), (std::vector<std::string>{"#1 process 256"}));
    EXPECT_TRUE(log.Lines("#1 replace").empty());
}

TEST_F(VstHostTest, ManyInletsAndOutlets) {
    Add("manyio", "Wide.so");
    SWContraption* c = Create("Wide");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetInletCount(), 3);
    ASSERT_EQ(c->GetOutletCount(), 40);
    VSTSignalProcessor* p = Processor(c);
    ASSERT_EQ(p->GetParameterCount(), 20);
    testkit::Rig rig(*p);
    for (int k = 0; k < 3; ++k) rig.Feed(k, float(k + 1));
    rig.Render(1);
    for (int o = 0; o < 40; ++o) EXPECT_FLOAT_EQ(rig.Out(o)[7], float(o % 3 + 1) + 0.25f) << "outlet " << o;
}

// Reset switches the plug-in off and on and sends what changed meanwhile.
TEST_F(VstHostTest, ResetSwitchesOffAndOn) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    PluginLog log(path);
    log.Clear();
    p->GetParameter(0)->SetValue(0.75);
    p->Reset();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"#1 disp 12 0 0 0", "#1 disp 12 0 1 0", "#1 set 0 0.75"}));
    EXPECT_FALSE(p->GetParameter(0)->IsChanged());
}

// The plug-in reports its own changes: the property takes the plug-in's own
// value, read back on the user-interface thread, without being sent back,
// and no preset is current any more. On the user-interface thread that
// follows as soon as the plug-in has returned; from processing or any other
// thread at the automation timer's next tick.
TEST_F(VstHostTest, AutomationFromEveryThread) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    VstEffectRecord* e = p->GetEffect();
    PluginLog log(path);

    c->StorePreset(0);
    log.AutomateNow(1, 0.8f);
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.5) << "nothing read inside the plug-in's call";
    EXPECT_EQ(c->GetCurrentPreset(), 0);
    EXPECT_EQ(posting.RunPending(), 1);
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.800000011920929);
    EXPECT_FALSE(p->GetParameter(1)->IsChanged());
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // Indices out of range change nothing.
    c->StorePreset(0);
    VSTAudioMasterCallback(e, hostAutomate, 3, 0, nullptr, 0.1f);
    VSTAudioMasterCallback(e, hostAutomate, -1, 0, nullptr, 0.1f);
    posting.RunPending();
    EXPECT_EQ(c->GetCurrentPreset(), 0);
    EXPECT_FALSE(p->IsAutomationPending());

    // A value of the host's own that waits to be sent is newer than what the
    // plug-in reported before it.
    log.AutomateNow(0, 0.0625f);
    p->GetParameter(0)->SetValue(0.375);
    posting.RunPending();
    EXPECT_DOUBLE_EQ(p->GetParameter(0)->GetValue(), 0.375);
    EXPECT_TRUE(p->GetParameter(0)->IsChanged());
    p->Process();

    // From inside processing.
    c->StorePreset(0);
    {
        testkit::Rig rig(*p);
        log.AutomateInNextProcess(2, 0.875f);
        rig.Render(1);
        EXPECT_EQ(posting.RunPending(), 0) << "nothing posted from processing";
        EXPECT_EQ(c->GetCurrentPreset(), 0) << "no window work inside processing";
        EXPECT_TRUE(p->IsAutomationPending());
        vsthost::ApplyPendingAutomation();
        EXPECT_DOUBLE_EQ(p->GetParameter(2)->GetValue(), 0.875);
        log.Clear();
        rig.Render(1);
        EXPECT_TRUE(log.Lines("#1 set").empty()) << "not sent back";
    }
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_FALSE(p->IsAutomationPending());

    // From a thread of the plug-in's own.
    c->StorePreset(1);
    std::thread([&log] { log.AutomateNow(0, 0.5f); }).join();
    EXPECT_EQ(posting.RunPending(), 0);
    EXPECT_EQ(c->GetCurrentPreset(), 1);
    vsthost::ApplyPendingAutomation();
    EXPECT_DOUBLE_EQ(p->GetParameter(0)->GetValue(), 0.5);
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // A record that is gone is not found.
    doc->DeleteContraption(c);
    EXPECT_EQ(vsthost::Find(e), nullptr);
    EXPECT_EQ(VSTAudioMasterCallback(e, hostAutomate, 0, 0, nullptr, 0.5f), 0);
}

// Plug-ins that tell the host the value they show (-4.5 dB, not 0..1), from
// their processing or their editor: the property takes the plug-in's own
// 0..1 value, so the document gives the plug-in back what it had, and the
// sound is the same after reopening.
TEST_F(VstHostTest, PlainValuesReportedByThePluginAreReadBack) {
    const std::string path = Add("plain", "Loud.so");
    SWContraption* c = Create("Loud");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    PluginLog log(path);
    log.AutomateInNextProcess(1, 0.40625f);  // told as -4.5
    p->Process();
    vsthost::ApplyPendingAutomation();
    log.AutomateNow(2, 0.5625f);  // told as 3
    posting.RunPending();
    EXPECT_EQ(log.Lines("#1 host"), (std::vector<std::string>{"#1 host 0 1 -4.5 -> 0", "#1 host 0 2 3 -> 0"}));
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.40625);
    EXPECT_DOUBLE_EQ(p->GetParameter(2)->GetValue(), 0.5625);
    c->StorePreset(3);
    EXPECT_EQ(c->PresetClipboardText(3), "preset: Loud { 0.25, 0.40625, 0.5625 }");

    auto render = [&](VSTSignalProcessor& q) {
        testkit::Rig rig(q);
        MGSignal& in = rig.Feed(0);
        for (unsigned i = 0; i < MGBlockSize; ++i) in[i] = 0.001f * float(i);
        rig.Render(2);
        return rig.Out(0);
    };
    const std::vector<float> before = render(*p);

    const std::string text = doc->WriteToString();
    EXPECT_NE(text.find("\tLoud\tLoud_1\t{ 0.25, 0.40625, 0.5625 }\t"), std::string::npos) << text;
    log.Clear();
    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(text, changed));
    SWContraption* again = SWContraptionFactory::Instance().FindContraption("Loud_1");
    ASSERT_NE(again, nullptr);
    const std::vector<float> after = render(*Processor(again));
    EXPECT_EQ(log.Lines("#2 set"), (std::vector<std::string>{"#2 set 0 0.25", "#2 set 1 0.40625", "#2 set 2 0.5625"}));
    EXPECT_EQ(after, before);
}

// A plug-in without getParameter: the value it reports stands, when it is one
// (within 0..1).
TEST_F(VstHostTest, WithoutGetParameterTheReportedValueStandsIn) {
    const std::string path = Add("nogetparam", "Blind.so");
    SWContraption* c = Create("Blind");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    PluginLog log(path);
    log.AutomateNow(1, 0.75f);
    posting.RunPending();
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.75);
    c->StorePreset(0);
    VSTAudioMasterCallback(p->GetEffect(), hostAutomate, 1, 0, nullptr, 5.0f);
    VSTAudioMasterCallback(p->GetEffect(), hostAutomate, 2, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
    posting.RunPending();
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.75) << "no value of 0..1";
    EXPECT_DOUBLE_EQ(p->GetParameter(2)->GetValue(), 0.0);
    EXPECT_EQ(c->GetCurrentPreset(), -1) << "yet the plug-in changed";
}

// Opening a document gets each plug-in ready before the graph locks are
// taken: its entry point and effOpen run while the audio could go on.
namespace {
std::vector<std::string> g_lockedAt;
void ProbeGraphLock(const char* where) {
    bool free = false;
    std::thread probe([&] {
        free = SWGlobalGraphLock().TryLock();
        if (free) SWGlobalGraphLock().Unlock();
    });
    probe.join();
    g_lockedAt.push_back(std::string(where) + (free ? " free" : " locked"));
}
}  // namespace

TEST_F(VstHostTest, ReadingADocumentOpensPluginsOutsideTheLocks) {
    const std::string path = Add("effect", "Echo.so");
    ASSERT_NE(Create("Echo"), nullptr);
    const std::string text = doc->WriteToString();
    PluginLog log(path);
    g_lockedAt.clear();
    log.SetHook(ProbeGraphLock);
    bool changed = false;
    EXPECT_TRUE(doc->ReadFromString(text, changed));
    log.SetHook(nullptr);
    EXPECT_EQ(g_lockedAt, (std::vector<std::string>{"entry free", "open free"}));
    EXPECT_NE(SWContraptionFactory::Instance().FindContraption("Echo_1"), nullptr);
}

// Presets and the document carry the parameters; the plug-in gets them back.
TEST_F(VstHostTest, PresetsAndTheDocumentRoundTrip) {
    const std::string path = Add("effect", "Echo.so");
    Add("noparams", "Bare.so");
    SWContraption* c = Create("Echo");
    SWContraption* bare = Create("Bare");
    ASSERT_TRUE(c && bare);
    VSTSignalProcessor* p = Processor(c);
    p->GetParameter(0)->SetValue(0.125);
    p->GetParameter(1)->SetValue(0.75);
    c->StorePreset(2);
    EXPECT_EQ(c->PresetClipboardText(2), "preset: Echo { 0.125, 0.75, 0.25 }");
    p->GetParameter(1)->SetValue(0.375);
    c->ClearCurrentPreset();
    c->RecallPreset(2);
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.75);
    EXPECT_TRUE(p->GetParameter(1)->IsChanged()) << "sent at the next block";
    p->GetParameter(2)->SetValue(0.0625);
    p->Process();

    const std::string text = doc->WriteToString();
    EXPECT_NE(text.find("\tEcho\tEcho_1\t{ 0.125, 0.75, 0.0625 }\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tBare\tBare_1\t{  }\t"), std::string::npos) << text;

    PluginLog log(path);
    log.Clear();
    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(text, changed)) << text;
    EXPECT_EQ(log.Lines("#1"), (std::vector<std::string>{"#1 disp 1 0 0 0"})) << "the old instance closed";
    SWContraption* again = SWContraptionFactory::Instance().FindContraption("Echo_1");
    ASSERT_NE(again, nullptr);
    VSTSignalProcessor* q = Processor(again);
    EXPECT_DOUBLE_EQ(q->GetParameter(0)->GetValue(), 0.125);
    EXPECT_DOUBLE_EQ(q->GetParameter(1)->GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(q->GetParameter(2)->GetValue(), 0.0625);
    EXPECT_TRUE(again->IsPresetStored(2));
    EXPECT_NE(SWContraptionFactory::Instance().FindContraption("Bare_1"), nullptr);
    // The plug-in gets the document's values at its next block.
    q->Process();
    std::vector<std::string> sent = Without(log.Lines("#2"), "disp");
    EXPECT_EQ(sent, (std::vector<std::string>{"#2 entry", "#2 set 0 0.125", "#2 set 1 0.75", "#2 set 2 0.0625",
                                              "#2 replace 256"}));
}

// A value the plug-in sets itself, such as 1/3 (one step of a three-way
// choice), comes back bit for bit from the document, from a preset and from
// the preset clipboard, so the plug-in is given the very float it had.
TEST_F(VstHostTest, APluginsOwnValueIsSavedBitForBit) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    PluginLog log(path);
    const float third = 1.0f / 3.0f;
    log.AutomateNow(0, third);
    log.AutomateNow(2, 2.0f / 3.0f);
    posting.RunPending();
    ASSERT_EQ(p->GetParameter(0)->GetValue(), double(third));
    c->StorePreset(5);
    EXPECT_EQ(c->PresetClipboardText(5), "preset: Echo { 0.33333334, 0.5, 0.6666667 }");
    c->CopyPreset(5);
    SWContraption* other = Create("Echo");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->PastePreset(0));
    other->RecallPreset(0);
    EXPECT_EQ(Processor(other)->GetParameter(0)->GetValue(), double(third));
    doc->DeleteContraption(other);

    const std::string file = (folder.dir.path() / "third.swh").string();
    dialogs.saveNames.push_back(file);
    ASSERT_TRUE(doc->SaveAs());
    const std::string text = testkit::FileBytes(file);
    EXPECT_NE(text.find("\tEcho\tEcho_1\t{ 0.33333334, 0.5, 0.6666667 }\t{ {  }, {  }, {  }, {  }, {  }, "
                        "{ 0.33333334, 0.5, 0.6666667 }"),
              std::string::npos)
        << text;

    log.Clear();
    ASSERT_TRUE(doc->OpenPath(file));
    SWContraption* again = SWContraptionFactory::Instance().FindContraption("Echo_1");
    ASSERT_NE(again, nullptr);
    VSTSignalProcessor* q = Processor(again);
    EXPECT_EQ(q->GetParameter(0)->GetValue(), double(third));
    EXPECT_EQ(q->GetParameter(2)->GetValue(), double(2.0f / 3.0f));
    EXPECT_EQ(log.Lines("#3 set"), (std::vector<std::string>{"#3 set 0 0.333333343", "#3 set 1 0.5",
                                                               "#3 set 2 0.666666687"}))
        << "the plug-in gets its own floats back";
    again->RecallPreset(5);
    EXPECT_EQ(q->GetParameter(2)->GetValue(), double(2.0f / 3.0f));
}
