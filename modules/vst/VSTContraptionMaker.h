#pragma once
// The maker of one plug-in library's contraption type (category "VST
// Plugins", help 1025, numbered instances). The library is loaded at the
// first creation and stays loaded until the maker goes; the parameter
// descriptions are read from the first instance and shared by the rest.
//
// A library that cannot be made into a contraption is reported in boxes that
// show once the caller is done: creation runs under the graph locks, and a box
// there would stop the audio until the user answers it. For the same reason
// the document has the library loaded and the effect opened before it takes
// the locks (Prepare), where it can. A library that does not load and a
// plug-in that throws an exception while it is made are told alike: a box
// with the library's path and the reason, then "Unsupported VST Plugin"; the
// caller gets no contraption and goes on.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/patch/SWContraptionMaker.h"
#include "core/signal/MGDynamicPropertyTable.h"
#include "platform/plugin/PluginLibrary.h"
#include "platform/plugin/VstPluginAbi.h"

class VSTContraptionMaker : public SWContraptionMaker {
public:
    static constexpr const char* kCategory = "VST Plugins";
    static constexpr const char* kFailureCaption = "Unsupported VST Plugin";
    static constexpr const char* kFailureText = "An error occured while creating a VST Plugin contraption.";
    // The caption of the box that names the library and why it failed.
    static constexpr const char* kLoadCaption = "bad dll handle";

    VSTContraptionMaker(std::string_view typeName, std::string libraryPath);
    // Unloads the library; every contraption of the type must be gone.
    ~VSTContraptionMaker() override;

    // Loads the library and opens the effect of the next creation ahead of
    // it, outside the graph locks (a failure is reported then, once).
    void Prepare() override;
    // Loads the library when needed, opens one effect instance (or takes the
    // one Prepare opened), switches it on at 44100 Hz in blocks of 256, and
    // wraps it; none on failure.
    SWContraption* CreateContraption(std::string_view requestedName) override;
    plat::EditorWindow* CreateForm(SWContraption& contraption) override;
    bool HasForm() const override { return true; }

    const std::string& GetLibraryPath() const { return path_; }
    const MGDynamicPropertyTable::ClassInfo& GetClassInfo() const { return classInfo_; }
    bool IsLoaded() const { return library_.IsOpen(); }

    // The type name a library file gives: the name without its extension,
    // every white-space character and a leading double quote made '_', so
    // that a document carries it as one token.
    static std::string TypeNameOf(std::string_view fileName);

private:
    // A box that tells why a creation failed.
    struct Reason {
        std::string caption, text;
    };
    // Opens, checks and switches on an effect and reads the parameter names
    // the type lacks; none, with the reasons added to why, when it cannot.
    // What the plug-in throws passes.
    VstEffectRecord* OpenEffect(std::vector<Reason>& why);
    // OpenEffect with every failure reported; none on failure.
    VstEffectRecord* OpenReportedEffect();
    void BuildClassInfo(VstEffectRecord* effect);
    // Shows the reasons, then the failure box, once the caller is done.
    void ReportFailure(std::vector<Reason> why) const;
    void ReportException(const std::exception_ptr& thrown) const;

    MGDynamicPropertyTable::ClassInfo classInfo_;
    std::string path_;
    plat::PluginLibrary library_;
    VstEntryProc entry_ = nullptr;
    // What Prepare left for the next creation: an opened effect, or that it
    // failed (and said so).
    VstEffectRecord* prepared_ = nullptr;
    bool preparationFailed_ = false;
};
