/*
 * Shows the pages of one help folder in an HTML view, beside a keyword index built from the pages
 * themselves. ShowPage is the way in for callers, the Contents button and index entries alike; it
 * rebuilds the index when the contents path changes, then opens the page and raises the window.
 * Links, Back and Forward work inside the view, which reports back through PageChanged so that the
 * caption and buttons follow. The rows of IndexList stand in the same order as index_, so a row
 * number serves as an index into both.
 */
#include "platform/forms/HelpForm.h"

#include <QApplication>
#include <QListWidget>
#include <QTextDocumentFragment>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/HtmlView.h"
#include "platform/forms/Labels.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so its page simply adds no keywords.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text of an HTML fragment, entities decoded and blanks trimmed.
std::string PlainText(const std::string& html) {
    return QTextDocumentFragment::fromHtml(QString::fromStdString(html)).toPlainText().trimmed().toStdString();
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    // The opening mark is found without regard to case and must be passed in lower case; the
    // closing mark has to match exactly. Lower keeps the length, so the position found also holds
    // in the original text. If either mark is absent, the result is empty.
    const std::size_t a = Lower(text).find(open);
    if (a == std::string::npos) return {};
    const std::size_t from = a + open.size();
    const std::size_t b = text.find(close, from);
    return b == std::string::npos ? std::string() : text.substr(from, b - from);
}

// How an index line sorts and is found by typing: without case, and without
// the marks that lead a file name or a switch ("/STARTDACS", ".wav").
std::string IndexKey(const std::string& text) {
    // Text made up only of these marks is kept whole, so "--" has the key "--" and not an empty
    // one.
    const std::size_t from = text.find_first_not_of("./~-");
    return Lower(from == std::string::npos ? text : text.substr(from));
}

std::vector<std::string> Keywords(const std::string& html) {
    std::vector<std::string> out;
    // Entities are decoded before the split because they end in a semicolon themselves: "Cut &amp;
    // paste; Undo" becomes "Cut & paste; Undo" and then two keywords, not three.
    std::istringstream list(PlainText(Between(html, "<meta name=\"keywords\" content=\"", "\"")));
    for (std::string k; std::getline(list, k, ';');) {
        // Trims the blanks left around each keyword, so that an empty piece such as the one in "a;
        // ;b" can be dropped.
        k = PlainText(k);
        if (!k.empty()) out.push_back(k);
    }
    return out;
}

}  // namespace

THelpForm::THelpForm(TComponent* owner) : TForm(owner) {
    SetName("HelpForm");
    SetCaption((Application ? Application->Title() : std::string()) + " Help");
    SetPosition(poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(540);

    using formres::Add;
    ToolPanel = Add<TPanel>(this, "ToolPanel", 0, 0, 760, 32);
    ToolPanel->SetAlign(alTop);
    ToolPanel->SetBevelOuter(bvNone);
    ContentsButton = Add<TButton>(ToolPanel, "ContentsButton", 4, 4, 80, 24);
    ContentsButton->SetCaption("&Contents");
    BackButton = Add<TButton>(ToolPanel, "BackButton", 88, 4, 80, 24);
    BackButton->SetCaption("&Back");
    ForwardButton = Add<TButton>(ToolPanel, "ForwardButton", 172, 4, 80, 24);
    ForwardButton->SetCaption("&Forward");
    ContentsButton->OnClick = [this](TObject*) {
        // contents_ is empty until ShowPage has first succeeded; until then the button does
        // nothing.
        if (!contents_.empty()) ShowPage(contents_, fs::path(contents_).filename().string());
    };
    BackButton->OnClick = [this](TObject*) { View->Back(); };
    ForwardButton->OnClick = [this](TObject*) { View->Forward(); };

    IndexPanel = Add<TPanel>(this, "IndexPanel", 0, 32, 220, 508);
    IndexPanel->SetAlign(alLeft);
    IndexPanel->SetBevelOuter(bvNone);
    IndexPanel->SetBorderWidth(4);
    // Docked at the top in the order of their places: the label above the field.
    IndexLabel = Add<TLabel>(IndexPanel, "IndexLabel", 0, 0, 100, 18);
    IndexLabel->SetCaption("Index:");
    IndexLabel->SetAlign(alTop);
    IndexEdit = Add<TEdit>(IndexPanel, "IndexEdit", 0, 18, 100, 22);
    IndexEdit->SetAlign(alTop);
    IndexEdit->OnChange = [this](TObject*) { IndexEditChange(); };
    IndexEdit->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { IndexEditKeyDown(key); };
    IndexList = Add<TListBox>(IndexPanel, "IndexList", 0, 40, 100, 400);
    IndexList->SetAlign(alClient);
    QObject::connect(IndexList->List(), &QListWidget::itemClicked, [this](QListWidgetItem* item) {
        plat::Guard([&] { OpenIndexEntry(IndexList->List()->row(item)); });
    });
    QObject::connect(IndexList->List(), &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        plat::Guard([&] { OpenIndexEntry(IndexList->List()->row(item)); });
    });

    View = Add<THtmlView>(this, "View", 220, 32, 540, 508);
    View->SetAlign(alClient);
    View->OnPageChange = [this](TObject*) { PageChanged(); };
    // Sets the caption and button states for the time before the first page. It uses View and both
    // history buttons, so it must come after they are created.
    PageChanged();
}

bool THelpForm::ShowPage(const std::string& contents, const std::string& page) {
    // Cuts off the anchor for the file test: "setup.html#sound" tests "setup.html". Without a '#',
    // find returns npos and substr keeps the whole name.
    const std::string file = page.substr(0, page.find('#'));
    const fs::path folder = fs::path(contents).parent_path();
    std::error_code ec;
    // This test comes before any change, so a failed call leaves the index, page and window as
    // they were.
    if (file.empty() || !fs::is_regular_file(folder / file, ec)) return false;
    // The index is built once for each change of contents path; pages edited meanwhile under the
    // same path are not read again for it.
    if (contents != contents_) {
        contents_ = contents;
        BuildIndex(folder.string());
    }
    View->Open((folder / page).string());

    // Shown from a modal dialog's Help button, the window must not be blocked
    // by that dialog: it becomes the dialog's own window for as long as the
    // dialog shows.
    QWidget* modal = QApplication::activeModalWidget();
    Show();
    // Minimised, it would only change its page out of sight: it comes back as
    // it was before (maximised stays maximised), and only then can it be
    // raised and made active.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    // Read after Show, since a widget has no window handle until its native window has been
    // created.
    if (QWindow* w = windowHandle()) {
        QWindow* owner = modal && modal != this ? modal->windowHandle() : nullptr;
        // Also set when there is no owner, which detaches the window from the dialog of an earlier
        // call.
        w->setTransientParent(owner);
        if (owner)
            QObject::connect(owner, &QWindow::visibleChanged, w, [w, owner](bool visible) {
                // A later call may have tied the window to another dialog, so the tie is cut only
                // if it still leads to this owner.
                if (!visible && w->transientParent() == owner) w->setTransientParent(nullptr);
            });
    }
    BringToFront();
    activateWindow();
    return true;
}

std::string THelpForm::CurrentFile() const { return View->Page(); }
std::string THelpForm::CurrentTitle() const { return View->Title(); }

void THelpForm::BuildIndex(const std::string& folder) {
    std::vector<fs::path> pages;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty range instead of an exception.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && Lower(e.path().extension().string()) == ".html") pages.push_back(e.path());
    // Directory order is unspecified; sorting gives the same index each time.
    std::sort(pages.begin(), pages.end());

    // Keyword (compared without case) to the pages that declare it, in page order.
    struct Target {
        std::string keyword, title, page;
    };
    std::map<std::string, std::vector<Target>> byKeyword;
    for (const fs::path& p : pages) {
        const std::string html = ReadFile(p);
        const std::string title = PlainText(Between(html, "<title>", "</title>"));
        for (const std::string& k : Keywords(html)) {
            // Spellings that differ only in case share one entry, and each target keeps the
            // spelling of its own page. A page that declares "Save; save" is listed once.
            auto& targets = byKeyword[Lower(k)];
            const bool listed = std::any_of(targets.begin(), targets.end(),
                                            [&](const Target& t) { return t.page == p.filename().string(); });
            if (!listed) targets.push_back({k, title, p.filename().string()});
        }
    }
    index_.clear();
    // If "Save" is declared by pages titled "Files" and "Menus", the lines are "Save - Files" and
    // "Save - Menus". A keyword with a single page stands alone.
    for (const auto& [key, targets] : byKeyword)
        for (const Target& t : targets)
            index_.push_back({targets.size() > 1 ? t.keyword + " - " + t.title : t.keyword, t.page});
    // The map is ordered with the leading marks included, so the lines are sorted again by
    // IndexKey, which puts "/open" beside "open". Lines with equal keys keep their order.
    std::stable_sort(index_.begin(), index_.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return IndexKey(a.text) < IndexKey(b.text); });
    std::vector<std::string> lines;
    for (const IndexEntry& e : index_) lines.push_back(e.text);
    IndexList->SetItems(lines);
}

void THelpForm::OpenIndexEntry(int i) {
    // An index of -1 or one past the end is ignored, so callers can pass a row without checking
    // it.
    if (i < 0 || i >= static_cast<int>(index_.size())) return;
    IndexList->SetItemIndex(i);
    // The page passed is a reference into index_. As contents_ is passed along with it, ShowPage
    // sees no change and does not rebuild index_, which would destroy that string during the call.
    ShowPage(contents_, index_[static_cast<std::size_t>(i)].page);
}

void THelpForm::IndexEditChange() {
    const std::string typed = IndexKey(IndexEdit->Text());
    if (typed.empty()) return;
    for (std::size_t i = 0; i < index_.size(); ++i) {
        // Compares just the start of the key: typing "st" finds "/STARTDACS" through its key
        // "startdacs". The index is sorted by the same key, so the first hit is also the first in
        // the list. With no hit the selection stays.
        if (IndexKey(index_[i].text).compare(0, typed.size(), typed) != 0) continue;
        IndexList->SetItemIndex(static_cast<int>(i));
        IndexList->List()->scrollToItem(IndexList->List()->item(static_cast<int>(i)),
                                        QAbstractItemView::PositionAtTop);
        return;
    }
}

void THelpForm::IndexEditKeyDown(std::uint16_t& key) {
    const int count = static_cast<int>(index_.size());
    const int i = IndexList->ItemIndex();
    switch (key) {
        case VK_RETURN: OpenIndexEntry(i); break;
        // Up and Down move the selection in the list while the focus stays in the field, stopping
        // at the ends.
        case VK_DOWN: IndexList->SetItemIndex(std::min(i + 1, count - 1)); break;
        case VK_UP: IndexList->SetItemIndex(std::max(i - 1, 0)); break;
        default: return;
    }
    // Marks the key as used. Other keys return above with key untouched, so that they still edit
    // the text.
    key = 0;
}

void THelpForm::PageChanged() {
    const std::string title = View->Title();
    const std::string base = (Application ? Application->Title() : std::string()) + " Help";
    SetCaption(title.empty() ? base : base + " - " + title);
    BackButton->SetEnabled(View->CanGoBack());
    ForwardButton->SetEnabled(View->CanGoForward());
}
