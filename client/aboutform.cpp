#include "client/aboutform.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

TAboutFm::TAboutFm(QWidget* parent) : QDialog(parent) {
  // The page is a resource of a static library: the linker keeps it only when it is named.
  Q_INIT_RESOURCE(client);
  setObjectName("AboutFm");
  setWindowTitle("关于Tarvix");
  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  Browser->setOpenExternalLinks(true);
  Browser->setSource(QUrl("qrc:/client/about.html"));
  auto* ok = new QPushButton("确 定", this);
  ok->setObjectName("ButtonOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(Browser);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  resize(780, 490);
}
