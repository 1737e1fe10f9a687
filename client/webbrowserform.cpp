#include "client/webbrowserform.h"

#include "client/browserrequest.h"
#include "platform/text/encoding.h"
#include "zaru/core/applink.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

void RegisterAppScheme() {
  if (QWebEngineUrlScheme::schemeByName("app").name() == "app") return;
  QWebEngineUrlScheme scheme("app");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// ---- TAppLinkPage

TAppLinkPage::TAppLinkPage(QObject* Parent) : QWebEnginePage(Parent) {
  // Pages that name no encoding are Chinese pages of the system's own encoding.
  settings()->setDefaultTextEncoding("GB18030");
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

// ---- TCountedLinkObject

HRESULT TCountedLinkObject::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IExecuteObject>(this, iid, obj);
}

std::int32_t TCountedLinkObject::_Release() noexcept {
  const std::int32_t left = --FRefs;
  if (left == 0) delete this;
  return left;
}

// ---- TOpenBrowserClass

void TOpenBrowserClass::ApplinkInit(TObject*, const char* Params, bool&) {
  const TBrowserRequest request = ParseBrowserRequest(Params ? Params : "");
  if (request.HttpType == "GET") {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(request.URL)));
  } else if (request.HttpType == "POST") {
    // The desktop's browser cannot be handed a body: it opens a page of ours that posts it.
    QTemporaryFile page(QDir::tempPath() + "/tarvix-post-XXXXXX.html");
    page.setAutoRemove(false);
    if (!page.open()) throw std::runtime_error("无法写入临时网页：" + page.errorString().toStdString());
    const std::string bytes = AutoPostPage(request.URL, request.DataString);
    page.write(bytes.data(), static_cast<qint64>(bytes.size()));
    page.close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(page.fileName()));
  }
}
