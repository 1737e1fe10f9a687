#pragma once

// The field layout frame: a scroll box holding one label/editor pair per column of a data set, at
// the places the field dictionary stores or at default places, moving values between the pairs
// and the current record. A double click on a label opens the position dialog, which stores the
// pair's new place for everybody.

#include "platform/dataset/clientdataset.h"
#include "plugins/dictionary/pairplacing.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class IConnection;
class QLabel;
class QScrollArea;
class TEditInterface;
class TKVBDBGrid;

class TFrameControlScrollBox : public QWidget {
    Q_OBJECT

public:
    explicit TFrameControlScrollBox(QWidget* Parent = nullptr);
    ~TFrameControlScrollBox() override;

    // A pair per column but the key, the system and the layout columns (ExtraControl, when given,
    // shows when the table has such a column). KeyField receives the key column, "" when the
    // table has none; Grid, when given, gets the dictionary's titles and the key hidden. The
    // pairs start disabled. Pairs of an earlier table go.
    void BuildFieldEditors(const std::string& TableName, TClientDataSet* DataSet, IConnection* Connection,
        QWidget* ExtraControl, std::string& KeyField, TKVBDBGrid* Grid);
    // Every pair shows its column of the current record; the pairs the user may fill are enabled.
    void LoadEditorsFromDataSet(TClientDataSet* DataSet, bool Focus);
    // Every column with a pair takes the pair's value; vOwner, when the data set has it, the user.
    void SaveEditorsToDataSet(TClientDataSet* DataSet);
    // Every pair is emptied; the pairs the user may fill are enabled.
    void ClearEditors(bool Focus);
    void EnableEditors();
    // Every pair bound to that field (letter case aside) shows the value.
    void SetEditorValueByName(const std::string& RefName, const std::string& Value);
    // The label's pair in the position dialog.
    void EditControlPosition(QLabel* Label);

    // The field whose value the dialog fills itself: its pair is never enabled.
    void SetFixedField(const std::string& FieldName) { FFixedField = FieldName; }
    const std::string& TableName() const { return FTableName; }
    const std::string& KeyField() const { return FKeyField; }
    int PairCount() const { return static_cast<int>(FPairs.size()); }
    // By column name (letter case aside); none without a pair.
    TEditInterface* PairOf(const std::string& ColumnName) const;
    TEditInterface* PairAt(int Index) const { return FPairs.at(static_cast<std::size_t>(Index)).second.get(); }
    const TPairList& Pairs() const { return FPairs; }
    // The first pair the user may fill; none when there is none.
    TEditInterface* FirstEditablePair() const;

    QScrollArea* ScrollBox;
    // The plain widget the pairs stand on, placed by their own coordinates.
    QWidget* Canvas;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void EnablePairs(bool Focus);

    TPairList FPairs;
    std::string FTableName;
    std::string FKeyField;
    std::string FFixedField;
    IConnection* FConnection = nullptr;
};
