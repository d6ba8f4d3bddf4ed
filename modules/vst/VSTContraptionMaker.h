#pragma once
// The maker of one plug-in library's contraption type (category "VST
// Plugins", help 1025, numbered instances). The library is loaded at the
// first creation and stays loaded until the maker goes; the parameter
// descriptions are read from the first instance and shared by the rest.
//
// A library that cannot be made into a contraption is reported in one box,
// "Unsupported VST Plugin", with the library's path and the reason, that shows
// once the caller is done: creation runs under the graph locks, and a box
// there would stop the audio until the user answers it. For the same reason
// the document has the library loaded and the effect opened before it takes
// the locks (Prepare), where it can. Boxes show one after another; a library
// refused again before its box has shown (a document that names it twice) is
// not told twice. While a document file is opened the box also says that the
// document opens without it, untitled. The caller gets no contraption and
// goes on.
#include <exception>
#include <string>
#include <string_view>

#include "core/patch/SWContraptionMaker.h"
#include "core/signal/MGDynamicPropertyTable.h"
#include "platform/plugin/PluginLibrary.h"
#include "platform/plugin/VstPluginAbi.h"

class VSTContraptionMaker : public SWContraptionMaker {
public:
    static constexpr const char* kCategory = "VST Plugins";
    static constexpr const char* kFailureCaption = "Unsupported VST Plugin";
    // The first line of the box; the library's path and the reason follow.
    static constexpr const char* kFailureText = "An error occurred while creating a VST Plugin contraption.";
    // The names a plug-in library's entry point goes by, in the order they are tried.
    static constexpr const char* kEntryNames[] = {"main", "Main", "VSTPluginMain"};

    VSTContraptionMaker(std::string_view typeName, std::string libraryPath);
    // Gives the library up (unloaded unless it is kept loaded); every
    // contraption of the type must be gone.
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
    // One more instance beside one that exists (live), for an export: opened,
    // checked and switched on as a creation opens one. None, with the reason
    // in why and no box, when the plug-in gives none, throws, or gives one
    // whose inputs, outputs or parameters differ from live's.
    VstEffectRecord* OpenSecondEffect(const VstEffectRecord& live, std::string& why);
    // A second instance that threw while it was made ready: closed (what
    // that throws is let go), its library kept loaded, as what it left lives
    // on in it. The reason, for the export.
    std::string GiveUpSecondEffect(VstEffectRecord* effect, const std::exception_ptr& thrown);

    const std::string& GetLibraryPath() const { return path_; }
    const MGDynamicPropertyTable::ClassInfo& GetClassInfo() const { return classInfo_; }
    bool IsLoaded() const { return library_.IsOpen(); }
    // Before a plug-in's own editor opens: an editor may bring a toolkit of
    // its own (GTK, with handlers in the event loop the program runs), so
    // the library then stays loaded until the program ends. So does a
    // library that made an effect the host cannot close (one without a
    // dispatcher, one that threw): what it made lives on in it.
    void KeepLibraryLoaded() { library_.KeepLoaded(); }

    // The type name a library file gives: the name without its extension,
    // every white-space character and a leading double quote made '_', so
    // that a document carries it as one token.
    static std::string TypeNameOf(std::string_view fileName);

private:
    // The text of the refusal box: kFailureText, the library's path, the
    // reason, and while a document file is opened, that it opens without it.
    std::string RefusalText(const std::string& reason, bool openingDocument) const;
    // Opens, checks and switches on an effect and reads the parameter names
    // the type lacks; none, with the reason in why, when it cannot. What the
    // plug-in throws passes.
    VstEffectRecord* OpenEffect(std::string& why);
    // Why the plug-in's counts cannot be hosted; "" when they can.
    std::string CountsRefusal(const VstEffectRecord& effect) const;
    // OpenEffect with every failure reported; none on failure.
    VstEffectRecord* OpenReportedEffect();
    void BuildClassInfo(VstEffectRecord* effect);
    // Shows the refusal box once the caller is done, after any other that
    // waits, unless one for this library waits already.
    void ReportFailure(const std::string& reason);
    void ReportException(const std::exception_ptr& thrown);

    MGDynamicPropertyTable::ClassInfo classInfo_;
    std::string path_;
    plat::PluginLibrary library_;
    VstEntryProc entry_ = nullptr;
    // What Prepare left for the next creation: an opened effect, or that it
    // failed (and said so).
    VstEffectRecord* prepared_ = nullptr;
    bool preparationFailed_ = false;
};
