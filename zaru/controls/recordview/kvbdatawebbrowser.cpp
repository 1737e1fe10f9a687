/*
 * Shows pages built by a TRecordPage or read from a local file, and decides what a followed link
 * does. The Show methods fill FPage, turn it into HTML and end in ShowSource, the one place that
 * sets FSource and FLocation along with the widget's content. Mouse clicks and keyboard activation
 * both end in Navigate, which in turn relies on FLocation to resolve relative addresses and on
 * FSource to find links that want a new window.
 */
#include "zaru/controls/recordview/kvbdatawebbrowser.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/recordview/fieldcaptions.h"
#include "zaru/core/applink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

const QString kAboutBlank = QStringLiteral("about:blank");

// The scheme of an address, in small letters; empty for none. A single letter is a drive.
QString schemeOf(const QString& address) {
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]+):"));
  const QRegularExpressionMatch match = scheme.match(address);
  return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isDesktopScheme(const QString& scheme) {
  static const QStringList schemes = {"http", "https", "ftp", "mailto", "tencent", "callto", "msnim"};
  return schemes.contains(scheme);
}

QString decodeEntities(QString text) {
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  text.replace(QLatin1String("&#39;"), QLatin1String("'"));
  // The ampersand goes last so that nothing is decoded twice: "&amp;lt;" ends as "&lt;".
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return text;
}

// The attribute of one start tag, quoted with either quote or bare.
QString attributeOf(const QString& tag, const QString& name) {
  const QRegularExpression attribute(
      QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = attribute.match(tag);
  if (!match.hasMatch()) return {};
  // capturedStart is -1 for the alternatives that did not match, so the loop finds the one that
  // did, even when its value is empty.
  for (int i = 1; i <= 3; ++i)
    if (match.capturedStart(i) >= 0) return decodeEntities(match.captured(i));
  return {};
}

}  // namespace

TKVBDataWebBrowser::TKVBDataWebBrowser(QWidget* Parent) : QTextBrowser(Parent) {
  // With both switched off QTextBrowser only reports a link. If it opened pages itself, FSource
  // and FLocation would no longer describe what is shown.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  // Keyboard activation of a link; mouse clicks are taken in the mouse events.
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& Url) {
    // The base class also emits anchorClicked from its mouse release, so without this test one
    // click would navigate twice.
    if (FInMouseRelease) return;
    // The href at the cursor is the address as the page wrote it, which is what BlankTargets is
    // compared with; Url has already been parsed and is the fallback.
    const QString href = textCursor().charFormat().anchorHref();
    Navigate(href.isEmpty() ? Url.toString() : href);
  });
  Clear();
}

void TKVBDataWebBrowser::SetAppNavigate(TAppNavigate2 Handler) { SetAppLinkHandler(std::move(Handler)); }

// Only the items go; the captions and the column count stay for the next record.
void TKVBDataWebBrowser::Clear() {
  FPage.ClearItems();
  ShowSource(QString::fromStdString(BlankPage()), kAboutBlank);
}

void TKVBDataWebBrowser::InitFieldsCaptions(const std::string& FileName) {
  CaptionsFromFormatFile(FileName, FPage.FieldsCaption());
}

void TKVBDataWebBrowser::InitFieldsCaptions(TKVBCustomDBGrid* Grid) {
  if (Grid)
    CaptionsFromGrid(*Grid, FPage.FieldsCaption());
  else
    FPage.FieldsCaption().clear();
}

void TKVBDataWebBrowser::ShowDataset(TDataSet* DataSet, const std::string& FormatFile) {
  // FillFromDataset lists every field when the caption list is empty, so captions left by an
  // earlier call must go first. A named file that yields no captions ends the same way.
  if (FormatFile.empty())
    FPage.FieldsCaption().clear();
  else
    InitFieldsCaptions(FormatFile);
  if (!DataSet || !FPage.FillFromDataset(*DataSet, false)) {
    Clear();
    return;
  }
  OutPutDataWeb();
}

void TKVBDataWebBrowser::ShowGrid(TKVBCustomDBGrid* Grid) {
  if (!Grid || !FillFromGrid(FPage, *Grid)) {
    Clear();
    return;
  }
  OutPutDataWeb();
}

void TKVBDataWebBrowser::ShowProperties(bool Filled, TDataSet* PropertySet, const std::string& Params) {
  if (!Filled) {
    Clear();
  } else if (!PropertySet) {
    OutPutDataWeb();
  } else {
    OutPutDataWeb(QString::fromStdString(FPage.PropertyPage(*PropertySet, Params)));
  }
}

void TKVBDataWebBrowser::ShowDataProperty(TDataSet* DataSet, TDataSet* PropertySet, const std::string& Params) {
  // Must come before the next line, whose argument fills FPage and reads the captions.
  FPage.FieldsCaption().clear();
  ShowProperties(DataSet && FPage.FillFromDataset(*DataSet, false), PropertySet, Params);
}

void TKVBDataWebBrowser::ShowDataProperty(TKVBCustomDBGrid* Grid, TDataSet* PropertySet, const std::string& Params) {
  // The captions need no clearing here, as FillFromGrid takes the column titles and does not look
  // at them.
  ShowProperties(Grid && FillFromGrid(FPage, *Grid), PropertySet, Params);
}

void TKVBDataWebBrowser::ShowDatasetPB(TDataSet* DataSet, TDataSet* PhoneSet, const std::string& FormatFile) {
  // Unlike Clear, this shows the styled empty page and leaves the items in FPage as they were.
  if (!DataSet || !DataSet->active() || DataSet->isEmpty()) {
    OutPutDataWeb(QString::fromStdString(RecordPageHead() + RecordPageEnd()));
    return;
  }
  // With no file named, captions already in FPage stay in force, unlike in ShowDataset.
  if (!FormatFile.empty()) InitFieldsCaptions(FormatFile);
  OutPutDataWeb(QString::fromStdString(FPage.ContactPage(*DataSet, PhoneSet)));
}

void TKVBDataWebBrowser::OutPutDataWeb() { OutPutDataWeb(QString::fromStdString(FPage.ItemsPage())); }

void TKVBDataWebBrowser::OutPutDataWeb(const QString& Html) { ShowSource(Html, kAboutBlank); }

void TKVBDataWebBrowser::ShowSource(const QString& Html, const QString& Location) {
  FSource = Html;
  FLocation = Location;
  // Relative pictures and links of a local page are found beside it.
  document()->setBaseUrl(Location == kAboutBlank ? QUrl() : QUrl::fromLocalFile(Location));
  setHtml(Html);
}

void TKVBDataWebBrowser::InsertHTML(const QString& Html) {
  static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression bodyClose(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch open = bodyOpen.match(FSource);
  const qsizetype close = open.hasMatch() ? FSource.lastIndexOf(bodyClose) : -1;
  QString source;
  // Html replaces what lies between the end of the opening body tag and the last closing one. If
  // the opening tag ends at 6 and the closing one starts at 9, left(6) and mid(9) are kept. A
  // missing closing tag gives -1 and fails the test, as does one before the opening tag; Html then
  // gets a new page around it.
  if (open.hasMatch() && close >= open.capturedEnd())
    source = FSource.left(open.capturedEnd()) + Html + FSource.mid(close);
  else
    source = QStringLiteral("<html><head></head><body>") + Html + QStringLiteral("</body></html>");
  ShowSource(source, FLocation);
  moveCursor(QTextCursor::End);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Scans FSource because the widget's character formats keep a link's href but not its target. The
// hrefs are entity-decoded, so they compare equal to the address Navigate receives.
std::set<QString> TKVBDataWebBrowser::BlankTargets() const {
  static const QRegularExpression anchor(QStringLiteral("<a\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  std::set<QString> targets;
  for (auto it = anchor.globalMatch(FSource); it.hasNext();) {
    const QString tag = it.next().captured(0);
    if (attributeOf(tag, QStringLiteral("target")).compare(QLatin1String("_blank"), Qt::CaseInsensitive) == 0)
      targets.insert(attributeOf(tag, QStringLiteral("href")));
  }
  return targets;
}

bool TKVBDataWebBrowser::LoadLocalPage(const QString& File) {
  QFile file(File);
  // Nothing has been touched yet, so a file that cannot be opened leaves the current page
  // standing.
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  const std::string_view raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // Pages the system writes itself are UTF-8; older templates are GBK.
  const std::string text = tarvix::text::isValidUtf8(raw) ? std::string(raw) : tarvix::text::fromGb18030(raw);
  ShowSource(QString::fromStdString(text), QFileInfo(File).absoluteFilePath());
  return true;
}

void TKVBDataWebBrowser::Navigate(const QString& Address) {
  if (HandOffAppLink(LinkSender ? LinkSender : this, Address.toStdString())) return;
  if (Address.startsWith(QLatin1Char('#'))) {
    scrollToAnchor(Address.mid(1));
    return;
  }
  if (Address.compare(kAboutBlank, Qt::CaseInsensitive) == 0) {
    Clear();
    return;
  }
  const QString scheme = schemeOf(Address);
  if (isDesktopScheme(scheme)) {
    ControlOpenAddress(Address);
    return;
  }
  if (!scheme.isEmpty() && scheme != QLatin1String("file")) return;

  QString path = scheme.isEmpty() ? Address : QUrl(Address).toLocalFile();
  // The part after "#" is not in the file's name: "a.htm#top" loads a.htm, shown from its start.
  path = path.section(QLatin1Char('#'), 0, 0);
  if (QFileInfo(path).isRelative()) {
    // A page made here has no folder of its own, so the working directory stands in. On a local
    // page "b.htm" means the file beside it.
    const QString base = FLocation == kAboutBlank ? QDir::currentPath() : QFileInfo(FLocation).absolutePath();
    path = QDir(base).filePath(path);
  }
  // Only pages: a link must not show any local file it names.
  const QFileInfo info(path);
  if (!info.isFile() || !QStringList{"htm", "html"}.contains(info.suffix().toLower())) return;
  // The lookup uses Address as written, not the resolved path, since BlankTargets holds hrefs.
  // When the callback returns false, the page opens in this view.
  if (OnNewWindow && BlankTargets().count(Address) && OnNewWindow(path)) return;
  LoadLocalPage(path);
}

void TKVBDataWebBrowser::mousePressEvent(QMouseEvent* Event) {
  FPressedAnchor = Event->button() == Qt::LeftButton ? anchorAt(Event->position().toPoint()) : QString();
  QTextBrowser::mousePressEvent(Event);
}

void TKVBDataWebBrowser::mouseReleaseEvent(QMouseEvent* Event) {
  // Taken and reset in one step, so a release without a left press on a link before it cannot
  // navigate.
  const QString pressed = std::exchange(FPressedAnchor, QString());
  // A click needs press and release on the same link; dragging off it to select text does not
  // count.
  const bool click =
      Event->button() == Qt::LeftButton && !pressed.isEmpty() && anchorAt(Event->position().toPoint()) == pressed;
  FInMouseRelease = true;
  QTextBrowser::mouseReleaseEvent(Event);
  FInMouseRelease = false;
  // Runs after the base class has finished with the event, because Navigate can replace the
  // document.
  if (click) Navigate(pressed);
}
