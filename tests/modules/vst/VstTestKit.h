#pragma once
// What the plug-in host tests share: a plug-in folder of their own filled
// with copies of the project's test plug-ins, the call log each test plug-in
// keeps, and a document with the seams in memory and the boxes that creation
// shows after it is done.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "modules/vst/VSTPluginMenu.h"
#include "modules/vst/VSTSignalProcessor.h"
#include "platform/forms/Menus.h"
#include "platform/seams/posting.h"
#include "tests/TempDir.h"
#include "tests/core/patch/PatchTestKit.h"

namespace vsttest {

// The built test plug-in of a variant ("effect", "editor", ...).
inline std::string Built(const std::string& variant) { return std::string(SW_TEST_VST_DIR) + "/tv_" + variant + ".so"; }

// A plug-in folder: copies of test plug-ins under names of the test's choice.
class PluginFolder {
public:
    // Copies the variant to the relative path (folders made as needed).
    std::string Add(const std::string& variant, const std::string& relative) {
        const std::filesystem::path to = dir.path() / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(Built(variant), to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }
    std::string Path() const { return dir.str(); }

    testkit::TempDir dir;
};

// The log of a loaded test plug-in: one line per call ("#1 disp 0 0 0 0",
// "#1 host 1 0 0 -> 2", "#1 set 1 0.5", "#1 replace 256").
class PluginLog {
public:
    // The plug-in the host has loaded; with load, it is loaded now when it is
    // not yet (the host's load then finds it).
    explicit PluginLog(const std::string& path, bool load = false) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | (load ? 0 : RTLD_NOLOAD));
        if (!handle_) return;
        text_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "testvst_log"));
        clear_ = reinterpret_cast<void (*)()>(dlsym(handle_, "testvst_clear_log"));
        alive_ = reinterpret_cast<int (*)()>(dlsym(handle_, "testvst_alive"));
        automate_ = reinterpret_cast<void (*)(int, int, float)>(dlsym(handle_, "testvst_automate"));
        hook_ = reinterpret_cast<void (*)(void (*)(const char*))>(dlsym(handle_, "testvst_set_hook"));
    }
    ~PluginLog() {
        if (handle_) dlclose(handle_);
    }
    PluginLog(const PluginLog&) = delete;
    PluginLog& operator=(const PluginLog&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        if (!text_) return lines;
        std::istringstream in(text_());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The lines that start with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> all = Lines(), some;
        for (const std::string& l : all)
            if (l.rfind(prefix, 0) == 0) some.push_back(l);
        return some;
    }
    void Clear() const {
        if (clear_) clear_();
    }
    int Alive() const { return alive_ ? alive_() : -1; }
    // The plug-in changes a parameter of its own and tells the host: now on
    // this thread (the instance made last), in its next process call, or in
    // the next idle call of its open editor. The "plain" variants tell it the
    // value they show, -24 + 48 x value, instead of the value.
    void AutomateNow(int index, float value) const { Automate(0, index, value); }
    void AutomateInNextProcess(int index, float value) const { Automate(1, index, value); }
    void AutomateInNextIdle(int index, float value) const { Automate(2, index, value); }
    // Called with "entry" and "open" when the plug-in gets there (none: no more).
    void SetHook(void (*hook)(const char* where)) const {
        if (hook_) hook_(hook);
    }

private:
    void* handle_ = nullptr;
    const char* (*text_)() = nullptr;
    void (*clear_)() = nullptr;
    int (*alive_)() = nullptr;
    void (*automate_)(int, int, float) = nullptr;
    void (*hook_)(void (*)(const char*)) = nullptr;

    void Automate(int when, int index, float value) const {
        if (automate_) automate_(when, index, value);
    }
};

// The plug-in makers of a scan, gone with the test (their libraries unloaded).
class ScannedMakers {
public:
    ~ScannedMakers() { ReleaseVSTPluginMakers(); }
    bool Scan(const std::string& folder) {
        bool found = false;
        ScanVSTPluginFolders({folder}, ".so", menu.Items(), [](TObject*) {}, found);
        return found;
    }
    TPopupMenu menu{nullptr};
};

// The processor of a plug-in contraption.
inline VSTSignalProcessor* Processor(SWContraption* c) {
    return c ? static_cast<VSTSignalProcessor*>(c->GetProcessor()) : nullptr;
}

// A document with the seams in memory; boxes wait in the posting queue
// until RunPending. The scanned makers end after the document.
class HostFixture : public ::testing::Test, protected patchtest::MemorySeams {
protected:
    void SetUp() override { doc = SWDocument::CreateInstance(dialogs, nullptr); }
    void TearDown() override { delete doc; }

    ScannedMakers scanned;
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting{posting};
    plat::RecordingEditorHost editors;
    plat::ScopedEditorHost useEditors{editors};
    patchtest::FakeDialogs dialogs;
    SWDocument* doc = nullptr;
};

}  // namespace vsttest
