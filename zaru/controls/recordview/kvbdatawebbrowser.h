#pragma once

// The record view: one record as a page of captions and values, some values as links, and every
// app link the user clicks handed to the function registry. The page the view made (or was
// given) is kept as written: Text, GetHtml and InsertHTML work on that text, and the widget only
// shows it.
//
// A click is taken as the link's own text: app links go to the registry's handler, the desktop's
// schemes (http, https, ftp, mailto, tencent, callto, msnim) to the desktop, local pages (.htm,
// .html) open in the view, and any other address is ignored.

#include "zaru/controls/recordview/recordpage.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/zaru_global.h"

#include <QTextBrowser>

class TKVBCustomDBGrid;

#include <functional>
#include <set>
#include <string>

class ZARU_EXPORT TKVBDataWebBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TKVBDataWebBrowser(QWidget* Parent = nullptr);

  // The items, column captions and column count behind the pages.
  TRecordPage& Page() { return FPage; }
  const TRecordPage& Page() const { return FPage; }
  int ColumnCount() const { return FPage.ColumnCount(); }
  void SetColumnCount(int Value) { FPage.SetColumnCount(Value); }

  // The current record as a page: the captions of FormatFile (below the installation root's
  // "ZHFormat") when one is named, else every field under its name. A closed or empty dataset
  // clears the view.
  void ShowDataset(TDataSet* DataSet, const std::string& FormatFile = {});
  // The grid's current record under its column titles.
  void ShowGrid(TKVBCustomDBGrid* Grid);
  // The record (of a dataset, or a grid's current one), then its properties grouped by
  // vSubType; Params fill the app-link formats.
  void ShowDataProperty(TDataSet* DataSet, TDataSet* PropertySet, const std::string& Params);
  void ShowDataProperty(TKVBCustomDBGrid* Grid, TDataSet* PropertySet, const std::string& Params);
  // The column captions from a format file below "ZHFormat", or from a grid's shown columns.
  void InitFieldsCaptions(const std::string& FileName);
  void InitFieldsCaptions(TKVBCustomDBGrid* Grid);
  // A page of contact blocks with their phone numbers.
  void ShowDatasetPB(TDataSet* DataSet, TDataSet* PhoneSet, const std::string& FormatFile = {});
  void AddItem(const std::string& Caption, const std::string& Value) { FPage.AddItem(Caption, Value); }
  // No items and the empty page at "about:blank".
  void Clear();
  void Refresh() {}

  // The items as the page.
  void OutPutDataWeb();
  // Html becomes the page.
  void OutPutDataWeb(const QString& Html);
  void SetText(const QString& Html) { OutPutDataWeb(Html); }
  QString Text() const { return FSource; }
  QString GetHtml() const { return FSource; }
  // The body's content becomes Html; the view goes to the end.
  void InsertHTML(const QString& Html);
  // "about:blank" for a page made or given here, the file of a local page.
  QString LocationURL() const { return FLocation; }

  void SaveToStream(TStream& Stream) const { FPage.SaveToStream(Stream); }
  void LoadFromStream(TStream& Stream) { FPage.LoadFromStream(Stream); }

  // The one handler of app links for every record view and browser window.
  static void SetAppNavigate(TAppNavigate2 Handler);

  // What a click on a link with this address does.
  void Navigate(const QString& Address);
  // The sender app links are handed over with; the view itself when none.
  QObject* LinkSender = nullptr;
  // A local page that a "_blank" link names; true when it was opened elsewhere.
  std::function<bool(const QString& File)> OnNewWindow;

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void ShowSource(const QString& Html, const QString& Location);
  // The items filled (or not, which clears the view): the property page, or the items alone.
  void ShowProperties(bool Filled, TDataSet* PropertySet, const std::string& Params);
  bool LoadLocalPage(const QString& File);
  // The hrefs of the kept page whose links open a new window.
  std::set<QString> BlankTargets() const;

  TRecordPage FPage;
  QString FSource;
  QString FLocation;
  QString FPressedAnchor;
  bool FInMouseRelease = false;
};
