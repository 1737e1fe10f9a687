/*
 * Shows pages in MDI child windows, one of them shared and the others opened for links that ask
 * for a new window. App links and the default page both fetch the shared window through
 * GetNavigationWindow and then call Navigate on it. Whether a window is the shared one also
 * decides in closeEvent if closing minimises or destroys it.
 */
#include "client/navigationform.h"

#include "client/browserrequest.h"
#include "client/navigationmanage.h"
#include "platform/text/pathresolver.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The QPointer turns null when the window is destroyed, for instance with its parent, so the next
// request makes a new one instead of using a dead pointer.
QPointer<TFmNav>& SharedWindow()
{
    static QPointer<TFmNav> window;
    return window;
}

} // namespace

TFmNav::TFmNav(QWidget* Parent)
    : QWidget(Parent)
    , WebBrowser(new TKVBDataWebBrowser(this))
{
    setObjectName("FmNav");
    setWindowTitle("导航");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);
    WebBrowser->setObjectName("WebBrowser");
    WebBrowser->SetColumnCount(2);
    WebBrowser->LinkSender = this;
    // These windows are never stored in SharedWindow, so IsShared is false for them and closing
    // deletes them.
    WebBrowser->OnNewWindow = [](const QString& File) {
        auto* window = new TFmNav;
        ShowMdiChild(window);
        window->Navigate(File);
        return true;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser);
}

void TFmNav::Navigate(const QString& Address)
{
    WebBrowser->Navigate(Address);
}

bool TFmNav::IsShared() const
{
    return SharedWindow() == this;
}

void TFmNav::closeEvent(QCloseEvent* Event)
{
    if (!IsShared())
        return QWidget::closeEvent(Event);
    // An ignored close also keeps WA_DeleteOnClose from deleting the shared window.
    Event->ignore();
    auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Outside an MDI area there is no subwindow, and the widget minimises itself.
    if (!child)
        return showMinimized();
    // The area minimises its active child only: another one, maximised, would take its place.
    if (child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    child->showMinimized();
}

TFmNav* GetNavigationWindow()
{
    QPointer<TFmNav>& window = SharedWindow();
    if (!window)
        window = new TFmNav;
    ShowMdiChild(window);
    return window;
}

void ShowDefaultNavigationPage(const std::filesystem::path& Root, IConnection* Connection)
{
    TNavigationManage manage(Root, Connection);
    manage.Build();
    const std::filesystem::path page = manage.DefaultPage();
    // Without a page no window is opened or brought forward.
    if (std::filesystem::is_regular_file(page))
        GetNavigationWindow()->Navigate(QString::fromStdString(page.string()));
}

void TNavigateClass::ApplinkInit(TObject*, const char* Params, bool&)
{
    QString address = QString::fromStdString(BrowserAddress(Params ? Params : ""));
    // At least two characters must precede the colon, so the drive letter in C:/help is not taken
    // for a scheme; on Windows isRelativePath then leaves that path as it is.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    if (!address.isEmpty() && !scheme.match(address).hasMatch() && QDir::isRelativePath(address))
        address
            = QString::fromStdString(tarvix::text::PathResolver(sParDir, tarvix::text::PathResolver::Scope::Anywhere)
                                         .resolve(address.toStdString())
                                         .string());
    GetNavigationWindow()->Navigate(address);
}
