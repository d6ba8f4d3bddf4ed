#pragma once
// The patch clipboard text: the part of a patch that Copy and Cut put on the
// clipboard and Paste makes again.
//
//   contraptions:
//   <TAB><the contraption's document line, its box's place relative to the fragment>
//   connections:
//   <TAB><source><TAB><outlet><TAB><destination><TAB><inlet>
//   end
//
// Lines end with a line feed (a carriage return before it is dropped when
// reading) and have no length limit. Places are relative to the top-left
// corner of the copied boxes, so the fragment can go anywhere.
#include <string>
#include <vector>

class SWContraption;
class SWDocument;

// One connection among the copied contraptions.
struct SWFragmentLink {
    SWContraption* source = nullptr;
    int outlet = 0;
    SWContraption* destination = nullptr;
    int inlet = 0;
};

// Whether text looks like a patch fragment: it begins with "contraptions:"
// and runs on past it.
bool IsPatchFragmentText(const std::string& text);

// The text of the contraptions (in order) with their boxes' places relative
// to (left, top), and of the links among them. Each contraption keeps its
// place.
std::string WritePatchFragment(const std::vector<SWContraption*>& contraptions,
                               const std::vector<SWFragmentLink>& links, int left, int top);

// What Paste made: the contraptions in the order of the text, their places
// still relative to the fragment, and the connections the document took.
struct SWPastedFragment {
    std::vector<SWContraption*> contraptions;
    std::vector<SWFragmentLink> links;
};

// Makes the fragment's contraptions and connections in the document, all
// under the graph locks at once, so that audio hears all of it or none. A line
// of a type this program does not have, or of a type that cannot be made now
// (a port that is taken), is left out with its connections, and so is a
// connection that names a contraption not made here or that the document
// refuses. A damaged text makes nothing: false, the reason in `why`, and the
// patch as it was.
bool PastePatchFragment(SWDocument& doc, const std::string& text, SWPastedFragment& pasted, std::string& why);
