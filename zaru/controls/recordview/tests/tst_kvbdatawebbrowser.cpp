/*
 * Clicks links in a shown browser widget and checks where each one ends up. The fixture's two
 * hooks record the addresses given to the desktop and the app links with their sender, so nothing
 * really opens. An app link goes to the handler, a web address to the desktop, and a local page
 * opens in the view or, with a blank target, in a further web window; script and unknown schemes
 * go nowhere. Other cases check the blank page of an empty dataset, the replacing of a page's
 * body, and the lifetime of the shared web window.
 */
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/recordview/fmbrowser.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/core/formhost.h"

#include "platform/dataset/clientdataset.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOpenAddressHook([this](const QString& address) {
      desktop.push_back(address);
      return true;
    });
    TKVBDataWebBrowser::SetAppNavigate([this](TObject* sender, const std::string& url) {
      links.emplace_back(sender, url);
    });
    // The clicks need a laid-out page with real positions, so the view is sized, shown and waited
    // for.
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void TearDown() override {
    // Both hooks capture this fixture and are held outside it, so they have to go before it is
    // destroyed.
    SetOpenAddressHook({});
    TKVBDataWebBrowser::SetAppNavigate({});
  }

  // Clicks the first character of the text as the page shows it.
  void clickText(TKVBDataWebBrowser& browser, const QString& text) {
    QTextCursor found = browser.document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(browser.document());
    // One past the start is the right edge of the first character, so two pixels to its left falls
    // inside the link. cursorRect answers in viewport coordinates, hence the click on the
    // viewport. The text has to be in the visible part, as nothing is scrolled first.
    at.setPosition(found.selectionStart() + 1);
    const QRect rect = browser.cursorRect(at);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, QPoint(rect.left() - 2, rect.center().y()));
  }

  QApplication& app = tarvix::test::testApplication();
  TKVBDataWebBrowser view;
  std::vector<QString> desktop;
  std::vector<std::pair<TObject*, std::string>> links;
};

}  // namespace

TEST_F(RecordViewTest, AppLinksGoToTheHandlerAsWrittenAndThePageStays) {
  const QString page = QStringLiteral(
      "<html><body><p><a href=\"APP://Foo?a=1&amp;b=2\">打开功能</a></p>"
      "<p><a href=\"http://Example.COM/Path\">网页</a></p>"
      "<p><a href=\"javascript:alert(1)\">脚本</a></p>"
      "<p><a href=\"gopher://x\">其他</a></p></body></html>");
  view.SetText(page);
  clickText(view, QStringLiteral("打开功能"));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].first, &view);
  // The letter case of the address is kept; only the entity "&amp;" has become "&", as HTML reads
  // attributes.
  EXPECT_EQ(links[0].second, "APP://Foo?a=1&b=2");
  EXPECT_EQ(view.GetHtml(), page);
  EXPECT_EQ(view.LocationURL(), QStringLiteral("about:blank"));

  clickText(view, QStringLiteral("网页"));
  clickText(view, QStringLiteral("脚本"));
  clickText(view, QStringLiteral("其他"));
  // One entry after three clicks: the script and the gopher link reached neither the desktop nor
  // the handler.
  EXPECT_EQ(desktop, std::vector<QString>{QStringLiteral("http://Example.COM/Path")});
  EXPECT_EQ(links.size(), 1u);
  EXPECT_EQ(view.GetHtml(), page);
}

TEST_F(RecordViewTest, ARecordPageShowsItsLinksAndOnlyDesktopSchemesLeaveTheView) {
  tarvix::dataset::ClientDataSet data;
  // With no captions set the field names serve as captions, and these two names make their values
  // links.
  data.fieldDefs() = {{"网址", tarvix::FieldType::String, 80}, {"手机", tarvix::FieldType::String, 20}};
  data.createDataSet();
  data.appendRecord({"file:///etc/passwd", "138"});
  view.Page().Pictures = TPictureDirs{};
  view.ShowDataset(&data);
  EXPECT_NE(view.GetHtml().indexOf(QStringLiteral("<a href=\"file:///etc/passwd\" target=\"_blank\">")), -1);
  clickText(view, QStringLiteral("138"));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].second, "app://ShowMessageManageDetail?Phone=138");
  // The page does carry the file link, but the click neither hands it to the desktop nor moves the
  // view.
  clickText(view, QStringLiteral("passwd"));
  EXPECT_TRUE(desktop.empty());
  EXPECT_EQ(view.LocationURL(), QStringLiteral("about:blank")) << "a link shows local pages, not any file";

  data.emptyDataSet();
  view.ShowDataset(&data);
  EXPECT_EQ(view.Page().ItemCount(), 0);
  EXPECT_EQ(view.GetHtml().toStdString(), BlankPage());
  EXPECT_EQ(view.LocationURL(), QStringLiteral("about:blank"));
}

TEST_F(RecordViewTest, InsertHtmlReplacesTheBodyAndShowsItsEnd) {
  view.SetText(QStringLiteral("<html><head><title>t</title></head><BODY class=\"x\">旧内容</BODY></html>"));
  QString rows;
  for (int i = 0; i < 200; ++i) rows += QStringLiteral("<p>行%1</p>").arg(i);
  view.InsertHTML(rows);
  // The body tag keeps its upper case and its attribute; only what stands between the tags is
  // replaced.
  EXPECT_EQ(view.GetHtml(),
            QStringLiteral("<html><head><title>t</title></head><BODY class=\"x\">") + rows + QStringLiteral("</BODY></html>"));
  EXPECT_EQ(view.document()->find(QStringLiteral("旧内容")).isNull(), true);
  QScrollBar* bar = view.verticalScrollBar();
  // 200 paragraphs are far taller than the 300 pixel view, so there is something to scroll and the
  // end position means something.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  view.Clear();
  // A cleared view still has a body to fill, so inserting works without a SetText before it.
  view.InsertHTML(QStringLiteral("<b>新</b>"));
  EXPECT_EQ(view.GetHtml(), QStringLiteral("<html><head></head><body><b>新</b></body></html>"));
}

TEST_F(RecordViewTest, LocalPagesOpenInTheViewAndABlankTargetOpensAnotherWebWindow) {
  tarvix::test::ScratchFolder scratch;
  std::ofstream(scratch.path / "next.htm") << "<html><body><a href=\"app://Back\">返回</a></body></html>";
  const QString next = QString::fromStdString((scratch.path / "next.htm").string());
  std::ofstream(scratch.path / "index.htm") << "<html><body><a href=\"next.htm\">同窗</a> "
                                               "<a href=\"next.htm\" target=\"_blank\">新窗</a></body></html>";
  view.Navigate(QString::fromStdString((scratch.path / "index.htm").string()));
  EXPECT_EQ(view.LocationURL(), QString::fromStdString((scratch.path / "index.htm").string()));
  // The relative address is resolved against the folder of the page that holds it.
  clickText(view, QStringLiteral("同窗"));
  EXPECT_EQ(view.LocationURL(), next);

  std::vector<TForm*> shown;
  // The hook captures the local vector, so the previous one must be put back before this case
  // ends.
  const TMdiChildHook previous = SetMdiChildHook([&](TForm* form) { shown.push_back(form); });
  // Creating the instance passes it to the hook. QPointer turns null when the form is deleted,
  // which the end of the case relies on.
  QPointer<TFmBrowser> web = TFmBrowser::GetInstance();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(web->objectName(), QStringLiteral("Web"));
  EXPECT_EQ(web->size(), QSize(780, 600));
  web->show();
  web->Navigate(QString::fromStdString((scratch.path / "index.htm").string()));
  clickText(*web->EmbeddedWB1, QStringLiteral("新窗"));
  ASSERT_EQ(shown.size(), 2u);
  auto* opened = qobject_cast<TFmBrowser*>(shown[1]);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->EmbeddedWB1->LocationURL(), next);
  // The page with the link stays; only the new window moves on.
  EXPECT_EQ(web->EmbeddedWB1->LocationURL(), QString::fromStdString((scratch.path / "index.htm").string()));

  opened->show();
  clickText(*opened->EmbeddedWB1, QStringLiteral("返回"));
  ASSERT_FALSE(links.empty());
  EXPECT_EQ(links.back().first, opened) << "a web window hands its links over as itself";
  delete opened;

  // The window opened by the link did not take the place of the shared instance.
  EXPECT_EQ(TFmBrowser::GetInstance(), web.data());
  web->close();
  // No event loop runs here, so the deferred deletion has to be sent by hand before the pointer
  // can be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(web.isNull());
  QPointer<TFmBrowser> again = TFmBrowser::GetInstance();
  EXPECT_FALSE(again.isNull());
  // The first instance, the link's window and the new instance; asking for the living instance in
  // between added none.
  EXPECT_EQ(shown.size(), 3u);
  delete again.data();
  SetMdiChildHook(previous);
}
