#pragma once

// The search editor: builds a search condition from the fields of a list's published dataset,
// one condition at a time, keeping the conditions and the SQL text that joins them. It runs as a
// one-off advanced search, as a new bookmark or to edit a stored bookmark (rights included);
// the bookmark tree stores what it returns.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/searcheditormodel.h"
#include "zaru/forms/search/searchvaluecontrols.h"

#include <QDialog>

#include <memory>

class IConnection;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

class ZARU_EXPORT TSearchEditorFM : public QDialog {
    Q_OBJECT

public:
    explicit TSearchEditorFM(IConnection* Connection, QWidget* Parent = nullptr);
    ~TSearchEditorFM() override;

    // ---- class operations: each makes the dialog, shows it modally and frees it
    // Advanced search: SQL receives the SQL text on one line. True on OK.
    static bool ShowSearchDialog(
        IConnection* Connection, const std::string& TableName, const QString& DatasetName, std::string& SQL);
    // New bookmark: the name comes in as proposed; on OK name, share, allowed users and SQL text
    // come back and the conditions are written to the stream. An empty name or one already stored
    // with the extension is refused and the dialog stays.
    static bool ShowNewViewDialog(IConnection* Connection, const std::string& TableName, const QString& DatasetName,
        const std::string& Ext, TStream& Stream, std::string& Name, bool& Share, std::string& AllowedUsers,
        std::string& SQL);
    // Edit a stored bookmark: its stream is loaded from the file base. Name, share, allowed users
    // and SQL text come back whatever the result; on OK the conditions are written to the stream,
    // except for a raw bookmark, whose stream stays as stored (StreamWritten false).
    static bool ShowEditViewDialog(IConnection* Connection, const std::string& TableName, const QString& DatasetName,
        const std::string& Ext, TStream& Stream, std::string& Name, bool& Share, std::string& AllowedUsers,
        std::string& SQL, bool& StreamWritten);
    static void SaveSQLToStream(TStream& Stream, const std::string& SQL);
    static std::string LoadSQLFromStream(TStream& Stream, bool& IsRaw);

    // ---- the dialog
    void SetDataset(const std::string& TableName, const QString& DatasetName);
    void DoSearchInit();
    void DoNewViewInit(const std::string& Name, const std::string& Ext);
    void DoEditViewInit(const std::string& Name, const std::string& Ext, bool& IsRaw);
    void SaveToStream(TStream& Stream) const;
    void LoadFromStream(TStream& Stream, bool& IsRaw);
    TSearchEditorModel& Model() { return FModel; }
    std::string SQLText() const;
    std::string GetUserCode() const;

    QLabel* Label1;
    QLineEdit* EditName;
    QPushButton* SpeedButtonOK;
    QPushButton* SpeedButtonCancel;
    QTabWidget* PageControl;
    QWidget* TabSheet1;
    QListWidget* ListBoxFields;
    QLineEdit* EditFieldName;
    QRadioButton* RadioButtonAnd;
    QRadioButton* RadioButtonOr;
    QComboBox* ComboboxOpType;
    QLabel* LabelValue;
    QLineEdit* EditValueString;
    QLineEdit* EditValueNumber;
    QDateEdit* DatePickerStart;
    QLabel* LabelDate;
    QDateTimeEdit* DatePickerEnd;
    QComboBox* ComboValueString;
    QPushButton* ButtonAdd;
    QPushButton* ButtonDelete;
    QTreeWidget* ListView;
    QPlainTextEdit* MemoSQL;
    QWidget* TabSheet2;
    QCheckBox* CheckBoxShare;
    QLineEdit* BtnEditvAllowedUsers;
    QMenu* PopupMenuSystemParas;

    // The handlers, reachable for the windows' tests.
    void ListBoxFieldsClick(const QString& Caption);
    void ComboboxOpTypeChange();
    void ButtonAddClick();
    void ButtonDeleteClick();
    void SpeedButtonOKClick();
    void CheckBoxShareClick();
    void BtnEditvAllowedUsersButtonClick();

private:
    TSearchInput Input() const;
    void ShowRows();

    IConnection* FConnection;
    TSearchEditorModel FModel;
    std::unique_ptr<TSearchValueControls> FValues;
    std::string FExt;
    bool FNewView = false;
};
