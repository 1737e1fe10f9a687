/*
 * Choice widgets built on Qt's own, with a change callback for the combo box and plain texts for
 * the list rows. TFieldComboBox sends user picks, typing and outside calls through Change, which
 * runs OnChange if one is set. The check list and the multi-column combo box keep their data in Qt
 * items, so each query reads the current items and no second copy has to be kept in step.
 */
#include "zaru/controls/inputs/choiceinputs.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

TFieldComboBox::TFieldComboBox(QWidget* Parent)
    : QComboBox(Parent)
{
    // Qt emits activated for a user's pick only, so setting the index from code does not run
    // OnChange.
    connect(this, &QComboBox::activated, this, [this] { Change(); });
    // Text set by code emits this signal too; the focus test lets through only changes made while
    // the user is in the control.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (hasFocus())
            Change();
    });
}

void TFieldComboBox::SetStyle(TStyle Style)
{
    setEditable(Style == csDropDown);
}

void TFieldComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

TFieldCheckBox::TFieldCheckBox(QWidget* Parent)
    : QCheckBox(Parent)
{ }

TFieldCheckBox::TFieldCheckBox(const QString& Caption, QWidget* Parent)
    : QCheckBox(Caption, Parent)
{ }

TFieldRadioButton::TFieldRadioButton(QWidget* Parent)
    : QRadioButton(Parent)
{ }

TFieldRadioButton::TFieldRadioButton(const QString& Caption, QWidget* Parent)
    : QRadioButton(Caption, Parent)
{ }

TCheckListBox::TCheckListBox(QWidget* Parent)
    : QListWidget(Parent)
{ }

void TCheckListBox::SetItems(const QStringList& Texts)
{
    clear();
    for (const QString& text : Texts) {
        // Giving the list as parent both appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::ItemChecked(int Index) const
{
    // An index out of range gives no item and counts as unticked.
    const QListWidgetItem* it = item(Index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetItemChecked(int Index, bool Checked)
{
    if (QListWidgetItem* it = item(Index)) {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TCheckListBox::CheckedTexts() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        if (ItemChecked(i))
            texts << item(i)->text();
    return texts;
}

TMultiColumnComboBox::TMultiColumnComboBox(QWidget* Parent)
    : QComboBox(Parent)
{
    auto* view = new QTreeView(this);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->header()->hide();
    // The other methods cast model() to QStandardItemModel, so this model must not be replaced by
    // another type.
    setModel(new QStandardItemModel(this));
    setView(view);
}

void TMultiColumnComboBox::ClearRows()
{
    static_cast<QStandardItemModel*>(model())->clear();
}

void TMultiColumnComboBox::AddRow(const std::vector<std::string>& Columns)
{
    QList<QStandardItem*> cells;
    for (const std::string& text : Columns)
        cells << new QStandardItem(QString::fromStdString(text));
    // A row without columns still gets one blank cell, so it takes up an index like the others.
    if (cells.isEmpty())
        cells << new QStandardItem;
    static_cast<QStandardItemModel*>(model())->appendRow(cells);
}

std::vector<std::string> TMultiColumnComboBox::Row(int Index) const
{
    std::vector<std::string> columns;
    const auto* rows = static_cast<const QStandardItemModel*>(model());
    // The column count is that of the widest row. After rows {"1", "a"} and {"2"}, Row(1) skips
    // the absent second cell and returns just "2".
    for (int c = 0; c < rows->columnCount(); ++c)
        if (const QStandardItem* cell = rows->item(Index, c))
            columns.push_back(cell->text().toStdString());
    return columns;
}
