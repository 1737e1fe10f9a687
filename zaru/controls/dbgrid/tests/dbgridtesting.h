/*
 * Gives each grid test a clean world to run in. SetUp points sParDir at a scratch folder and
 * replaces dialogs, date, beep and desktop calls with hooks that answer from the fixture's fields
 * and record what was asked. A test normally calls MakeData, then MakeGrid, which binds the grid
 * to the source if there is one, and then drives the grid through Click, key events and Render.
 * The hooks capture the fixture itself, so TearDown has to clear them and restore sParDir before
 * the next test starts.
 */
#pragma once

// A data-aware grid for the widget tests: a form holding it, a dataset of customers, the
// dictionary, dialogs, today, the file dialog and the desktop answered by the test, and the
// format folder in a scratch folder.

#include "zaru/controls/controlhooks.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"

#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class DBGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tarvix::test::testApplication();
    savedRoot = sParDir;
    sParDir = folder.path.string() + "/";
    SetBeepHook([this] { ++beeps; });
    // A fixed today keeps results independent of the day the tests run.
    SetTodayHook([] { return QDate(2026, 3, 5); });
    SetCursorPosHook([](const QPoint&) {});
    // No box is shown: the text and title are recorded and the current value of answer is returned
    // at once. A test sets answer before the action that asks.
    SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages.push_back(r.Msg);
      captions.push_back(r.Caption.empty() ? DialogTypeCaption(r.DlgType) : r.Caption);
      return answer;
    });
    // A name missing from the dictionary comes back unchanged, so a column without an entry is
    // titled with its field name.
    SetGridTitleCaptionHook([this](const std::string& name) {
      const auto it = dictionary.find(name);
      return it == dictionary.end() ? name : it->second;
    });
    SetOpenAddressHook([this](const QString& address) {
      opened.push_back(address);
      return desktopOpens;
    });
  }
  void TearDown() override {
    // Users go before what they use: the form deletes the grid, which was bound to source, and
    // source was built on a raw pointer to ds. Another order would leave a live object holding a
    // dangling pointer.
    form.reset();
    source.reset();
    ds.reset();
    SetBeepHook({});
    SetTodayHook({});
    SetCursorPosHook({});
    SetMessageDialogHook({});
    SetGridTitleCaptionHook({});
    SetOpenAddressHook({});
    // SetUp installs neither this hook nor the modal one. They are cleared here in case a single
    // test set them.
    SetFileDialogHook({});
    SetModalHook({});
    TDataEnvironment::ReleaseInstance();
    sParDir = savedRoot;
  }

  struct TDictionaryRow {
    const char* Field;
    const char* Caption;
    bool Display;
  };
  // The field dictionary's local file in the scratch installation.
  void WriteDictionary(std::initializer_list<TDictionaryRow> Rows) {
    using tarvix::FieldType;
    tarvix::dataset::ClientDataSet rows;
    rows.fieldDefs() = {{"vTableName", FieldType::String, 50},
                        {"vFieldName", FieldType::String, 50},
                        {"vFieldDescribe", FieldType::String, 50},
                        {"bDisplay", FieldType::Boolean}};
    rows.createDataSet();
    // Each row is filed under the table Cust_Customer; the test supplies just the field, its
    // caption and the display flag.
    for (const TDictionaryRow& r : Rows) rows.appendRecord({"Cust_Customer", r.Field, r.Caption, r.Display});
    const auto file = TDataEnvironment::LocalFileName();
    std::filesystem::create_directories(file.parent_path());
    rows.saveToFile(file);
    // Releasing the instance means that one created before this call is not kept with the older
    // contents.
    TDataEnvironment::ReleaseInstance();
  }

  // Customers 1..Rows; every third is a VIP.
  void MakeData(int Rows) {
    ds = std::make_unique<tarvix::dataset::ClientDataSet>();
    using tarvix::FieldType;
    // The order matters twice: appendRecord below fills the fields by position, and the tests
    // count grid columns in this order, with iNo first and vAddress last.
    ds->fieldDefs() = {{"iNo", FieldType::Integer},         {"vName", FieldType::String, 40},
                       {"vCity", FieldType::String, 20},     {"nAmount", FieldType::Float},
                       {"vVip", FieldType::String, 1},       {"dDue", FieldType::String, 8},
                       {"dVisit", FieldType::String, 10},    {"vLevel", FieldType::String, 2},
                       {"vPassword", FieldType::String, 10}, {"vAddress", FieldType::String, 100}};
    ds->createDataSet();
    static const char* const cities[] = {"北京", "上海", "广州", "深圳"};
    // The values follow from the number. Record 1 gets cities[1], 上海, and 100.0; record 4 gets
    // cities[0], 北京, and 400.0. Both date fields stay empty.
    for (int i = 1; i <= Rows; ++i)
      ds->appendRecord({i, "客户" + std::to_string(i), cities[i % 4], 100.0 * i, i % 3 == 0 ? "1" : "0",
                        tarvix::dataset::Variant(), tarvix::dataset::Variant(), "A", "pw",
                        "某某省某某市某某区某某路" + std::to_string(i) + "号"});
    ds->first();
    source = std::make_unique<tarvix::dataset::DataSource>(ds.get());
  }

  // Call MakeData first if the grid needs data. The control options and the source are set before
  // formLoaded. A second call replaces the form, which deletes the earlier grid, so references to
  // its columns must not be kept.
  TKVBDBGrid& MakeGrid(TDBGridControlOptions Options = 0, const char* Name = "KVBDBGridList", bool Show = true) {
    form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("TestForm"));
    form->setWindowTitle(QStringLiteral("决策支持中心-客户列表"));
    form->resize(700, 320);
    auto* layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new TKVBDBGrid(form.get());
    grid->setObjectName(QString::fromUtf8(Name));
    layout->addWidget(grid);
    grid->SetControlOptions(Options);
    if (source) grid->SetDataSource(source.get());
    grid->formLoaded();
    if (Show) {
      form->show();
      // Key events sent through the focus widget need an active window with the grid focused.
      QApplication::setActiveWindow(form.get());
      grid->setFocus();
      EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    return *grid;
  }

  TColumn& Column(const char* FieldName) {
    TColumn* c = grid->Columns().LastOfField(QString::fromUtf8(FieldName));
    EXPECT_NE(c, nullptr) << FieldName;
    return *c;
  }
  // Turns a field into a grid column by skipping the indicator: with an offset of 1, vCity at
  // index 2 is grid column 3.
  int GridCol(const char* FieldName) { return Column(FieldName).Index() + grid->IndicatorOffset(); }
  QPoint CellCentre(int Col, int Row) { return grid->CellRect(Col, Row).center(); }
  // Row 0 is the title row, so Row 1 is the first record in sight, not necessarily record 1.
  void Click(int Col, int Row, Qt::KeyboardModifiers Mods = {}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Mods, CellCentre(Col, Row));
  }
  // Reads iNo of the current record. MakeData numbers the records from 1, so this identifies a
  // record even after sorting or scrolling.
  int Key() const { return ds->fieldByName("iNo").asInteger(); }
  std::string Text(const char* Field) const { return ds->fieldByName(Field).asString(); }
  // Paints straight into an image, so a test can read pixels without waiting for a paint event.
  QImage Render() {
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    grid->viewport()->render(&image);
    return image;
  }
  std::filesystem::path FormatFile() const { return grid->GetFileName().toStdString(); }

  tarvix::test::ScratchFolder folder;
  std::string savedRoot;
  std::unique_ptr<tarvix::dataset::ClientDataSet> ds;
  std::unique_ptr<tarvix::dataset::DataSource> source;
  std::unique_ptr<QWidget> form;
  // Owned by form through Qt's parent link; it dangles once form is reset.
  TKVBDBGrid* grid = nullptr;
  std::map<std::string, std::string> dictionary;
  std::vector<std::string> messages;
  // The title of each box shown (the type's caption when it names none).
  std::vector<std::string> captions;
  std::vector<QString> opened;
  int answer = mrOk;
  bool desktopOpens = true;
  int beeps = 0;
};
