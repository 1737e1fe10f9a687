#pragma once

// Takes the links meant for the desktop (QDesktopServices::setUrlHandler), so a test sees them
// and nothing is launched.

#include <QObject>
#include <QUrl>

#include <vector>

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};
