#pragma once
// The single registry of contraption makers (in registration order, which is
// the order of the New menu, and by type name, which is how documents name
// types) and of the live contraptions (in creation order, which is the order
// in which documents list them, and by instance name, which is how
// connections name them). It owns neither.
//
// User-interface thread only.
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/patch/SWContraption.h"
#include "platform/containers/SlotList.h"

class MGDynSigContext;
class SWContraptionMaker;

class SWContraptionFactory {
public:
    // The single factory, made on the first call.
    static SWContraptionFactory& Instance();
    // The factory if it exists, else none (never makes one).
    static SWContraptionFactory* Existing();
    // Ends the factory (the document does at shutdown); the next Instance
    // makes a new, empty one.
    static void Destroy();

    // Appends a maker and returns its index; a maker already registered keeps
    // its index. A type name already present keeps its first maker for lookups
    // by name.
    int RegisterMaker(SWContraptionMaker& maker);
    // Removes a maker; the makers after it move up one index.
    void UnregisterMaker(SWContraptionMaker& maker);
    int GetMakerCount() const { return static_cast<int>(makers_.size()); }
    // None for an index out of range.
    SWContraptionMaker* GetMaker(int i) const;
    SWContraptionMaker* FindMaker(std::string_view typeName) const;

    // The maker at index i makes a contraption; none for an index out of range.
    SWContraption* CreateByIndex(int i, std::string_view requestedName);
    // The maker of that type makes a contraption (which may be none); a type
    // without a maker raises SWUnknownContraptionTypeError.
    SWContraption* CreateByType(std::string_view typeName, std::string_view requestedName);
    // Reads the type and instance names of a contraption line, makes the
    // contraption, attaches its processor to the context and reads the rest
    // of its line. None when the maker made none or the names could not be
    // read (the stream then fails); SWUnknownContraptionTypeError passes
    // through with the rest of the line unread. A contraption whose text is
    // damaged is returned with the stream failed.
    SWContraption* ReadContraption(std::istream& is, MGDynSigContext& context);

    // The live contraptions in creation order; reading them closes up the places that
    // deleted ones left (see contraptions_).
    int GetContraptionCount() const;
    SWContraption* GetContraption(int i) const;
    SWContraption* FindContraption(std::string_view instanceName) const;
    bool IsNameInUse(std::string_view instanceName) const { return FindContraption(instanceName) != nullptr; }

    // Called by the contraption's constructor and destructor.
    void RegisterContraption(SWContraption& contraption);
    void UnregisterContraption(SWContraption& contraption);

    void ResetInstanceNumbers();

private:
    SWContraptionFactory() = default;
    ~SWContraptionFactory() = default;

    std::vector<SWContraptionMaker*> makers_;
    // A contraption that goes leaves its slot empty (none), and the list closes up once when
    // it is next read by place: GetContraptionCount and GetContraption, const as they are,
    // close it up (the list is mutable for them), so that they never see an empty slot.
    // Deleting many one after another takes time in proportion to them, where closing up
    // after each took the square of the patch.
    mutable plat::SlotList<SWContraption, &SWContraption::listedAt_> contraptions_;
    std::map<std::string, SWContraptionMaker*, std::less<>> makersByName_;
    std::map<std::string, SWContraption*, std::less<>> contraptionsByName_;
};
