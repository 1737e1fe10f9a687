#include "client/webbrowserform.h"

#include "client/browserrequest.h"
#include "platform/text/encoding.h"
#include "zaru/core/applink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <cstdlib>

#include <unistd.h>

void PrepareWebEngine() {
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  if (QWebEngineUrlScheme::schemeByName("app").name() == "app") return;
  QWebEngineUrlScheme scheme("app");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// ---- TAppLinkPage

namespace {

// With a handler the engine takes app links for its own and asks the page before each navigation,
// a script's or a form's too; without one it hands them to the desktop, and only on a click.
// Nothing is ever loaded from them.
class TAppSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* Job) override { Job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

TAppLinkPage::TAppLinkPage(QObject* Parent) : QWebEnginePage(Parent) {
  // Pages that name no encoding are Chinese pages of the system's own encoding.
  settings()->setDefaultTextEncoding("GB18030");
  if (!profile()->urlSchemeHandler("app"))
    profile()->installUrlSchemeHandler("app", new TAppSchemeHandler(profile()));
}

bool TAppLinkPage::acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool IsMainFrame) {
  if (HandOffAppLink(parent(), Url.toString().toStdString())) return false;
  return QWebEnginePage::acceptNavigationRequest(Url, Type, IsMainFrame);
}

// ---- TFmWebBrowser

TFmWebBrowser::TFmWebBrowser(QWidget* Parent) : QWidget(Parent) {
  setObjectName("FmWebBrowser");
  setWindowTitle("Tarvix导航页");
  setAttribute(Qt::WA_DeleteOnClose);
  EmbeddedWB1 = new QWebEngineView(this);
  EmbeddedWB1->setObjectName("EmbeddedWB1");
  EmbeddedWB1->setPage(new TAppLinkPage(this));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(EmbeddedWB1);
  resize(800, 600);
}

HRESULT TFmWebBrowser::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

void TFmWebBrowser::ApplinkInit(TObject*, const char* Params, bool&) {
  const TBrowserRequest request = ParseBrowserRequest(Params ? Params : "");
  if (request.Action == "Refresh") {
    EmbeddedWB1->triggerPageAction(QWebEnginePage::Reload);
    return;
  }
  setWindowTitle(QString::fromStdString(request.Caption));
  const QUrl address(QString::fromStdString(request.URL));
  if (request.HttpType == "GET") {
    EmbeddedWB1->load(address);
  } else if (request.HttpType == "POST") {
    QWebEngineHttpRequest post(address, QWebEngineHttpRequest::Post);
    post.setHeader("Content-Type", PostContentType);
    post.setPostData(PostBody(request.DataString));
    EmbeddedWB1->load(post);
  }
}

// ---- TOpenBrowserClass

void TOpenBrowserClass::ApplinkInit(TObject*, const char* Params, bool&) {
  const TBrowserRequest request = ParseBrowserRequest(Params ? Params : "");
  if (request.HttpType == "GET") {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(request.URL)));
  } else if (request.HttpType == "POST") {
    // The desktop's browser cannot be handed a body: it opens a page of ours that posts it. The
    // page holds what the user posts, so it goes when the client ends.
    auto* page = new QTemporaryFile(QDir::tempPath() + "/tarvix-post-XXXXXX.html", qApp);
    const std::string bytes = AutoPostPage(request.URL, request.DataString);
    const auto size = static_cast<qint64>(bytes.size());
    if (!page->open() || page->write(bytes.data(), size) != size || !page->flush()) {
      const std::string why = page->errorString().toStdString();
      delete page;
      throw std::runtime_error("无法写入临时网页：" + why);
    }
    page->close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(page->fileName()));
  }
}
