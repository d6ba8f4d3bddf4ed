// Hosting the project's test plug-ins: the scan into the New menu, creation
// with its call order and the host's answers, failures shown once the graph
// locks are free, parameters as properties, sound, Reset, automation from
// every thread, presets and the document round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "core/document/GraphLocks.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/vst/VSTHost.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/common/RenderKit.h"
#include "tests/modules/vst/VstTestKit.h"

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

// One outlet of a fixed block, for feeding a plug-in's inlets.
class BlockSource : public MGDynSigPipe {
public:
    BlockSource() : MGDynSigPipe(nullptr, 0, 1) {}
    void Process() override { OutletSignal(0).Copy(block); }
    MGSignal block;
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
    ScanVSTPluginFolder(folder.Path(), ".so", again.Items(), [](TObject*) {}, found);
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

// A library that cannot be hosted: its boxes in order, once the locks are
// free; no contraption; the plug-in closed when it was opened.
TEST_F(VstHostTest, FailuresAreShownAfterTheLocks) {
    const std::string failure = "An error occured while creating a VST Plugin contraption.";
    struct Case {
        const char* variant;
        const char* firstCaption;
        const char* firstText;  // nullptr: only the failure box
        bool closed;
    } cases[] = {
        {"noentry", "", "main didn't return a ptr", false},
        {"nullrecord", "", "no dispatcher", false},
        {"nodispatcher", "", "no dispatcher", false},
        {"badmagic", "", "bad magic", true},
        {"badid", "", "bad id", true},
        {"toomany", nullptr, nullptr, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant);
        const std::string file = std::string("Bad_") + k.variant + ".so";
        const std::string path = Add(k.variant, file);
        boxes.clear();
        EXPECT_EQ(Create(VSTContraptionMaker::TypeNameOf(file)), nullptr);
        EXPECT_TRUE(boxes.shown().empty()) << "not while creating";
        EXPECT_EQ(posting.RunPending(), 1);
        auto shown = boxes.shown();
        ASSERT_EQ(shown.size(), k.firstText ? 2u : 1u);
        if (k.firstText) {
            EXPECT_EQ(shown[0].caption, k.firstCaption);
            EXPECT_EQ(shown[0].text, k.firstText);
        }
        EXPECT_EQ(shown.back().caption, "Unsupported VST Plugin");
        EXPECT_EQ(shown.back().text, failure);
        EXPECT_EQ(shown.back().icon, plat::MsgIcon::Warning);
        PluginLog log(path);
        if (k.closed) {
            EXPECT_EQ(log.Lines("#1 disp 1 "), (std::vector<std::string>{"#1 disp 1 0 0 0"}));
            EXPECT_EQ(log.Alive(), 0);
        }
        EXPECT_TRUE(log.Lines("#1 disp 0 ").empty()) << "never opened";
    }
    // A file that is no library at all.
    const auto broken = folder.dir.path() / "Broken.so";
    std::ofstream(broken) << "not a library";
    scanned.Scan(folder.Path());
    boxes.clear();
    EXPECT_EQ(Create("Broken"), nullptr);
    posting.RunPending();
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "bad dll handle");
    EXPECT_EQ(shown[0].text, broken.string());
    EXPECT_EQ(shown[1].caption, "Unsupported VST Plugin");
    EXPECT_EQ(boxes.underLock, 0);
    EXPECT_EQ(doc->GetContraptionCount(), 0);
}

// Sound: the changed parameters first, then the plug-in on copies of its
// inlets; the shared silent block and the source's outlet stay as they were.
TEST_F(VstHostTest, ReplacingProcessGetsCopiesOfItsInlets) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    testkit::RenderRig rig(*p);
    BlockSource source;
    for (unsigned i = 0; i < MGBlockSize; ++i) source.block[i] = 0.001f * float(i);
    source.SetContext(&rig.context);
    rig.context.Connect(&source, 0, p, 0);
    rig.context.RebuildOrder();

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
        ASSERT_FLOAT_EQ(source.OutletSignal(0)[i], 0.001f * float(i));
    }

    // Values the plug-in cannot take: a document's 7 goes as 1, NaN not at all.
    log.Clear();
    p->GetParameter(1)->SetValue(7.0);
    p->GetParameter(2)->SetValue(std::numeric_limits<double>::quiet_NaN());
    rig.Render(1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"#1 set 1 1", "#1 replace 256"}));

    // What is not a finite number leaves as silence.
    source.block.Fill(std::numeric_limits<float>::infinity());
    rig.Forget();
    rig.Render(1);
    EXPECT_TRUE(testkit::AllFinite(rig.Out(0)));
    EXPECT_EQ(testkit::Peak(rig.Out(0)), 0.0f);

    // No allocation on the audio path, parameter changes included.
    p->GetParameter(2)->SetValue(0.5);
    AllocCounter count;
    rig.context.ProcessBlock();
    EXPECT_EQ(count.Allocations(), 0);
    source.SetContext(nullptr);
}

TEST_F(VstHostTest, AccumulatingProcessStartsFromSilenceEachBlock) {
    const std::string path = Add("accumulate", "Adder.so");
    SWContraption* c = Create("Adder");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    EXPECT_FALSE(p->CanReplace());
    testkit::RenderRig rig(*p);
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
    testkit::RenderRig rig(*p);
    BlockSource sources[3];
    for (int k = 0; k < 3; ++k) {
        sources[k].block.Fill(float(k + 1));
        sources[k].SetContext(&rig.context);
        rig.context.Connect(&sources[k], 0, p, k);
    }
    rig.context.RebuildOrder();
    rig.Render(1);
    for (int o = 0; o < 40; ++o) EXPECT_FLOAT_EQ(rig.Out(o)[7], float(o % 3 + 1) + 0.25f) << "outlet " << o;
    for (auto& s : sources) s.SetContext(nullptr);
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

// The plug-in reports its own changes: the property takes the value without
// being sent back; the current preset is cleared at once on the
// user-interface thread, later from processing or any other thread.
TEST_F(VstHostTest, AutomationFromEveryThread) {
    const std::string path = Add("effect", "Echo.so");
    SWContraption* c = Create("Echo");
    ASSERT_NE(c, nullptr);
    VSTSignalProcessor* p = Processor(c);
    VstEffectRecord* e = p->GetEffect();

    c->StorePreset(0);
    EXPECT_EQ(VSTAudioMasterCallback(e, hostAutomate, 1, 0, nullptr, 0.8f), 0);
    EXPECT_DOUBLE_EQ(p->GetParameter(1)->GetValue(), 0.800000011920929);
    EXPECT_FALSE(p->GetParameter(1)->IsChanged());
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // Indices out of range and values that are no number change nothing.
    c->StorePreset(0);
    VSTAudioMasterCallback(e, hostAutomate, 3, 0, nullptr, 0.1f);
    VSTAudioMasterCallback(e, hostAutomate, -1, 0, nullptr, 0.1f);
    VSTAudioMasterCallback(e, hostAutomate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(c->GetCurrentPreset(), 0);
    EXPECT_DOUBLE_EQ(p->GetParameter(0)->GetValue(), 0.25);

    // From inside processing.
    {
        testkit::RenderRig rig(*p);
        PluginLog log(path);
        log.AutomateInNextProcess(2, 0.875f);
        rig.Render(1);
        EXPECT_DOUBLE_EQ(p->GetParameter(2)->GetValue(), 0.875);
        EXPECT_EQ(c->GetCurrentPreset(), 0) << "no window work inside processing";
        EXPECT_TRUE(p->IsAutomationPending());
        log.Clear();
        rig.Render(1);
        EXPECT_TRUE(log.Lines("#1 set").empty()) << "not sent back";
    }
    vsthost::ApplyPendingAutomation();
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_FALSE(p->IsAutomationPending());

    // From a thread of the plug-in's own.
    c->StorePreset(1);
    std::thread([e] { VSTAudioMasterCallback(e, hostAutomate, 0, 0, nullptr, 0.5f); }).join();
    EXPECT_DOUBLE_EQ(p->GetParameter(0)->GetValue(), 0.5);
    EXPECT_EQ(c->GetCurrentPreset(), 1);
    vsthost::ApplyPendingAutomation();
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // A record that is gone is not found.
    doc->DeleteContraption(c);
    EXPECT_EQ(vsthost::Find(e), nullptr);
    EXPECT_EQ(VSTAudioMasterCallback(e, hostAutomate, 0, 0, nullptr, 0.5f), 0);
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
