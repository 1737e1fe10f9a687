#pragma once

// The lookup edit: its button, F4 or Enter drops down a list of the rows of a SELECT statement
// under the edit, the list narrows as the user types, and the chosen row's number, code and value
// come back into the edit. Customer lookups add the user's data-rights condition.

#include "zaru/controls/edits/kvbmaskedit.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class IConnection;
class TSuperEditDBFm;

class ZARU_EXPORT TKVBSuperEdit : public TKVBMaskEdit {
  Q_OBJECT

 public:
  // Installed by the client shell; only its presence is asked for.
  using TCheckAuthorityFunc = std::function<std::string()>;
  static constexpr int ListColumns = 10;

  explicit TKVBSuperEdit(QWidget* Parent = nullptr);
  ~TKVBSuperEdit() override;

  std::string SQLs;
  std::string NoField;
  std::string CodeField;
  std::string ValueField;
  IConnection* ConnectionEx = nullptr;
  // Widths of the list's first ten columns in pixels (0: a default on the next refresh) and
  // whether each is shown.
  std::array<int, ListColumns> ColumnWidths{};
  std::array<bool, ListColumns> ColumnVisibles{true, true, true, true, true, true, true, true, true, true};
  int DropDownWidth = 300;
  int DropDownHeight = 200;
  bool HasAddButton = true;
  bool HasClearButton = true;
  bool HasSearchButton = true;
  bool HasRefreshButton = true;
  bool AutoCheckAuthority = true;
  TNotifyEvent OnAddButtonClick;
  TNotifyEvent OnClearButtonClick;
  TNotifyEvent OnSearchButtonClick;
  TNotifyEvent OnItemChange;

  static void SetCheckAuthorityFunc(TCheckAuthorityFunc Func);
  static bool CheckAuthorityInstalled();
  static void SetDefaultOnAddButtonClick(TNotifyEvent Handler);
  static void SetDefaultOnClearButtonClick(TNotifyEvent Handler);
  static void SetDefaultOnSearchButtonClick(TNotifyEvent Handler);
  static const TNotifyEvent& DefaultOnAddButtonClick();
  static const TNotifyEvent& DefaultOnClearButtonClick();
  static const TNotifyEvent& DefaultOnSearchButtonClick();

  // The chosen row's texts; empty when nothing is chosen.
  std::string GetNo() const override { return FNo; }
  std::string GetCode() const override { return FCode; }
  std::string GetValue() const override { return FValue; }
  // Choose the first row whose code, number or value is Text exactly (an empty key of a
  // numeric column is "0"); OnItemChange fires when the edit's text changes.
  void SetCode(const std::string& Text);
  void SetNo(const std::string& Text);
  void SetValue(const std::string& Text);
  // Choose the list's current row.
  void FirstItem();
  void RefreshData();
  // No text and nothing chosen.
  void Clear();
  // Shows the list under the edit, or hides it when shown.
  void DropDownClick();
  void ButtonClick() override;

  TSuperEditDBFm* DropDownList() const { return FList.get(); }
  bool ListShown() const;

 protected:
  void LoadButtonGlyph() override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  friend class TSuperEditDBFm;
  enum class TSearchField { Code, No, Value };
  void SetBy(TSearchField Field, const std::string& Text);
  // The edit shows Value; OnItemChange when that changed the text. Answers whether it fired.
  bool ShowValue();
  void ItemChanged();
  void ClearChoice();
  // Nothing chosen, and a text left emptied with OnItemChange.
  void DropChoice();
  // No, Code and Value from the row (each column when set and present).
  void TakeCurrentRow(const TDataSet& Data);
  void ShowList();
  void HideList();
  void TextEdited(const QString& Text);

  std::string FNo, FCode, FValue;
  std::unique_ptr<TSuperEditDBFm> FList;
};
