#pragma once

// A plain web window of the main window: one page, app links handed to the registry like the
// record view, a "_blank" link to a local page opening another such window. Closing frees it.

#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/core/zaru_global.h"

#include <QWidget>

class ZARU_EXPORT TFmBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit TFmBrowser(QWidget* Parent = nullptr);

  // The shared window, made (and shown as an MDI child) on first call and again after it was
  // freed.
  static TFmBrowser* GetInstance();
  // The same one handler as the record views'.
  static void SetAppNavigate(TAppNavigate2 Handler) { TKVBDataWebBrowser::SetAppNavigate(std::move(Handler)); }

  // Opens an address as a click on it would.
  void Navigate(const QString& Address) { EmbeddedWB1->Navigate(Address); }

  TKVBDataWebBrowser* EmbeddedWB1;
};
