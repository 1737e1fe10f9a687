/*
 * Wraps one web view in a window that deletes itself on close; a page opened in a new window gets
 * a further TFmBrowser of its own.
 */
#include "zaru/controls/recordview/fmbrowser.h"

#include "zaru/core/formhost.h"

#include <QPointer>
#include <QVBoxLayout>

TFmBrowser::TFmBrowser(QWidget* Parent) : QWidget(Parent), EmbeddedWB1(new TKVBDataWebBrowser(this)) {
  setObjectName(QStringLiteral("Web"));
  setWindowTitle(QStringLiteral("Web"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(780, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(EmbeddedWB1);
  EmbeddedWB1->LinkSender = this;
  EmbeddedWB1->OnNewWindow = [](const QString& File) {
    auto* window = new TFmBrowser;
    ShowMdiChild(window);
    window->Navigate(File);
    return true;
  };
}

TFmBrowser* TFmBrowser::GetInstance() {
  // The QPointer turns null when closing deletes the window, so the next call makes another.
  static QPointer<TFmBrowser> instance;
  if (!instance) {
    instance = new TFmBrowser;
    ShowMdiChild(instance);
  }
  return instance;
}
