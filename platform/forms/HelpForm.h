#pragma once
// The help window: the pages of a help (HTML files in one folder, led by its
// contents page), with Contents, Back and Forward buttons and an index of
// the keywords that the pages declare in <meta name="keywords" content="a;
// b; c">. Typing in the index field picks the first keyword that starts with
// the text; Enter or a click on a keyword shows its page.
#include <string>
#include <vector>

#include "platform/forms/Forms.h"

class TButton;
class TEdit;
class TLabel;
class TListBox;
class TPanel;
class THtmlView;

class THelpForm : public TForm {
public:
    explicit THelpForm(TComponent* owner);

    // Shows page (a file name beside contents, with an optional "#anchor")
    // and brings the window up. False, with nothing changed, when the page's
    // file does not exist.
    bool ShowPage(const std::string& contents, const std::string& page);
    // The file shown, "" before the first page.
    std::string CurrentFile() const;
    std::string CurrentTitle() const;

    // One line of the index: a keyword, followed by " - " and its page's
    // title when several pages declare it.
    struct IndexEntry {
        std::string text;
        std::string page;  // file name in the help's folder
    };
    const std::vector<IndexEntry>& Index() const { return index_; }

    TPanel* ToolPanel;
    TButton *ContentsButton, *BackButton, *ForwardButton;
    TPanel* IndexPanel;
    TLabel* IndexLabel;
    TEdit* IndexEdit;
    TListBox* IndexList;
    THtmlView* View;

private:
    void BuildIndex(const std::string& folder);
    void OpenIndexEntry(int i);
    void IndexEditChange();
    void IndexEditKeyDown(std::uint16_t& key);
    void PageChanged();

    std::string contents_;
    std::string folder_;
    std::vector<IndexEntry> index_;
};
