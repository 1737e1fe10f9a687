#pragma once

// The browser functions of the main window: the web-page window "网页" (a page opened by GET or
// POST inside the client, its app links handed to the registry) and the external browser
// "外部浏览器" (the desktop's browser).

#include "client/linkobject.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QWebEnginePage>
#include <QWidget>

#include <string>

class QWebEngineView;

// Run before the application object exists: the engine's sandbox refuses to run as root, and
// the engine must know the scheme "app", or it drops app links unseen.
void PrepareWebEngine();

// A page whose app links go to the registry instead of being loaded.
class TAppLinkPage : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit TAppLinkPage(QObject* Parent = nullptr);

 protected:
  bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool IsMainFrame) override;
};

class TFmWebBrowser : public QWidget, public ICRMApplink {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TFmWebBrowser(QWidget* Parent = nullptr);

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  // Action=Refresh reloads; otherwise Caption, URL, httpType (GET or POST) and DataString.
  void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;

  QWebEngineView* EmbeddedWB1;
};

// URL (properties expanded, "\" as "/"), httpType and DataString: GET opens the address in the
// desktop's browser; POST opens there a private page that posts DataString to it at once.
class TOpenBrowserClass : public TCountedLinkObject {
  Q_OBJECT

 public:
  Q_INVOKABLE TOpenBrowserClass() = default;
  void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
};
