/*
 * Fills record pages by hand or from small in-memory datasets and compares the HTML they give,
 * mostly as whole strings, so a change of markup shows up here. The helpers build a dataset
 * standing on its first row, cut the common head and end off a page, and make a page that looks
 * for no pictures. The cases go from cell widths and single links to full record, property and
 * contact pages, and end with saving and loading. The contact case also uses sParDir and the
 * shared data environment and has to reset both when it is done.
 */
#include "zaru/controls/recordview/recordpage.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "platform/text/streamstrings.h"
#include "tests/support/scratchfolder.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/global.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using tarvix::FieldType;
using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Variant;

namespace {

// The fields must be set before the dataset is created, and each row lists its values in field
// order. With no rows the result is an open but empty dataset.
std::unique_ptr<ClientDataSet> makeDataSet(const std::vector<tarvix::dataset::FieldDef>& fields,
                                           const std::vector<std::vector<Variant>>& rows) {
  auto data = std::make_unique<ClientDataSet>();
  data->fieldDefs() = fields;
  data->createDataSet();
  for (const auto& row : rows) data->appendRecord(row);
  data->first();
  return data;
}

std::string body(const std::string& page) {
  // ASSERT macros need a function returning void, so a failed check here is only reported and the
  // cut below still runs.
  EXPECT_TRUE(page.starts_with(RecordPageHead()));
  EXPECT_TRUE(page.ends_with(RecordPageEnd()));
  return page.substr(RecordPageHead().size(), page.size() - RecordPageHead().size() - RecordPageEnd().size());
}

// Pictures nowhere, so a page does not depend on the machine's folders.
TRecordPage noPictures() {
  TRecordPage page;
  page.Pictures = TPictureDirs{};
  return page;
}

}  // namespace

TEST(RecordPage, CellWidthsAreSharesOfTheRowRoundedHalfToEven) {
  struct Case {
    int columns, caption, value;
  };
  // 20 / 3 = 6.67 gives 7 and 80 / 3 = 26.67 gives 27. The halves go to the even side: 20 / 8 =
  // 2.5 gives 2 and 20 / 40 = 0.5 gives 0, so a caption cell can get no width at all. Counts 0 and
  // -3 give the shares of one column.
  for (const Case& c : {Case{1, 20, 80}, Case{2, 10, 40}, Case{3, 7, 27}, Case{8, 2, 10}, Case{16, 1, 5},
                        Case{40, 0, 2}, Case{0, 20, 80}, Case{-3, 20, 80}}) {
    EXPECT_EQ(CaptionCellWidth(c.columns), c.caption) << c.columns;
    EXPECT_EQ(ValueCellWidth(c.columns), c.value) << c.columns;
  }
  TRecordPage page;
  page.SetColumnCount(0);
  EXPECT_EQ(page.ColumnCount(), 1);
}

TEST(RecordPage, ItemsTableTakesColumnCountPairsARowAndEscapesEveryText) {
  TRecordPage page = noPictures();
  page.SetColumnCount(3);
  page.AddItem("名称↑", "张三");
  // This blank value and the "notVisible" caption after it are dropped, so four of the six calls
  // leave an item.
  page.AddItem("空", "   ");
  page.AddItem("notVisible", "x");
  page.AddItem("备注", "a<b&c\r\n第二行\n三");
  page.AddItem("代码↓", "C1");
  page.AddItem("<i>", "\"q\"");
  ASSERT_EQ(page.ItemCount(), 4);
  EXPECT_EQ(page.CaptionAt(0), "名称");
  EXPECT_EQ(page.CaptionAt(2), "代码");
  // Three pairs fill the first row; the fourth stands alone in the second, with no empty cells to
  // fill it up. CR LF makes one "<BR>", not two. The double quotes stay as they are, since between
  // tags they need no entity.
  EXPECT_EQ(body(page.ItemsPage()),
            "<table width=\"100%\"><tr>"
            "<td align=\"right\" width=\"7%\">名称:</td><td width=\"27%\"><font color=\"blue\">张三</font></td>"
            "<td align=\"right\" width=\"7%\">备注:</td><td width=\"27%\"><font color=\"blue\">"
            "a&lt;b&amp;c<BR>第二行<BR>三</font></td>"
            "<td align=\"right\" width=\"7%\">代码:</td><td width=\"27%\"><font color=\"blue\">C1</font></td></tr>"
            "<tr><td align=\"right\" width=\"7%\">&lt;i&gt;:</td><td width=\"27%\"><font color=\"blue\">\"q\"</font>"
            "</td></tr></table>");

  // The items are laid out anew by each ItemsPage call, so a new count works without adding them
  // again.
  page.SetColumnCount(8);
  EXPECT_NE(page.ItemsPage().find("<td align=\"right\" width=\"2%\">名称:</td><td width=\"10%\">"),
            std::string::npos);
}

TEST(RecordPage, LinkTextFollowsTheCaptionInExactCase) {
  // Both folders are empty, so the "商品编码" case below finds no picture and stays plain text.
  const TPictureDirs none;
  struct Case {
    const char* caption;
    const char* value;
    const char* extra;
    const char* link;
  };
  const Case cases[] = {
      {"网址", "www.tarvix.cn", "",
       "<a href=\"http://www.tarvix.cn\" target=\"_blank\">http://www.tarvix.cn</a>"},
      {"网址", "WWW.A.CN", "", "<a href=\"http://WWW.A.CN\" target=\"_blank\">http://WWW.A.CN</a>"},
      {"网址", "https://a.cn/?x=1&y=2", "",
       "<a href=\"https://a.cn/?x=1&amp;y=2\" target=\"_blank\">https://a.cn/?x=1&amp;y=2</a>"},
      {"邮箱", "li@a.cn", "",
       "<a href=\"app://ShowMailManageDetail?Phone=li@a.cn\">li@a.cn</a>"
       "<a href=\"mailto:li@a.cn\" target=\"_blank\"> >>直接发送</a>"},
      {"EMAIL", "li@a.cn", "&Name=李四",
       "<a href=\"app://ShowMailManageDetail?Phone=li@a.cn&amp;Name=李四\">li@a.cn</a>"
       "<a href=\"mailto:li@a.cn\" target=\"_blank\"> >>直接发送</a>"},
      {"QQ", "12345", "", "<a href=\"tencent://message/?uin=12345&amp;Site=Tarvix&amp;Menu=yes\">12345</a>"},
      {"Skype", "li.si", "", "<a href=\"callto://li.si/\">li.si</a>"},
      {"MSN", "li@msn.cn", "", "<a href=\"msnim:chat?contact=li@msn.cn\">li@msn.cn</a>"},
      {"手机", "13800000000", "&Name=李四",
       "<a href=\"app://ShowMessageManageDetail?Phone=13800000000&amp;Name=李四\">13800000000</a>"},
      {"移动电话", "139", "", "<a href=\"app://ShowMessageManageDetail?Phone=139\">139</a>"},
      // Exact case: these are plain values.
      {"email", "li@a.cn", "", "li@a.cn"},
      {"qq", "1", "", "1"},
      {"商品编码", "A1", "", "A1"},
      {"名称", "x\"><script>", "", "x\"&gt;&lt;script&gt;"},
      // A stored value cannot leave its attribute.
      {"QQ", "1\" onclick=\"x", "", "<a href=\"tencent://message/?uin=1&quot; onclick=&quot;x&amp;Site=Tarvix&amp;"
                                    "Menu=yes\">1\" onclick=\"x</a>"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetHrefStr(c.value, c.caption, c.extra, none), c.link) << c.caption;
}

TEST(RecordPage, ProductCodesShowTheirPictureFromTheConfiguredFolders) {
  tarvix::test::ScratchFolder scratch;
  const auto root = scratch.path;
  std::filesystem::create_directories(root / "Tarviximages");
  std::filesystem::create_directories(root / "pics2");
  std::filesystem::create_directories(root / "REDav");
  std::ofstream(root / "Tarviximages" / "A1.jpg") << "jpg";
  // Lower-case name and upper-case extension, while the value asked for is "B2": the lookup has to
  // ignore letter case in both.
  std::ofstream(root / "pics2" / "b2.JPG") << "jpg";

  // No settings file exists yet, so these are the defaults.
  const TPictureDirs defaults = TPictureDirs::FromSettings(root);
  EXPECT_EQ(defaults.Dir1, root / "Tarviximages");
  EXPECT_TRUE(defaults.Dir2.empty());
  EXPECT_EQ(GetHrefStr("A1", "商品编码", "", defaults),
            "<a><img src=\"" + (root / "Tarviximages" / "A1.jpg").string() + "\" border=\"0\"><br>A1</a>");
  // The picture exists, but only in pics2, which is not searched until the settings name it.
  EXPECT_EQ(GetHrefStr("B2", "商品编码", "", defaults), "B2");
  // As a path this would lead to the existing A1.jpg. A value with folder parts is no file name,
  // so it is shown as plain text.
  EXPECT_EQ(GetHrefStr("../Tarviximages/A1", "商品编码", "", defaults), "../Tarviximages/A1");

  // PictureDir1 replaces the default folder instead of adding to it, which is why A1 loses its
  // picture below. "PICS2" still finds pics2.
  tarvix::text::writeGb18030File(root / "REDav" / "Setting.ini",
                                 "[RecordView]\r\nPictureDir1=nowhere\r\nPictureDir2=PICS2\r\n");
  const TPictureDirs configured = TPictureDirs::FromSettings(root);
  EXPECT_EQ(GetHrefStr("A1", "商品编码", "", configured), "A1");
  // The address carries the folder and file names as spelled on disk, not as the settings and the
  // value have them.
  EXPECT_EQ(GetHrefStr("B2", "商品编码", "", configured),
            "<a><img src=\"" + (root / "pics2" / "b2.JPG").string() + "\" border=\"0\"><br>B2</a>");
}

TEST(RecordPage, ARecordShowsItsListedFieldsOrEveryFieldButThePassword) {
  // The upper-case VPASSWORD checks that the password field is recognised in any letter case, and
  // the null vEmpty that a field without text makes no item.
  auto data = makeDataSet({{"iNo", FieldType::Integer},
                           {"vName", FieldType::String, 40},
                           {"VPASSWORD", FieldType::String, 20},
                           {"bStop", FieldType::Boolean},
                           {"vMemo", FieldType::String, 40},
                           {"vEmpty", FieldType::String, 40}},
                          {{7, "张三", "secret", true, "备注", nullptr}});
  TRecordPage page;
  ASSERT_TRUE(page.FillFromDataset(*data, false));
  // Six fields less the password and the empty one.
  ASSERT_EQ(page.ItemCount(), 4);
  EXPECT_EQ(page.CaptionAt(0), "iNo");
  EXPECT_EQ(page.CaptionAt(1), "vName");
  EXPECT_EQ(page.CaptionAt(2), "bStop");
  EXPECT_EQ(page.ValueAt(2), "是");

  // The order of the lines decides, not that of the fields, so vMemo comes first. A line for a
  // field the dataset lacks is passed over, and listing vPassword does not make it show.
  page.FieldsCaption().setText("vMemo=备注栏\nvName=名称\nvMissing=无\nvPassword=密码");
  ASSERT_TRUE(page.FillFromDataset(*data, false));
  ASSERT_EQ(page.ItemCount(), 2);
  EXPECT_EQ(page.CaptionAt(0), "备注栏");
  EXPECT_EQ(page.ValueAt(0), "备注");
  EXPECT_EQ(page.CaptionAt(1), "名称");
  EXPECT_EQ(page.ValueAt(1), "张三");

  data->emptyDataSet();
  // The two items of the last fill must not survive a failed one.
  EXPECT_FALSE(page.FillFromDataset(*data, false));
  EXPECT_EQ(page.ItemCount(), 0);
}

TEST(RecordPage, PropertiesFollowTheRecordGroupedBySubtypeInOrderOfFirstAppearance) {
  auto record = makeDataSet({{"vName", FieldType::String, 40}}, {{"张三"}});
  // The two "联系" rows are separated by a "财务" row, so the grouping has to gather rows that are not
  // neighbours.
  auto props = makeDataSet({{"vSubType", FieldType::String, 20},
                            {"vPropertyName", FieldType::String, 20},
                            {"vPropertyValue", FieldType::String, 40},
                            {"vAppLinkFormat", FieldType::String, 80}},
                           {{"联系", "主页", "P1", "app://Open?v=[Value]&u=[User]&x=[X]&z=[Z]"},
                            {"财务", "账号", "a<1", nullptr},
                            {"联系", "备注", "<b>", ""}});
  // Building the page walks through all rows. Starting on the second makes a missing return to the
  // old row visible at the end.
  props->setRecNo(2);
  TRecordPage page = noPictures();
  ASSERT_TRUE(page.FillFromDataset(*record, false));
  // In the link format [Value] becomes P1, [User] becomes li and [X] becomes 1, while [Z] has no
  // parameter and stays as written. The "&" signs between them are escaped afterwards as part of
  // the address. The null and the empty format both leave a plain, escaped value. Each group's
  // table begins with an empty row, which is part of the expected text.
  EXPECT_EQ(body(page.PropertyPage(*props, "User=li;X=1")),
            "<table width=\"100%\"><tr><td align=\"right\" width=\"55\">vName:</td><td>"
            "<font color=\"blue\">张三</font></td></tr></table>"
            "<br><b>联系</b><table width=\"100%\"><tr></tr>"
            "<tr><td align=\"right\" width=\"55\">主页:</td><td><font color=\"blue\">"
            "<a href=\"app://Open?v=P1&amp;u=li&amp;x=1&amp;z=[Z]\">P1</a></font></td></tr>"
            "<tr><td align=\"right\" width=\"55\">备注:</td><td><font color=\"blue\">&lt;b&gt;</font></td></tr>"
            "</table>"
            "<br><b>财务</b><table width=\"100%\"><tr></tr>"
            "<tr><td align=\"right\" width=\"55\">账号:</td><td><font color=\"blue\">a&lt;1</font></td></tr>"
            "</table>");
  EXPECT_EQ(props->recNo(), 2) << "the property set stays where it was";
}

TEST(RecordPage, ContactBlocksCarryTheirPhonesAndTheContactNameInTheirLinks) {
  tarvix::test::ScratchFolder scratch;
  sParDir = scratch.path.string() + "/";
  std::filesystem::create_directories(scratch.path / "REDav");
  // The dictionary supplies the captions, and bDisplay decides which contact fields get a row:
  // name and mail do, the two numbers do not, though the link to the card still uses them.
  auto dictionary = makeDataSet({{"vTableName", FieldType::String, 40},
                                 {"vFieldName", FieldType::String, 40},
                                 {"vFieldDescribe", FieldType::String, 40},
                                 {"bDisplay", FieldType::Boolean}},
                                {{"Cust_Contact", "vContact", "联系人", true},
                                 {"Cust_Contact", "iCustomerNo", "客户", false},
                                 {"Cust_Contact", "iContactNo", "", false},
                                 {"Cust_Contact", "vEmail", "EMAIL", true}});
  dictionary->saveToFile(TDataEnvironment::LocalFileName());
  // Drops an instance made earlier, so that the page takes its captions from the dictionary just
  // saved.
  TDataEnvironment::ReleaseInstance();

  // The upper-case ICUSTOMERNO is still found, while the link spells the name its own way. The
  // second contact has no mail address.
  auto contacts = makeDataSet({{"ICUSTOMERNO", FieldType::Integer},
                               {"iContactNo", FieldType::Integer},
                               {"vContact", FieldType::String, 20},
                               {"vEmail", FieldType::String, 40}},
                              {{5, 1, "李四", "li@a.cn"}, {5, 2, "王五", nullptr}});
  // Contact 1 owns the first and the third row, contact 2 the one between them. Both sets carry
  // iContactNo, so the phones are filtered by it.
  auto phones = makeDataSet({{"iContactNo", FieldType::Integer},
                             {"vPhoneKind", FieldType::String, 20},
                             {"vPhoneZone", FieldType::String, 10},
                             {"vPhoneNumber", FieldType::String, 20}},
                            {{1, "手机", " ", "138"}, {2, "电话", "010", "6666"}, {1, "传真", "021", "7777"}});
  TRecordPage page = noPictures();
  // The blank zone of the first phone is left out, giving "138"; the others join zone and number
  // as "021 - 7777". The contact's name travels as "&Name=李四" into the app links for mail and
  // mobile phone. A fax or telephone caption makes no link, and the null mail address of the
  // second contact makes no row.
  EXPECT_EQ(body(page.ContactPage(*contacts, phones.get())),
            "<font size=\"3\"><b><a href=\"app://ContactEdit?iCustomerNo=5&amp;iContactNo=1\">李四</a></b></font>"
            "<br><table width=\"100%\">"
            "<tr><td width=\"70\" align=\"right\">联系人:</td><td><font color=\"blue\">李四</font></td></tr>"
            "<tr><td width=\"70\" align=\"right\">EMAIL:</td><td><font color=\"blue\">"
            "<a href=\"app://ShowMailManageDetail?Phone=li@a.cn&amp;Name=李四\">li@a.cn</a>"
            "<a href=\"mailto:li@a.cn\" target=\"_blank\"> >>直接发送</a></font></td></tr>"
            "<tr><td width=\"70\" align=\"right\">手机:</td><td><font color=\"blue\">"
            "<a href=\"app://ShowMessageManageDetail?Phone=138&amp;Name=李四\">138</a></font></td></tr>"
            "<tr><td width=\"70\" align=\"right\">传真:</td><td><font color=\"blue\">021 - 7777</font></td></tr>"
            "</table>"
            "<font size=\"3\"><b><a href=\"app://ContactEdit?iCustomerNo=5&amp;iContactNo=2\">王五</a></b></font>"
            "<br><table width=\"100%\">"
            "<tr><td width=\"70\" align=\"right\">联系人:</td><td><font color=\"blue\">王五</font></td></tr>"
            "<tr><td width=\"70\" align=\"right\">电话:</td><td><font color=\"blue\">010 - 6666</font></td></tr>"
            "</table>");
  contacts->emptyDataSet();
  // Without contacts the page is head and end alone, even though phones are given; it is not the
  // blank page.
  EXPECT_EQ(page.ContactPage(*contacts, phones.get()), RecordPageHead() + RecordPageEnd());
  // Later cases must not meet this dictionary or the scratch folder.
  TDataEnvironment::ReleaseInstance();
  sParDir.clear();
}

TEST(RecordPage, StreamRoundTripAndADamagedStreamChangesNothing) {
  TRecordPage page;
  page.SetColumnCount(3);
  page.AddItem("名称", "张三");
  // Caption and value are separate lines, so a "=" inside a value must come back unchanged.
  page.AddItem("备注", "a=b");
  page.FieldsCaption().setText("vName=名称");
  tarvix::text::ByteStream stream;
  page.SaveToStream(stream);
  // The length is given because the zero bytes would otherwise end the literal after the first
  // byte.
  EXPECT_EQ(stream.bytes().substr(0, 4), std::string("\x03\x00\x00\x00", 4));

  TRecordPage copy;
  // Saving leaves the stream at its end, so it is rewound before reading.
  stream.seek(0);
  copy.LoadFromStream(stream);
  EXPECT_EQ(copy.ColumnCount(), 3);
  EXPECT_EQ(copy.Items().text(), page.Items().text());
  EXPECT_EQ(copy.FieldsCaption().text(), "vName=名称\r\n");

  // The column captions are written last, so losing three bytes damages only them. The count and
  // the items before them can still be read, which shows that nothing is taken over until the
  // whole stream has been read.
  tarvix::text::ByteStream cut(stream.bytes().substr(0, stream.size() - 3));
  TRecordPage other;
  other.AddItem("x", "y");
  EXPECT_THROW(other.LoadFromStream(cut), tarvix::text::StreamError);
  EXPECT_EQ(other.ColumnCount(), 2);
  EXPECT_EQ(other.ItemCount(), 1);
  // The failed load also puts the stream back where it started.
  EXPECT_EQ(cut.position(), 0u);
}
