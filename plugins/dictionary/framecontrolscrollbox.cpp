/*
 * Builds a label and an editor for each ordinary column of a data set on a canvas inside a scroll
 * area, then carries text between those pairs and the current record. BuildFieldEditors comes
 * first, because the other methods walk the FPairs list it fills. Loading and clearing both end in
 * EnablePairs, which decides anew which editors take input. Saving only sets field values; posting
 * the record is left to the caller.
 */
#include "plugins/dictionary/framecontrolscrollbox.h"

#include "platform/text/textcompare.h"
#include "plugins/dictionary/fieldlayout.h"
#include "plugins/dictionary/fmcontrolposition.h"
#include "plugins/dictionary/pairplacing.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/global.h"
#include "zaru/forms/fieldeditors/editorfactory.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TFrameControlScrollBox::TFrameControlScrollBox(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName("FrameControlScrollBox");
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setWidgetResizable(false);
    Canvas = new QWidget;
    Canvas->setObjectName("Canvas");
    ScrollBox->setWidget(Canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);
}

TFrameControlScrollBox::~TFrameControlScrollBox() = default;

void TFrameControlScrollBox::BuildFieldEditors(const std::string& TableName, TClientDataSet* DataSet,
    IConnection* Connection, QWidget* ExtraControl, std::string& KeyField, TKVBDBGrid* Grid)
{
    FPairs.clear();
    FTableName = TableName;
    FConnection = Connection;
    FKeyField.clear();
    const std::vector<TColumnInfo> columns = ColumnsOf(*DataSet);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& name = columns[i].Name;
        // Grid columns are matched by position, not by name, so the grid must hold its columns in
        // the data set's order. A grid with fewer columns leaves the remaining fields without a
        // grid column to title.
        TColumn* gridColumn = Grid && static_cast<int>(i) < Grid->Columns().Count()
            ? Grid->Columns().Items(static_cast<int>(i))
            : nullptr;
        if (gridColumn) {
            const std::string title = TDataEnvironment::GetInstance()->GetTitleCaption(name);
            // "NotVisible" is a marker and not a title: it hides the grid column by giving it no
            // width. The column still goes through the switch below and can get a pair.
            if (title == "NotVisible")
                gridColumn->SetWidth(0);
            else
                gridColumn->Title().SetCaption(QString::fromStdString(title));
        }
        switch (FrameColumnRole(columns, i)) {
        case TColumnRole::Key:
            FKeyField = name;
            if (gridColumn)
                gridColumn->SetWidth(0);
            // Inside the switch, continue moves on to the next column, so no pair is made; the
            // break of the Pair case leaves just the switch and reaches the code that makes one.
            continue;
        case TColumnRole::System:
        case TColumnRole::Layout:
        case TColumnRole::Rights:
            if (ExtraControl)
                ExtraControl->setVisible(true);
            continue;
        case TColumnRole::Pair:
            break;
        }

        std::unique_ptr<TEditInterface> pair = TEditorFactory::CreateFieldEditor(TableName, DataSet->field(i), Canvas);
        // Pairs are numbered, not columns, so skipped columns leave no gap: with a key, A, a
        // system column and B, A becomes Com1 and B becomes Com2. PlacePair gets the same number.
        const int n = static_cast<int>(FPairs.size()) + 1;
        pair->SetEditorName("Com" + std::to_string(n));
        std::string caption;
        TPairPlace stored;
        // FieldByName is given no table, so it reads the dictionary row that FieldExists has just
        // found. Keep the lookup directly before the reads.
        if (TDataEnvironment::FieldExists(TableName, name)) {
            const std::string fieldName = TDataEnvironment::FieldByName("vFieldName").asString();
            const std::string describe = TDataEnvironment::FieldByName("vFieldDescribe").asString();
            stored = StoredPlace(TableName, name);
            pair->SetRefName(fieldName);
            pair->SetConnection(Connection);
            // Labels of fields without a dictionary row get no event filter, so a double click on
            // them opens no position dialog.
            pair->GetLabel()->installEventFilter(this);
            pair->GetLabel()->setToolTip("双击调整位置");
            caption = describe.empty() ? fieldName : describe;
            pair->SetValue("");
        } else {
            pair->SetRefName(name);
            caption = ShownTitle(name);
        }
        pair->GetLabel()->setText(QString::fromStdString(caption + ":  "));
        ApplyPlace(*pair, PlacePair(n, stored));
        pair->SetEditorEnabled(false);
        // Qt keeps a child hidden when it is added to a parent already on screen, so both widgets
        // are shown explicitly; a rebuild in an open window needs this.
        pair->GetLabel()->show();
        pair->GetControl()->show();
        FPairs.emplace_back(name, std::move(pair));
    }
    KeyField = FKeyField;
    FitCanvasToPairs(Canvas, FPairs);
}

TEditInterface* TFrameControlScrollBox::PairOf(const std::string& ColumnName) const
{
    return FindPair(FPairs, ColumnName);
}

// Pairs stand in column order, so "first" means the first column that may be filled, not the
// topmost editor on the canvas.
TEditInterface* TFrameControlScrollBox::FirstEditablePair() const
{
    for (const auto& [name, pair] : FPairs)
        if (PairEditable(pair->GetRefName(), FFixedField))
            return pair.get();
    return nullptr;
}

// Each call sets every pair on or off, so a changed FFixedField takes effect at the next load,
// clear or enable. The test uses the pair's RefName, which comes from the dictionary's vFieldName
// and may differ from the column name kept in FPairs.
void TFrameControlScrollBox::EnablePairs(bool Focus)
{
    for (const auto& [name, pair] : FPairs)
        pair->SetEditorEnabled(PairEditable(pair->GetRefName(), FFixedField));
    if (Focus)
        if (TEditInterface* first = FirstEditablePair())
            first->SetFocus();
}

void TFrameControlScrollBox::LoadEditorsFromDataSet(TClientDataSet* DataSet, bool Focus)
{
    for (const auto& [name, pair] : FPairs) {
        const tarvix::dataset::Field* field = DataSet->findField(name);
        // A column the data set lacks, or a data set without rows, empties the editor instead of
        // leaving the previous record's text in it.
        pair->SetValue(field && !DataSet->isEmpty() ? field->asString() : std::string());
    }
    EnablePairs(Focus);
}

void TFrameControlScrollBox::SaveEditorsToDataSet(TClientDataSet* DataSet)
{
    for (const auto& [name, pair] : FPairs)
        if (tarvix::dataset::Field* field = DataSet->findField(name))
            field->setAsString(pair->GetValue());
    // Written after the pairs, so the user name wins even if vOwner has a pair of its own.
    if (tarvix::dataset::Field* owner = DataSet->findField("vOwner"))
        owner->setAsString(TGlobal::GetInstance()->UserName);
}

void TFrameControlScrollBox::ClearEditors(bool Focus)
{
    for (const auto& [name, pair] : FPairs)
        pair->SetValue("");
    EnablePairs(Focus);
}

void TFrameControlScrollBox::EnableEditors()
{
    EnablePairs(true);
}

void TFrameControlScrollBox::SetEditorValueByName(const std::string& RefName, const std::string& Value)
{
    // The loop does not stop at the first match, because several pairs may be bound to the same
    // field.
    for (const auto& [name, pair] : FPairs)
        if (tarvix::text::sameText(pair->GetRefName(), RefName))
            pair->SetValue(Value);
}

void TFrameControlScrollBox::EditControlPosition(QLabel* Label)
{
    for (const auto& [name, pair] : FPairs)
        if (pair->GetLabel() == Label) {
            // The leading :: is needed: without it the name would resolve to this member function.
            // The canvas is fitted again when the dialog reports a change, so a pair moved outward
            // stays within reach of scrolling.
            if (::EditControlPosition(*pair, FTableName, FConnection))
                FitCanvasToPairs(Canvas, FPairs);
            return;
        }
}

bool TFrameControlScrollBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick)
        if (auto* label = qobject_cast<QLabel*>(Watched)) {
            EditControlPosition(label);
            // Returning true ends the event here, so the label itself never sees the double click.
            return true;
        }
    return QWidget::eventFilter(Watched, Event);
}
