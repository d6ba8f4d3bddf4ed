#pragma once
// One contraption type: its names, its menu category, its help topic, how its
// instances are named, and how a contraption and its editor are made.
//
// Makers do not register themselves: the factory takes them in the order it is
// given them (SWContraptionFactory::RegisterMaker), so that the order of the
// New menu never depends on the order of static initialisation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class EditorWindow;
}
class SWContraption;

class SWContraptionMaker {
public:
    SWContraptionMaker(std::string_view typeName, std::string_view category, int helpContext, bool oneInstance);
    // A maker still registered leaves the factory, so it never holds a dangling maker.
    virtual ~SWContraptionMaker();
    SWContraptionMaker(const SWContraptionMaker&) = delete;
    SWContraptionMaker& operator=(const SWContraptionMaker&) = delete;

    // Whether a contraption can be made now.
    virtual bool CanCreate() const { return true; }
    // Work ahead of a creation that may take long (loading a library): the
    // document calls it before it takes the graph locks, so that the audio
    // never waits for it. The next CreateContraption may use what it made.
    virtual void Prepare() {}
    // Makes the processor and its contraption (owned by the caller), or none.
    // An empty requested name means none.
    virtual SWContraption* CreateContraption(std::string_view requestedName) = 0;
    // The editor of a contraption of this type (owned by the caller), or none
    // when the type has no editor.
    virtual plat::EditorWindow* CreateForm(SWContraption& contraption);
    // Whether the type has an editor (CreateForm is overridden).
    virtual bool HasForm() const { return false; }

    // The position in the factory's list; -1 while not registered.
    int GetIndex() const { return index_; }
    const std::string& GetTypeName() const { return typeName_; }
    const std::string& GetCategory() const { return category_; }
    int GetHelpContext() const { return helpContext_; }
    bool IsOneInstance() const { return oneInstance_; }
    // Opens the type's help topic; nothing without one.
    void ShowHelp() const;

    // Every number free again.
    void ResetInstanceNumbers();
    // The instance name for a new contraption, unique among the live
    // contraptions of every type: a requested name is kept when it is free
    // (for numbered types: when it ends in "_" and a free number), else
    // "<type>_<lowest free number>"; past 1024 the numbers go on. A requested
    // name that a document could not carry as one token (white space, a
    // leading double quote) is not kept. number is
    // the instance number the name took (0 for none), to be given back with
    // ReleaseInstanceNumber when the contraption goes.
    std::string MakeInstanceName(std::string_view requestedName, int& number);
    void ReleaseInstanceNumber(int number);
    bool IsNumberInUse(int n) const { return numbers_.IsUsed(n); }

    // Instance numbers above this are never recorded.
    static constexpr int kMaxNumber = 1 << 20;

private:
    friend class SWContraptionFactory;

    // Numbers 1.. as bits (bit n - 1 for n); grows past the first 1024 when needed.
    class NumberSet {
    public:
        NumberSet() : words_(32, 0) {}
        bool IsUsed(int n) const;
        void Mark(int n);
        void Release(int n);
        void Clear();

    private:
        std::vector<std::uint32_t> words_;
    };

    int index_ = -1;
    std::string typeName_;
    std::string category_;
    NumberSet numbers_;
    int helpContext_;
    bool oneInstance_;
};
