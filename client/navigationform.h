#pragma once

// The navigation window "导航": a record view showing the installation's navigation pages. One
// shared window serves the main window's navigation and the "导航窗" links; closing it only
// minimises it. A page's "_blank" link opens another navigation window, which closing frees.

#include "client/linkobject.h"

#include <QWidget>

#include <filesystem>

class IConnection;
class TKVBDataWebBrowser;

class TFmNav : public QWidget {
    Q_OBJECT

public:
    explicit TFmNav(QWidget* Parent = nullptr);

    // Shows an address as a click on it would: a local page, an app link, a desktop address.
    void Navigate(const QString& Address);
    bool IsShared() const;

    TKVBDataWebBrowser* WebBrowser;

protected:
    void closeEvent(QCloseEvent* Event) override;
};

// The shared navigation window, made on first use (and again after the main window that held
// it went), shown, brought to the front and maximised.
TFmNav* GetNavigationWindow();

// The default page below Root rebuilt, then shown in the shared window when it exists.
void ShowDefaultNavigationPage(const std::filesystem::path& Root, IConnection* Connection);

// "导航窗": the parameters are the address (properties expanded, "\" as "/"; a relative one is
// below the installation root), shown in the shared window.
class TNavigateClass : public TCountedLinkObject {
    Q_OBJECT

public:
    Q_INVOKABLE TNavigateClass() = default;
    void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
};
