#include "dbgridtesting.h"

#include "zaru/controls/dbgrid/formatfile.h"

#include <fstream>

namespace {

QStringList FieldNames(TKVBDBGrid& Grid) {
  QStringList names;
  for (int i = 0; i < Grid.Columns().Count(); ++i) names << Grid.Columns()[i]->FieldName();
  return names;
}

std::string ReadBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(DBGridTest, DefaultsAndDefaultColumns) {
  MakeData(5);
  ds->fieldByName("vPassword").setVisible(false);
  MakeGrid(0, "DBGridMain");
  EXPECT_EQ(grid->DBOptions(), TKVBDBGridOptions(3325));
  EXPECT_EQ(grid->RowsHeight(), 20);
  EXPECT_EQ(grid->BKColor(), clSilver);
  EXPECT_EQ(grid->ColWidths(0), 11) << "the indicator column";
  EXPECT_EQ(FieldNames(*grid), (QStringList{"iNo", "vName", "vCity", "nAmount", "vVip", "dDue", "dVisit", "vLevel",
                                            "vAddress"}));
  EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault);
  EXPECT_EQ(grid->RowCount(), 6) << "titles and five records";
  EXPECT_EQ(grid->RowHeights(1), 20);
  EXPECT_EQ(grid->PopupMenu(), nullptr) << "DBGridMain gets no run-time menu";
  EXPECT_EQ(Column("vName").Title().Caption(), "vName");
  EXPECT_EQ(Column("nAmount").Alignment(), TAlignment::taRightJustify);
}

TEST_F(DBGridTest, WithoutAFileTheDictionaryImprovesTheDefaultColumns) {
  MakeData(3);
  dictionary = {{"vName", "客户名称"}, {"vPassword", "NotVisible"}, {"vLevel", "notvisible"}};
  MakeGrid(coAutoFormat);
  EXPECT_FALSE(FieldNames(*grid).contains("vPassword"));
  EXPECT_FALSE(FieldNames(*grid).contains("vLevel"));
  EXPECT_EQ(Column("vName").Title().Caption(), "客户名称");
  EXPECT_EQ(Column("vAddress").Width(), 128) << "a long text is capped";
  EXPECT_FALSE(Column("vAddress").WidthAssigned());
  EXPECT_LT(Column("iNo").Width(), 128);
  EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault);
  EXPECT_FALSE(std::filesystem::exists(FormatFile())) << "nothing is written while the dataset is open";
}

TEST_F(DBGridTest, AFormatFileRoundTripsByteForByte) {
  MakeData(3);
  dictionary = {{"vName", "客户名称"}, {"nAmount", "金额"}};
  MakeGrid(coAutoFormat);
  Column("vCity").Title().SetCaption("地区.城市");
  Column("vCity").SetWidth(0);
  Column("vName").SetWidth(150);
  Column("nAmount").Title().SetCaption("金额↑");
  Column("iNo").Title().SetCaption("iNo");
  const int noWidth = Column("iNo").Width();
  ds->close();  // the closing link saves
  EXPECT_EQ(grid->Columns().Count(), 0) << "default columns follow the closed dataset";
  const std::string bytes = ReadBytes(FormatFile());
  std::vector<TFormatRecord> saved;
  ASSERT_TRUE(DecodeFormatRecords(bytes, saved));
  ASSERT_GE(saved.size(), 4u);
  EXPECT_EQ(saved[0], (TFormatRecord{"iNo", noWidth, "iNo"})) << "no dictionary row: the name";
  EXPECT_EQ(saved[1], (TFormatRecord{"vName", 150, "客户名称"}));
  EXPECT_EQ(saved[2], (TFormatRecord{"vCity", 0, "地区.城市"}));
  EXPECT_EQ(saved[3].Caption, "金额") << "marks are never saved";

  // A new grid reads it back and writes the same bytes.
  form.reset();
  ds->open();
  MakeGrid(coAutoFormat);
  EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csCustomized);
  EXPECT_EQ(Column("vCity").Width(), 0);
  EXPECT_EQ(Column("vCity").Title().Caption(), "地区.城市");
  EXPECT_EQ(Column("vName").Width(), 150);
  std::filesystem::remove(FormatFile());
  grid->SaveFormat(true);
  EXPECT_EQ(ReadBytes(FormatFile()), bytes);
}

TEST_F(DBGridTest, LoadingAFileKeepsItsColumnsAndDropsUnknownFields) {
  MakeData(3);
  dictionary = {{"vName", "客户名称"}};
  MakeGrid(0);
  const auto file = FormatFile();
  form.reset();
  WriteFormatFile(file, {{"vName", 90, "vName"}, {"vGone", 50, "没了"}, {"vCity", 70, "notvisible"}, {"iNo", 40, "号"}});
  MakeGrid(coAutoFormat);
  EXPECT_EQ(FieldNames(*grid), (QStringList{"vName", "vCity", "iNo"}));
  EXPECT_EQ(Column("vName").Title().Caption(), "客户名称");
  EXPECT_EQ(Column("vCity").Width(), 0);
  EXPECT_EQ(Column("iNo").Width(), 40);
  EXPECT_TRUE(messages.empty());

  // A truncated file: the message, and the columns read before the damage stay.
  form.reset();
  const std::string bytes = EncodeFormatRecords({{"vName", 90, "名称"}, {"vCity", 70, "城市"}});
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 2);
  MakeGrid(coAutoFormat);
  EXPECT_EQ(messages, std::vector<std::string>{"读取本地文件出错！"});
  EXPECT_EQ(FieldNames(*grid), (QStringList{"vName"}));
  EXPECT_EQ(Column("vName").Width(), 90);
}

TEST_F(DBGridTest, SavingNeedsAFieldNameAndAWritableFile) {
  MakeData(2);
  MakeGrid(coAutoFormat);
  const auto file = FormatFile();
  WriteFormatFile(file, {{"keep", 1, "me"}});
  const std::string before = ReadBytes(file);
  grid->Columns().Insert(0);  // a first column without a field name
  grid->SaveFormat(true);
  EXPECT_EQ(ReadBytes(file), before);
  grid->Columns().Delete(0);

  std::filesystem::remove(file);
  std::filesystem::create_directories(file);  // the file's place is taken
  grid->SaveFormat(true);
  EXPECT_EQ(messages, std::vector<std::string>{"文件夹限制写入，不能保存格式，请设置客户端文件夹权限！"});
  EXPECT_GT(grid->Columns().Count(), 0) << "the columns stay";
  std::filesystem::remove_all(file);

  grid->SetFormatFileName("C:/x/y/List.dat");
  EXPECT_EQ(QFileInfo(grid->GetFileName()).fileName(), "List.dat.FMT");
  grid->SetFormatFileName("");
  EXPECT_TRUE(grid->GetFileName().endsWith(".TestForm.KVBDBGridList.FMT"));
  EXPECT_TRUE(grid->GetFileName().startsWith(QString::fromStdString(folder.path.string()) + "/ZHFormat/"));
}

TEST_F(DBGridTest, DestructionSavesWhileTheDatasetLives) {
  MakeData(2);
  MakeGrid(coAutoFormat);
  Column("vName").SetWidth(111);
  const auto file = FormatFile();
  form.reset();
  std::vector<TFormatRecord> saved;
  ASSERT_TRUE(ReadFormatFile(file, saved));
  EXPECT_EQ(saved[1], (TFormatRecord{"vName", 111, "vName"}));

  // Dataset and source gone first: the closing link saved, the grid's end finds nothing to do.
  std::filesystem::remove(file);
  MakeGrid(coAutoFormat);
  Column("vName").SetWidth(99);
  source.reset();
  ds.reset();
  ASSERT_TRUE(ReadFormatFile(file, saved));
  EXPECT_EQ(saved[1].Width, 99);
  std::filesystem::remove(file);
  form.reset();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DBGridTest, MenusAreBuiltWhenTheFormIsLoaded) {
  MakeData(2);
  QMenu formMenu;
  formMenu.addAction("刷新");
  formMenu.addAction("打印");
  form = std::make_unique<QWidget>();
  grid = new TKVBDBGrid(form.get());
  grid->setObjectName("KVBDBGridList");
  grid->SetPopupMenu(&formMenu);
  grid->SetControlOptions(coMenuCopy);
  grid->SetDBOptions(grid->DBOptions() | dgRowSelect);
  grid->formLoaded();
  ASSERT_NE(grid->PopupMenu(), &formMenu);
  QStringList captions;
  for (QAction* a : grid->PopupMenu()->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions, (QStringList{"刷新", "打印", "-", "复制", "-"}));
  EXPECT_FALSE(grid->DBOptions() & dgRowSelect);
  EXPECT_TRUE(grid->ShowHint);

  bool printed = false;
  QObject::connect(formMenu.actions()[1], &QAction::triggered, [&] { printed = true; });
  grid->PopupMenu()->actions()[1]->trigger();
  EXPECT_TRUE(printed) << "a copy runs the form's handler";

  // The three named grids rebuild their menu when the options change.
  QMenu* before = grid->PopupMenu();
  grid->SetControlOptions(coMenuSort | coMenuExportToExcel);
  ASSERT_NE(grid->PopupMenu(), before);
  const QList<QAction*> rebuilt = grid->PopupMenu()->actions();
  ASSERT_EQ(rebuilt.size(), 12) << "the old menu's five items, a separator, four sort rows, two export rows";
  EXPECT_TRUE(rebuilt[5]->isSeparator());
  EXPECT_EQ(rebuilt[6]->text(), "升序");
  EXPECT_EQ(rebuilt[10]->text(), "导出到EXCEL");
}

TEST_F(DBGridTest, DataArrivingInAShownGridKeepsTheCurrentRecord) {
  // The columns outgrow the grid, so its bars change while it lays out the new data: that moves
  // no record.
  MakeData(30);
  ds->close();
  MakeGrid();
  ds->open();
  QCoreApplication::processEvents();
  EXPECT_EQ(ds->recNo(), 1);
  EXPECT_EQ(grid->DataLink().ActiveRecord(), 0);
}
