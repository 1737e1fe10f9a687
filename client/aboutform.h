#pragma once

// "关于Tarvix": the product's about page.

#include <QDialog>

class QTextBrowser;

class TAboutFm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutFm(QWidget* parent = nullptr);

  QTextBrowser* Browser;
};
