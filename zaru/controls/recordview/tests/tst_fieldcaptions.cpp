/*
 * Takes field captions from a column format file and from a live grid, then checks which fields a
 * record view shows and under what captions. The fixture keeps one record of five fields in
 * memory, one of them a password, and points sParDir at a scratch folder while a case runs. Cases
 * load the captions, show the record and compare the caption lines, the items or the page body.
 * The caption lines and the shown items follow different rules, so they are checked apart.
 */
#include "zaru/controls/dbgrid/formatfile.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/recordview/fieldcaptions.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/controls/widgets/dataview.h"
#include "zaru/core/global.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <memory>

using tarvix::FieldType;

namespace {

class CaptionsTest : public ::testing::Test {
 protected:
  CaptionsTest() {
    sParDir = scratch.path.string() + "/";
    data.fieldDefs() = {{"iNo", FieldType::Integer},
                        {"vName", FieldType::String, 40},
                        {"vCode", FieldType::String, 20},
                        {"vPassword", FieldType::String, 20},
                        {"vMemo", FieldType::String, 40}};
    data.createDataSet();
    data.appendRecord({7, "张三", "C7", "secret", "a<b"});
    data.first();
    // Set but empty, so that building a page reads no picture settings.
    view.Page().Pictures = TPictureDirs{};
  }
  ~CaptionsTest() override {
    grid.reset();
    sParDir.clear();
  }

  TKVBDBGrid& makeGrid() {
    grid = std::make_unique<TKVBDBGrid>();
    grid->resize(400, 200);
    grid->SetDataSource(&source);
    return *grid;
  }
  std::string body() {
    const std::string page = view.GetHtml().toStdString();
    return page.substr(RecordPageHead().size(), page.size() - RecordPageHead().size() - RecordPageEnd().size());
  }

  // Order matters: the application must exist before the widget is made, and source points at
  // data, so data has to outlive it.
  QApplication& app = tarvix::test::testApplication();
  tarvix::test::ScratchFolder scratch;
  tarvix::dataset::ClientDataSet data;
  tarvix::dataset::DataSource source{&data};
  std::unique_ptr<TKVBDBGrid> grid;
  TKVBDataWebBrowser view;
};

}  // namespace

TEST_F(CaptionsTest, AFormatFileNamesTheShownFieldsAndTheirCaptions) {
  WriteFormatFile(TKVBCustomGrid::FormatFolder().toStdString() + "/Cust.FMT",
                  {{"vCode", 50, "代码↓"}, {"vMemo", 0, "备注"}, {"vName", 80, "名称"}, {"vPassword", 60, "密码"}});
  view.InitFieldsCaptions("cust.fmt");
  // Width 0 leaves vMemo out and the sort mark is dropped. vPassword is still listed here; it goes
  // when the record is read into items.
  EXPECT_EQ(view.Page().FieldsCaption().text(), "vCode=代码\r\nvName=名称\r\nvPassword=密码\r\n");

  view.ShowDataset(&data, "Cust.FMT");
  // Two pairs a row give 20 / 2 = 10 and 80 / 2 = 40 percent.
  EXPECT_EQ(body(),
            "<table width=\"100%\"><tr>"
            "<td align=\"right\" width=\"10%\">代码:</td><td width=\"40%\"><font color=\"blue\">C7</font></td>"
            "<td align=\"right\" width=\"10%\">名称:</td><td width=\"40%\"><font color=\"blue\">张三</font></td>"
            "</tr></table>");

  // No file, or a name leaving the folder: no captions, so every field under its name.
  view.InitFieldsCaptions("../Cust.FMT");
  EXPECT_TRUE(view.Page().FieldsCaption().empty());
  view.ShowDataset(&data, "missing.FMT");
  // Five fields less vPassword.
  EXPECT_EQ(view.Page().ItemCount(), 4);
  EXPECT_EQ(view.Page().CaptionAt(0), "iNo");
}

TEST_F(CaptionsTest, AGridGivesItsShownColumnsAndItsCurrentRecord) {
  TKVBDBGrid& g = makeGrid();
  ASSERT_EQ(g.Columns().Count(), 5);
  // Column 2 is vCode; without a width it gets no caption line below.
  g.Columns().Items(2)->SetWidth(0);
  g.Columns().Items(1)->Title().SetCaption(QStringLiteral("名称↑"));
  view.InitFieldsCaptions(&g);
  EXPECT_EQ(view.Page().FieldsCaption().text(), "iNo=iNo\r\nvName=名称↑\r\nvPassword=vPassword\r\nvMemo=vMemo\r\n");

  view.ShowGrid(&g);
  // Not the same four as the caption lines: the zero-width vCode counts here and vPassword does
  // not, which puts vMemo at index 3.
  ASSERT_EQ(view.Page().ItemCount(), 4) << "every column with a text, the password never";
  EXPECT_EQ(view.Page().CaptionAt(1), "名称");
  EXPECT_EQ(view.Page().ValueAt(3), "a<b");
  EXPECT_NE(view.GetHtml().indexOf(QStringLiteral("a&lt;b")), -1);

  view.ShowDataProperty(&g, nullptr, "");
  EXPECT_EQ(view.Page().ItemCount(), 4);

  TDataView box;
  box.resize(300, 200);
  box.ShowGrid(&g);
  EXPECT_EQ(box.Page().ItemCount(), 4);
  box.InitFieldsCaptions(&g);
  EXPECT_EQ(box.Page().FieldsCaption().count(), 4u);

  // With no current record the view goes back to the blank page and its items are dropped.
  data.emptyDataSet();
  view.ShowGrid(&g);
  EXPECT_EQ(view.LocationURL(), QStringLiteral("about:blank"));
  EXPECT_EQ(view.GetHtml().toStdString(), BlankPage());
  box.ShowGrid(&g);
  EXPECT_EQ(box.Page().ItemCount(), 0);
}
