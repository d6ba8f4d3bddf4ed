#pragma once
// A page of formatted text read from an HTML file (a Qt text browser filling
// the client area). It follows the links between local pages itself and
// keeps the pages shown, for Back and Forward.
#include <string>

#include "platform/forms/WidgetHost.h"

class QTextBrowser;

class THtmlView : public TWidgetHost {
public:
    explicit THtmlView(TComponent* owner);
    ~THtmlView() override;

    // Shows the file at path, scrolled to the anchor after a '#' when there
    // is one. The file must exist.
    void Open(const std::string& path);
    // The file shown (without its anchor), empty before the first.
    std::string Page() const;
    std::string Anchor() const;
    // The page's title, and its text without the markup.
    std::string Title() const;
    std::string Text() const;

    bool CanGoBack() const;
    bool CanGoForward() const;
    void Back();
    void Forward();

    QTextBrowser* Browser() const { return browser_; }

    // After another page or anchor was shown: opened, followed or retraced.
    TNotifyEvent OnPageChange;

private:
    QTextBrowser* browser_;
};
