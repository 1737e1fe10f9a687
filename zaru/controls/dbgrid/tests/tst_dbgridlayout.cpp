/*
 * Checks where a data grid gets its columns and how a changed layout outlives the grid. Default
 * columns come from the open dataset and are refined by a dictionary; a format file or a column
 * stream replaces them with customised ones. The tests share the fixture's dataset, form, grid,
 * dictionary, message list and folder. Data and dictionary are set before the grid is made,
 * because the columns take them up then. A later session is played by destroying the form and
 * making a second grid over the same dataset or files.
 */
#include "dbgridtesting.h"

#include "platform/text/streamstrings.h"
#include "zaru/controls/dbgrid/columnswrapper.h"
#include "zaru/controls/dbgrid/formatfile.h"

#include <QFontMetrics>

#include <fstream>

namespace {

// Names come in collection order, so a comparison checks the order of the columns as well as which
// ones exist.
QStringList FieldNames(TKVBDBGrid& Grid) {
  QStringList names;
  for (int i = 0; i < Grid.Columns().Count(); ++i) names << Grid.Columns()[i]->FieldName();
  return names;
}

// Binary mode keeps line-end translation out of byte comparisons. A file that cannot be opened
// yields an empty string, not an error, so a missing file shows up as a mismatch against expected
// content.
std::string ReadBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(DBGridTest, DefaultsAndDefaultColumns) {
  MakeData(5);
  // Hidden before the grid is made: default columns are built for visible fields, so the list
  // below has nine names and no vPassword.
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
  // Nothing set this alignment; the default column for a numeric field is right-justified by
  // itself.
  EXPECT_EQ(Column("nAmount").Alignment(), TAlignment::taRightJustify);
}

// The dictionary acts in two ways on default columns: an ordinary text becomes the caption, while
// the hiding word removes the column altogether. Neither turns the collection into a customised
// one.
TEST_F(DBGridTest, WithoutAFileTheDictionaryImprovesTheDefaultColumns) {
  MakeData(3);
  // The two spellings of the hiding word differ in case on purpose; both must drop their column.
  dictionary = {{"vName", "客户名称"}, {"vPassword", "NotVisible"}, {"vLevel", "notvisible"}};
  MakeGrid(coAutoFormat);
  EXPECT_FALSE(FieldNames(*grid).contains("vPassword"));
  EXPECT_FALSE(FieldNames(*grid).contains("vLevel"));
  EXPECT_EQ(Column("vName").Title().Caption(), "客户名称");
  EXPECT_EQ(Column("vAddress").Width(), 128) << "a long text is capped";
  // The cap of 128 limits a computed width and does not count as a width somebody assigned.
  EXPECT_FALSE(Column("vAddress").WidthAssigned());
  EXPECT_LT(Column("iNo").Width(), 128);
  EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault);
  EXPECT_FALSE(std::filesystem::exists(FormatFile())) << "nothing is written while the dataset is open";
}

// Closing the dataset triggers the save, and a second grid must then reproduce the file exactly.
// The edits cover a plain width, a zero width, a caption with a dot and a caption carrying a sort
// mark.
TEST_F(DBGridTest, AFormatFileRoundTripsByteForByte) {
  MakeData(3);
  dictionary = {{"vName", "客户名称"}, {"nAmount", "金额"}};
  MakeGrid(coAutoFormat);
  Column("vCity").Title().SetCaption("地区.城市");
  Column("vCity").SetWidth(0);
  Column("vName").SetWidth(150);
  Column("nAmount").Title().SetCaption("金额↑");
  Column("iNo").Title().SetCaption("iNo");
  // Read now because closing the dataset empties the column collection, after which there is no
  // iNo column to ask.
  const int noWidth = Column("iNo").Width();
  ds->close();  // the closing link saves
  EXPECT_EQ(grid->Columns().Count(), 0) << "default columns follow the closed dataset";
  const std::string bytes = ReadBytes(FormatFile());
  std::vector<TFormatRecord> saved;
  ASSERT_TRUE(DecodeFormatRecords(bytes, saved));
  // Stops the test before the indexing below could run past the end of a short result.
  ASSERT_GE(saved.size(), 4u);
  EXPECT_EQ(saved[0], (TFormatRecord{"iNo", noWidth, "iNo"})) << "no dictionary row: the name";
  EXPECT_EQ(saved[1], (TFormatRecord{"vName", 150, "客户名称"}));
  // A column hidden by width alone keeps its real caption in the file; zero is stored as its
  // width.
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
  // With the old file gone, equal bytes afterwards can only come from this save and not from the
  // earlier one.
  std::filesystem::remove(FormatFile());
  grid->SaveFormat(true);
  EXPECT_EQ(ReadBytes(FormatFile()), bytes);
}

// A format file decides both which columns exist and their order, so fields it does not list get
// no column.
TEST_F(DBGridTest, LoadingAFileKeepsItsColumnsAndDropsUnknownFields) {
  MakeData(3);
  dictionary = {{"vName", "客户名称"}};
  MakeGrid(0);
  // The path is taken while a grid exists and kept, because the form is destroyed before the file
  // is prepared.
  const auto file = FormatFile();
  form.reset();
  // Four records for four outcomes: vName's caption equals its field name, so the dictionary text
  // wins; vGone matches no field and is dropped silently; vCity's hiding word overrides its 70
  // pixels with width 0; iNo keeps its own caption and its 40 pixels.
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
  // Losing two bytes damages just the last record. vName was read whole and stays at 90 pixels,
  // while the incomplete vCity yields no column.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 2);
  MakeGrid(coAutoFormat);
  EXPECT_EQ(messages, std::vector<std::string>{"读取本地文件出错！"});
  EXPECT_EQ(FieldNames(*grid), (QStringList{"vName"}));
  EXPECT_EQ(Column("vName").Width(), 90);
}

// A first column the file hides ("NotVisible") bounds no title drag: with or without the
// indicator, columns move with their widths, and the file keeps them for the next session.
TEST_F(DBGridTest, AHiddenFirstColumnLeavesMovesAndWidthsWhole) {
  MakeData(2);
  for (const bool indicator : {true, false}) {
    SCOPED_TRACE(indicator ? "with the indicator" : "without the indicator");
    MakeGrid(0);
    const auto file = FormatFile();
    form.reset();
    WriteFormatFile(file, {{"iNo", 40, "NotVisible"}, {"vName", 91, "名称"}, {"vCity", 72, "城市"}, {"nAmount", 83, "金额"}});
    MakeGrid(coAutoFormat);
    // Taken away after loading, so the columns read from the file must survive the shift of the
    // grid's column indexes.
    if (!indicator) grid->SetDBOptions(grid->DBOptions() & ~dgIndicator);
    // The file said 40, but its caption is the hiding word. The column stays in the collection at
    // width 0, unlike a default column hidden by the dictionary, which is not made.
    ASSERT_EQ(Column("iNo").Width(), 0);

    // MoveColumn works with grid indexes, which count the indicator when there is one; GridCol and
    // IndicatorOffset translate. From iNo, vName, vCity, nAmount, moving vName to the last place
    // gives iNo, vCity, nAmount, vName.
    grid->MoveColumn(GridCol("vName"), grid->ColCount() - 1);
    EXPECT_EQ(FieldNames(*grid), (QStringList{"iNo", "vCity", "nAmount", "vName"}));
    // The target is the second data column, directly behind the hidden iNo. This is the move in
    // which a zero-width first column could be mistaken for the edge.
    grid->MoveColumn(GridCol("nAmount"), grid->IndicatorOffset() + 1);
    EXPECT_EQ(FieldNames(*grid), (QStringList{"iNo", "nAmount", "vCity", "vName"}));
    if (indicator) {
      EXPECT_EQ(grid->ColWidths(0), 11) << "the indicator keeps its width";
    }
    // Keyed by field name, so the check is that widths travelled with their columns, whatever the
    // order. Collection index i sits at grid index i plus the indicator offset.
    std::map<QString, int> widths;
    for (int i = 0; i < grid->Columns().Count(); ++i)
      widths[grid->Columns()[i]->FieldName()] = grid->ColWidths(i + grid->IndicatorOffset());
    EXPECT_EQ(widths, (std::map<QString, int>{{"iNo", 0}, {"vName", 91}, {"vCity", 72}, {"nAmount", 83}}));

    std::filesystem::remove(file);
    grid->SaveFormat(true);
    std::vector<TFormatRecord> saved;
    ASSERT_TRUE(DecodeFormatRecords(ReadBytes(file), saved));
    // The records follow the moved order. The hidden column is written with width 0 and keeps the
    // hiding word as its caption, so the next load hides it again.
    EXPECT_EQ(saved, (std::vector<TFormatRecord>{
                         {"iNo", 0, "NotVisible"}, {"nAmount", 83, "金额"}, {"vCity", 72, "城市"}, {"vName", 91, "名称"}}));
    // Ends this grid before the next pass makes its own and rewrites the file.
    form.reset();
  }
}

// Two saves that must not succeed: one is skipped without a message, the other reports its
// failure. Both leave the columns in the grid.
TEST_F(DBGridTest, SavingNeedsAFieldNameAndAWritableFile) {
  MakeData(2);
  MakeGrid(coAutoFormat);
  const auto file = FormatFile();
  // Recognisable content that no save of this grid would produce, so an unwanted write is noticed.
  WriteFormatFile(file, {{"keep", 1, "me"}});
  const std::string before = ReadBytes(file);
  grid->Columns().Insert(0);  // a first column without a field name
  grid->SaveFormat(true);
  EXPECT_EQ(ReadBytes(file), before);
  // The unnamed column must go before the next save, which would otherwise be skipped before it
  // reached the blocked path.
  grid->Columns().Delete(0);

  std::filesystem::remove(file);
  // A directory in the file's place makes the write fail without relying on permission settings.
  std::filesystem::create_directories(file);  // the file's place is taken
  grid->SaveFormat(true);
  // The list holds exactly one message, which also proves that the skipped save above was silent.
  EXPECT_EQ(messages, std::vector<std::string>{"文件夹限制写入，不能保存格式，请设置客户端文件夹权限！"});
  EXPECT_GT(grid->Columns().Count(), 0) << "the columns stay";
  std::filesystem::remove_all(file);

  // Only the last part of a given path is used, and the extension is appended, not exchanged:
  // List.dat becomes List.dat.FMT.
  grid->SetFormatFileName("C:/x/y/List.dat");
  EXPECT_EQ(QFileInfo(grid->GetFileName()).fileName(), "List.dat.FMT");
  grid->SetFormatFileName("");
  EXPECT_TRUE(grid->GetFileName().endsWith(".TestForm.KVBDBGridList.FMT"));
  EXPECT_TRUE(grid->GetFileName().startsWith(QString::fromStdString(folder.path.string()) + "/ZHFormat/"));
}

// Covers both orders of teardown. If the grid goes first, its destruction saves; if the data goes
// first, the closing link has saved already and the grid must not write again.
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
  // The 99 differs from the 111 saved earlier, so a leftover value in the reused vector cannot
  // pass.
  EXPECT_EQ(saved[1].Width, 99);
  // Removed so that a late write by the grid's destruction would be visible as a new file.
  std::filesystem::remove(file);
  form.reset();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DBGridTest, MenusAreBuiltWhenTheFormIsLoaded) {
  MakeData(2);
  QMenu formMenu;
  formMenu.addAction("刷新");
  formMenu.addAction("打印");
  // Built by hand instead of through MakeGrid, because the name, the form's menu and the options
  // must be in place before formLoaded builds the run-time menu.
  form = std::make_unique<QWidget>();
  grid = new TKVBDBGrid(form.get());
  grid->setObjectName("KVBDBGridList");
  grid->SetPopupMenu(&formMenu);
  grid->SetControlOptions(coMenuCopy);
  grid->SetDBOptions(grid->DBOptions() | dgRowSelect);
  grid->formLoaded();
  // The grid shows a menu of its own holding copies of the form's actions; the form's menu is not
  // extended in place.
  ASSERT_NE(grid->PopupMenu(), &formMenu);
  QStringList captions;
  for (QAction* a : grid->PopupMenu()->actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions, (QStringList{"刷新", "打印", "-", "复制", "-"}));
  // Asking for the copy menu switches row selection off, although it was set just before loading.
  EXPECT_FALSE(grid->DBOptions() & dgRowSelect);
  EXPECT_TRUE(grid->ShowHint);

  bool printed = false;
  // Connected after the copies were made, so the copied action has to pass its trigger on to the
  // original; handlers gathered at build time would miss this one.
  QObject::connect(formMenu.actions()[1], &QAction::triggered, [&] { printed = true; });
  grid->PopupMenu()->actions()[1]->trigger();
  EXPECT_TRUE(printed) << "a copy runs the form's handler";

  // The three named grids rebuild their menu when the options change.
  QMenu* before = grid->PopupMenu();
  grid->SetControlOptions(coMenuSort | coMenuExportToExcel);
  ASSERT_NE(grid->PopupMenu(), before);
  const QList<QAction*> rebuilt = grid->PopupMenu()->actions();
  // The rebuild extends the previous menu: 5 + 1 + 4 + 2 = 12. The new separator is therefore at
  // index 5, the sort rows at 6 to 9 and the export rows at 10 and 11.
  ASSERT_EQ(rebuilt.size(), 12) << "the old menu's five items, a separator, four sort rows, two export rows";
  EXPECT_TRUE(rebuilt[5]->isSeparator());
  EXPECT_EQ(rebuilt[6]->text(), "升序");
  EXPECT_EQ(rebuilt[10]->text(), "导出到EXCEL");
}

TEST_F(DBGridTest, DataArrivingInAShownGridKeepsTheCurrentRecord) {
  // The columns outgrow the grid, so its bars change while it lays out the new data: that moves
  // no record.
  MakeData(30);
  // Closed before the grid is made and reopened afterwards, so the records arrive in a grid that
  // already exists.
  ds->close();
  MakeGrid();
  ds->open();
  // Lets queued layout and paint work run; a record moved by it would otherwise go unseen.
  QCoreApplication::processEvents();
  // Record numbers count from 1 and the link's active record from 0, so both lines name the first
  // record.
  EXPECT_EQ(ds->recNo(), 1);
  EXPECT_EQ(grid->DataLink().ActiveRecord(), 0);
}

namespace {

// Every property a column carries, as text, for comparing two collections.
QStringList Described(const TKVBDBGridColumns& Columns) {
  QStringList lines;
  for (int i = 0; i < Columns.Count(); ++i) {
    const TColumn& c = *Columns[i];
    const TColumnTitle& t = c.Title();
    lines << QStringList{c.FieldName(),
                         QString::number(int(c.Alignment())),
                         QString::number(c.Width()),
                         QString::number(c.WidthAssigned()),
                         QString::number(int(c.ButtonStyle)),
                         QString::number(c.Color),
                         QString::number(c.DropDownRows),
                         c.Font.toString(),
                         QString::number(int(c.ImeMode)),
                         c.ImeName,
                         c.PickList.join('|'),
                         QString::number(c.ReadOnly()),
                         t.Caption(),
                         QString::number(t.CaptionAssigned()),
                         QString::number(int(t.Alignment)),
                         QString::number(t.Color),
                         t.Font.toString(),
                         QString::number(int(c.DataTypePro)),
                         c.TailCaption,
                         QString::number(int(c.DataTypeApp)),
                         QString::number(c.MaxColWidth()),
                         QString::number(c.DataWidth()),
                         QString::number(c.DataDec()),
                         QString::number(c.LoadButton),
                         QString::number(c.Sortable),
                         QString::number(c.ShowZero),
                         QString::number(c.CalendarShowCheckBox),
                         QString::number(c.ColColor),
                         QString::number(c.CheckBox),
                         c.ValueTrue,
                         c.ValueFalse,
                         QString::number(c.PopDateAllowed),
                         c.PopDate,
                         QString::number(c.PopComboBoxAllowed),
                         c.PopListStrings.join('|'),
                         c.PopListValues.join('|'),
                         QString::number(int(c.CalcMode))}
                 .join(',');
  }
  return lines;
}

// Two columns with every property away from its default, and a third left as made.
void Customise(TKVBDBGridColumns& Columns) {
  Columns.Clear();
  TColumn& amount = *Columns.Add();
  amount.SetFieldName("nAmount");
  amount.Title().SetCaption("金额.本币");
  amount.Title().Alignment = TAlignment::taCenter;
  amount.Title().Color = clYellow;
  amount.Title().Font.setBold(true);
  amount.SetAlignment(TAlignment::taCenter);
  amount.SetWidth(97);
  amount.ButtonStyle = TColumnButtonStyle::cbsEllipsis;
  amount.Color = clAqua;
  amount.DropDownRows = 12;
  amount.Font.setItalic(true);
  amount.ImeMode = TImeMode::imClose;
  amount.ImeName = "中文输入法";
  amount.PickList = {"1", "2"};
  amount.SetReadOnly(true);
  amount.DataTypePro = TKVBDataTypePro::dpCurrency;
  amount.SetDataDec(2);
  amount.SetDataWidth(12);
  amount.SetMaxColWidth(300);
  amount.TailCaption = "合计";
  amount.DataTypeApp = TKVBDataTypeApp::daJe;
  amount.LoadButton = true;
  amount.Sortable = false;
  amount.ShowZero = true;
  amount.ColColor = clLime;
  amount.CalcMode = TCalcMode::ccSum;
  TColumn& vip = *Columns.Add();
  vip.SetFieldName("vVip");
  vip.CheckBox = true;
  vip.ValueTrue = "1";
  vip.ValueFalse = "0";
  vip.PopDateAllowed = true;
  vip.PopDate = "2026-03-05";
  vip.CalendarShowCheckBox = true;
  vip.PopComboBoxAllowed = true;
  vip.PopListStrings = {"是", "否"};
  vip.PopListValues = {"1", "0"};
  // Zero is an assigned width that hides the column, and must come back as such and not as unset.
  vip.SetWidth(0);
  // The plain column shows that unset properties stay unset through a save and a load.
  Columns.Add()->SetFieldName("vName");
}

std::string Saved(const TKVBDBGridColumns& Columns) {
  tarvix::text::ByteStream stream;
  Columns.SaveToStream(stream);
  return stream.bytes();
}

}  // namespace

// Equality is checked twice: by bytes, which covers what the stream holds, and by described
// properties, which covers what the columns hold after loading.
TEST_F(DBGridTest, ColumnsGoToAStreamOrAFileAndComeBackEqual) {
  MakeData(3);
  MakeGrid();
  Customise(grid->Columns());
  ASSERT_EQ(grid->Columns().State(), TDBGridColumnsState::csCustomized);
  const QStringList before = Described(grid->Columns());
  const std::string bytes = Saved(grid->Columns());

  // Into a collection of no grid and back out: the same bytes.
  TColumnsWrapper carrier;
  tarvix::text::ByteStream in(bytes);
  carrier.Columns().LoadFromStream(in);
  EXPECT_EQ(Saved(carrier.Columns()), bytes);

  // Through a file into a grid whose columns were the default ones.
  const auto file = folder.path / "columns.dat";
  grid->Columns().SaveToFile(file);
  EXPECT_EQ(ReadBytes(file), bytes);
  form.reset();
  // A fresh grid starts with default columns, so the load has to replace them and change the
  // state, not merely overwrite equal values.
  MakeGrid();
  ASSERT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault);
  grid->Columns().LoadFromFile(file);
  EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csCustomized);
  EXPECT_EQ(Described(grid->Columns()), before);
  EXPECT_EQ(grid->ColWidths(GridCol("nAmount")), 97) << "the grid shows the loaded widths";
  EXPECT_EQ(grid->ColWidths(GridCol("vVip")), 0);
  // The field at index 0 was found through the loaded column's name; in the dataset's own order
  // iNo would come first.
  EXPECT_EQ(grid->GetFields(0), &ds->fieldByName("nAmount"));

  // A file that cannot be written leaves the old one whole; one that is not there says so.
  std::filesystem::create_directories(folder.path / "taken");
  EXPECT_THROW(grid->Columns().SaveToFile(folder.path / "taken"), std::runtime_error);
  EXPECT_THROW(grid->Columns().LoadFromFile(folder.path / "missing.dat"), std::runtime_error);
  // The failed load must not have emptied or altered the columns.
  EXPECT_EQ(Described(grid->Columns()), before);
}

// Each damaged stream must raise the stream error and leave the grid's default columns and state
// as they were, which requires reading and checking everything before applying any of it.
TEST_F(DBGridTest, ADamagedColumnStreamIsRefusedBeforeAnythingChanges) {
  MakeData(2);
  MakeGrid();
  TKVBDBGridColumns sample(nullptr);
  Customise(sample);
  const std::string good = Saved(sample);
  // Lays out a number lowest byte first, as the stream stores it: 7 becomes 07 00 00 00. The
  // unsigned cast keeps the shift well defined for negative values.
  auto int32 = [](std::int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[std::size_t(i)] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
  };
  // Makes a valid opening with a chosen count, so a case can be wrong in one place only.
  auto head = [&](std::int32_t count) {
    tarvix::text::ByteStream s;
    tarvix::text::saveStringToStream(s, "TarvixColumns");
    s.writeInt32(1);
    s.writeInt32(count);
    return s.bytes();
  };
  // Where the first column starts: after the signature, the version and the count.
  const std::size_t first = head(0).size();
  std::string badEnum = good;
  // The first column: its field name "nAmount" (4 + 7 bytes), its flags, then its alignment.
  badEnum.replace(first + 11 + 4, 4, int32(7));
  // Replacements keep the original length where they can: "Format" has the six letters of
  // "Tarvix", and the oversized list count swaps eight bytes for eight. The refusal then comes
  // from the value under test and not from shifted data.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"another kind of data", head(0).replace(4, 6, "Format")},
      {"a later version", head(0).replace(first - 8, 4, int32(2))},
      {"cut inside a column", good.substr(0, good.size() / 2)},
      {"cut before the last byte", good.substr(0, good.size() - 1)},
      {"a count far beyond the bytes", head(0x7FFFFFFF) + good.substr(first)},
      {"a negative count", head(-1)},
      {"a name longer than the stream", head(1) + int32(0x7FFFFFF0) + "vName"},
      {"a list longer than the stream", good.substr(0, good.size() - 4 - 4) + int32(0x40000000) + int32(0)},
      {"an alignment no grid has", badEnum},
      {"bytes after the last column", good + "x"},
  };
  const QStringList columns = Described(grid->Columns());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    tarvix::text::ByteStream stream(c.Bytes);
    EXPECT_THROW(grid->Columns().LoadFromStream(stream), EColumnsStreamError);
    EXPECT_EQ(Described(grid->Columns()), columns);
    EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault);
  }
  // The intact stream loads into the very grid that refused the others, so the refusals left it
  // usable and the sample itself was valid.
  tarvix::text::ByteStream stream(good);
  grid->Columns().LoadFromStream(stream);
  EXPECT_EQ(grid->Columns().Count(), 3);
}

// Default columns hand what is set on them to their fields; columns set up by code keep it.
TEST_F(DBGridTest, DefaultColumnsPassTheirSettingsToTheField) {
  MakeData(2);
  MakeGrid();
  TColumn& name = Column("vName");
  ASSERT_NE(dynamic_cast<TPassthroughColumn*>(&name), nullptr);
  // The reference stays valid across the form's destruction below, since the field belongs to the
  // dataset.
  tarvix::dataset::Field& field = ds->fieldByName("vName");
  // The sort mark is display state of this column, so it is stripped on the way to the field but
  // kept in the column's caption.
  name.Title().SetCaption("客户名称↑");
  EXPECT_EQ(field.displayLabel(), "客户名称") << "without the sort mark";
  EXPECT_EQ(name.Title().Caption(), "客户名称↑");
  name.SetAlignment(TAlignment::taCenter);
  EXPECT_EQ(field.alignment(), tarvix::dataset::FieldAlignment::Center);
  EXPECT_EQ(name.Alignment(), TAlignment::taCenter);
  name.SetReadOnly(true);
  EXPECT_TRUE(field.readOnly());
  EXPECT_TRUE(name.ReadOnly());
  const int zero = QFontMetrics(name.Font).horizontalAdvance(QLatin1Char('0'));
  // A field's width is counted in characters: pixels less a margin of 4, divided by the width of a
  // zero. If a zero were 8 pixels wide, 244 pixels would give (244 - 4) / 8 = 30.
  name.SetWidth(4 + 30 * zero);
  EXPECT_EQ(field.displayWidth(), 30);
  EXPECT_EQ(grid->ColWidths(GridCol("vName")), 4 + 30 * zero) << "the grid keeps the pixels";
  // Passing zero on would lose the field's width, and a default column made later could not get it
  // back.
  name.SetWidth(0);
  EXPECT_EQ(field.displayWidth(), 30) << "hiding leaves the field's width";
  // What the field now says shows in a default column made for it later.
  form.reset();
  MakeGrid();
  EXPECT_EQ(Column("vName").Title().Caption(), "客户名称");
  // The caption is read through from the field, so it matches without counting as assigned to the
  // new column.
  EXPECT_FALSE(Column("vName").Title().CaptionAssigned());
  EXPECT_EQ(Column("vName").Alignment(), TAlignment::taCenter);
  EXPECT_FALSE(Column("vName").ReadOnly()) << "the column leaves the read-only field to the field";

  // Clearing and adding by code gives a column of its own, whose caption and read-only flag stay
  // in it; vCity's field keeps its name as label and remains writable.
  grid->Columns().Clear();
  TColumn& own = *grid->Columns().Add();
  own.SetFieldName("vCity");
  own.Title().SetCaption("城市");
  own.SetReadOnly(true);
  EXPECT_EQ(ds->fieldByName("vCity").displayLabel(), "vCity");
  EXPECT_FALSE(ds->fieldByName("vCity").readOnly());
  EXPECT_TRUE(own.Title().CaptionAssigned());
}

// The data link's field map follows the columns: the visible fields while the columns are the
// default ones, less those the dictionary hides, and the columns' own fields once customised.
TEST_F(DBGridTest, TheFieldMapFollowsTheColumns) {
  MakeData(2);
  // Two fields are hidden by different routes, one by its own visibility and one by the
  // dictionary; neither may appear in the map.
  ds->fieldByName("vPassword").setVisible(false);
  dictionary = {{"vCity", "NotVisible"}};
  MakeGrid(coAutoFormat);
  ASSERT_EQ(grid->GetFieldCount(), grid->Columns().Count());
  // Field index and column index must agree, since the grid uses the same position for both.
  for (int i = 0; i < grid->GetFieldCount(); ++i)
    EXPECT_EQ(grid->GetFields(i), grid->Columns()[i]->Field()) << i;
  EXPECT_FALSE(grid->DataLink().FieldMap().contains("vPassword"));
  EXPECT_FALSE(grid->DataLink().FieldMap().contains("vCity"));

  grid->Columns().Clear();
  grid->Columns().Add()->SetFieldName("vCity");
  // A name without a field keeps its place in the map and gives null, so the columns after it
  // would not shift onto the wrong fields.
  grid->Columns().Add()->SetFieldName("vGone");
  EXPECT_EQ(grid->DataLink().FieldMap(), (QStringList{"vCity", "vGone"}));
  EXPECT_EQ(grid->GetFields(0), &ds->fieldByName("vCity"));
  EXPECT_EQ(grid->GetFields(1), nullptr);

  // Back to the default columns, made again for the same fields.
  const QStringList defaults{"iNo", "vName", "nAmount", "vVip", "dDue", "dVisit", "vLevel", "vAddress"};
  grid->Columns().RestoreDefaults();
  EXPECT_EQ(grid->Columns().State(), TDBGridColumnsState::csDefault);
  EXPECT_EQ(FieldNames(*grid), defaults);
  EXPECT_EQ(grid->DataLink().FieldMap(), defaults);
  // Restoring must also work from an empty collection, not just from a customised one.
  grid->Columns().Clear();
  grid->Columns().RestoreDefaults();
  EXPECT_EQ(FieldNames(*grid), defaults) << "cleared default columns come back too";
  ds->close();
  // Null is required here even though the map was filled a moment ago, so callers have to check
  // the field after a close.
  EXPECT_EQ(grid->GetFields(0), nullptr) << "a closed dataset has no fields";
}
