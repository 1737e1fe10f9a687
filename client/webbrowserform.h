#pragma once

// The browser functions of the main window: the web-page window "网页" (a page opened by GET or
// POST inside the client, its app links handed to the registry), the external browser
// "外部浏览器" (the desktop's browser), and the navigation window "导航窗".

#include "zaru/core/interfaces/servicesinterface.h"

#include <QWebEnginePage>
#include <QWidget>

#include <atomic>
#include <string>

class QWebEngineView;

// The scheme "app" must be known to the web engine before the application object exists, or
// the engine drops app links unseen.
void RegisterAppScheme();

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

// Reference-counted link objects; their work is all in ApplinkInit.
class TCountedLinkObject : public QObject, public IExecuteObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override { return ++FRefs; }
  std::int32_t _Release() noexcept override;
  void Execute() override {}

 private:
  std::atomic<std::int32_t> FRefs{0};
};

// URL (properties expanded, "\" as "/"), httpType and DataString: GET opens the address in the
// desktop's browser; POST opens there a private page that posts DataString to it at once.
class TOpenBrowserClass : public TCountedLinkObject {
  Q_OBJECT

 public:
  Q_INVOKABLE TOpenBrowserClass() = default;
  void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
};
