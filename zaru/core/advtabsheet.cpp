/*
 * Builds a page that adds itself to a page control, fills itself with one control and answers with
 * its form's interfaces.
 */
#include "zaru/core/advtabsheet.h"

#include "zaru/core/objectinterfaces.h"

#include <QTabWidget>
#include <QVBoxLayout>

TAdvTabSheet::TAdvTabSheet(TPageControl* PageControl) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl->addTab(this, QString());
}

// FPage is a QPointer, so after the form is destroyed InterfaceOf is given null rather than a
// dangling pointer.
IInterface* TAdvTabSheet::GetPageInterface() const { return InterfaceOf(FPage.data()); }

void TAdvTabSheet::SetContent(TControl* Control) { layout()->addWidget(Control); }
