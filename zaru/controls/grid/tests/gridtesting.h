/*
 * Keeps one TKVBStringGrid per test and replaces the global beep, date, cursor and message hooks
 * with recorders. Make builds the grid and must run before Col, Render, CellCentre, Click or
 * EditorWidget, which use it without a check. TearDown destroys the grid before it clears the
 * hooks, so a hook called during destruction still reaches the living fixture.
 */
#pragma once

// Grids for the widget tests: named columns, shown offscreen with the focus, hooks recorded.

#include "zaru/controls/controlhooks.h"
#include "zaru/controls/grid/inplaceedit.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/core/dialogs.h"

#include "tests/support/testapplication.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class GridWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tarvix::test::testApplication();
    SetBeepHook([this] { ++beeps; });
    // A fixed day keeps results that depend on today the same on each run.
    SetTodayHook([] { return QDate(2026, 3, 5); });
    SetCursorPosHook([this](const QPoint& p) { cursorMoves.push_back(p); });
    SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages.push_back(r.Msg);
      return mrOk;
    });
  }
  void TearDown() override {
    grid.reset();
    SetBeepHook({});
    SetTodayHook({});
    SetCursorPosHook({});
    SetMessageDialogHook({});
  }
  // Column 0 is the fixed "A0"; the names follow, 60 pixels wide each.
  TKVBStringGrid& Make(const QStringList& names, int rows = 5, bool show = true) {
    grid = std::make_unique<TKVBStringGrid>();
    grid->resize(600, 300);
    while (grid->GridCols().Count() < names.size() + 1) grid->GridCols().Add();
    for (int i = 0; i < names.size(); ++i) {
      // Index 0 belongs to the fixed column, so names[0] goes to column 1.
      grid->GridCols()[i + 1]->SetColName(names[i]);
      grid->GridCols()[i + 1]->SetCaption(names[i]);
      grid->SetColumnWidth(i + 1, 60);
    }
    grid->SetColumnWidth(0, 20);
    grid->SetRowCount(rows);
    grid->SetRowsHeight(24);
    if (show) {
      grid->show();
      QApplication::setActiveWindow(grid.get());
      grid->setFocus();
      // An ASSERT macro returns without a value, which a method returning a reference cannot do,
      // so a failed activation is only recorded.
      EXPECT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    return *grid;
  }
  // The name must exist: the lookup result is used as an index directly.
  TGridCol& Col(const char* name) { return *grid->GridCols()[grid->ColByName(name)]; }
  QImage Render() {
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    grid->viewport()->render(&image);
    return image;
  }
  QPoint CellCentre(int col, int row) { return grid->CellRect(col, row).center(); }
  void Click(int col, int row) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(col, row)); }
  QWidget* EditorWidget() { return grid->InplaceEditor() ? grid->InplaceEditor()->Editor() : nullptr; }

  std::unique_ptr<TKVBStringGrid> grid;
  int beeps = 0;
  std::vector<QPoint> cursorMoves;
  std::vector<std::string> messages;
};
