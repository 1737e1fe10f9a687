#pragma once

// A page of the host page control that shows a registered function's content.

#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QPointer>
#include <QWidget>

#include <string>

class ZARU_EXPORT TAdvTabSheet : public QWidget {
  Q_OBJECT

 public:
  // Adds itself as the last page of the control.
  explicit TAdvTabSheet(TPageControl* PageControl);

  // The form whose content the page shows; its interfaces are the page's.
  void SetPage(TObject* Page) { FPage = Page; }
  IInterface* GetPageInterface() const;
  // Fills the page with a control.
  void SetContent(TControl* Control);

  TObject* PlugIn = nullptr;
  QPointer<QWidget> Form;
  std::string FunctionName;

 private:
  QPointer<QObject> FPage;
};
