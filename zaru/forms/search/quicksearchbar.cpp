/*
 * Connects the widgets of the search bar to the model, which holds the selection and builds the
 * condition. A field change refills the operators and then runs the operator change, which shows
 * the matching value control and fills its pick list. PrepareFields starts that same chain from
 * code. Value controls can be created late, and PlaceValueControl then fits them into the row, the
 * signals and the tab order.
 */
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/core/qtext.h"

#include "platform/text/datetime.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/core/dialogs.h"
#include "zaru/forms/search/searchvalue.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The callback given to FValues uses the layout and SpeedButtonSearch, so no control may be placed
// through it before the constructor body has created both.
TQuickSearchBar::TQuickSearchBar(TQuickSearchVariant Variant, QWidget* Parent)
    : QWidget(Parent)
    , FModel(Variant)
    , FValues(this, [this](QWidget* Control) { PlaceValueControl(Control); })
{
    setObjectName("Panel2");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);

    ComboBoxSearchField = new QComboBox(this);
    ComboBoxSearchField->setObjectName("ComboBoxSearchField");
    ComboBoxSearchField->setMaxVisibleItems(25);
    ComboBoxSearchField->setMinimumWidth(120);
    ComboBoxOpType = new QComboBox(this);
    ComboBoxOpType->setObjectName("ComboBoxOpType");
    ComboBoxOpType->setMaxVisibleItems(20);
    ComboBoxOpType->setMinimumWidth(90);
    EditValueString = FValues.EditValueString;
    EditValueNumber = FValues.EditValueNumber;
    // The filter lets eventFilter see key presses before the edit handles them.
    EditValueNumber->installEventFilter(this);
    SpeedButtonSearch = new QToolButton(this);
    SpeedButtonSearch->setObjectName("SpeedButtonSearch");
    SpeedButtonSearch->setText("查询");
    SpeedButtonSearch->setToolTip("查询");
    SpeedButtonWho = new QToolButton(this);
    SpeedButtonWho->setObjectName("SpeedButtonWho");
    SpeedButtonWho->hide();
    ImgSmart = new QLabel(this);
    ImgSmart->setObjectName("ImgSmart");
    ImgSmart->setFixedSize(160, 24);

    for (QWidget* w : std::initializer_list<QWidget*> {
             ComboBoxSearchField, ComboBoxOpType, EditValueString, EditValueNumber, SpeedButtonSearch, SpeedButtonWho})
        layout->addWidget(w);
    layout->addStretch(1);
    layout->addWidget(ImgSmart);
    ChainTabs();

    // activated fires only for a choice by the user, not for setCurrentIndex. Refilling the lists
    // therefore triggers no handler, and code that changes the index must call the handler itself.
    connect(ComboBoxSearchField, &QComboBox::activated, this, [this](int) { ComboBoxSearchFieldChange(); });
    connect(ComboBoxOpType, &QComboBox::activated, this, [this](int) { ComboBoxOpTypeChange(); });
    connect(SpeedButtonSearch, &QToolButton::clicked, this, &TQuickSearchBar::searchRequested);
    // Enter goes through click(), so it takes the same path as the mouse and does nothing while
    // the button is disabled.
    connect(EditValueString, &QLineEdit::returnPressed, SpeedButtonSearch, &QToolButton::click);
    connect(EditValueNumber, &QLineEdit::returnPressed, SpeedButtonSearch, &QToolButton::click);
}

// A value control made late goes after those before it, before the search button.
void TQuickSearchBar::PlaceValueControl(QWidget* Control)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Inserting at the button's own index pushes the button right, so controls line up in the
    // order they were made.
    row->insertWidget(row->indexOf(SpeedButtonSearch), Control);
    if (auto* combo = qobject_cast<QComboBox*>(Control)) {
        connect(combo, &QComboBox::activated, this, &TQuickSearchBar::ComboValueStringCloseUp);
        // Needs an editable combo box; lineEdit() is null for any other.
        connect(combo->lineEdit(), &QLineEdit::returnPressed, SpeedButtonSearch, &QToolButton::click);
    }
    // The chain is rebuilt because a new widget would otherwise keep its place by creation order,
    // behind the search button.
    ChainTabs();
}

// The keyboard goes along the bar from the field to the search button, through the value
// controls made so far.
void TQuickSearchBar::ChainTabs()
{
    QWidget* previous = nullptr;
    for (int i = 0; i < layout()->count(); ++i) {
        QWidget* w = layout()->itemAt(i)->widget();
        // The stretch has no widget, and plain labels take no focus; SpeedButtonWho is left out on
        // purpose even when visible.
        if (!w || w == SpeedButtonWho || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void TQuickSearchBar::PrepareFields(TDataSet* ListDataSet, TDataSet* DetailDataSet, const std::string& SearchKind)
{
    // Other variants pass an empty detail list, so DetailDataSet is not read for them.
    FModel.PrepareFields(TQuickSearchModel::FieldsOf(ListDataSet),
        FModel.Variant() == TQuickSearchVariant::List ? TQuickSearchModel::FieldsOf(DetailDataSet)
                                                      : std::vector<TSearchField> {},
        SearchKind);
    ComboBoxSearchField->clear();
    for (const std::string& item : FModel.Items())
        ComboBoxSearchField->addItem(q(item));
    ComboBoxSearchField->setCurrentIndex(FModel.ItemIndex());
    // Called directly since setting the index above does not emit activated. It must run before
    // the focus is set, because it decides which value control shows.
    ComboBoxSearchFieldChange();
    if (QWidget* shown = FValues.Shown())
        shown->setFocus();
}

void TQuickSearchBar::ComboBoxSearchFieldChange()
{
    FModel.SelectItem(ComboBoxSearchField->currentIndex());
    // The model may settle on another item than the one clicked: choosing "-" selects item 0, and
    // the combo box has to follow.
    if (ComboBoxSearchField->currentIndex() != FModel.ItemIndex())
        ComboBoxSearchField->setCurrentIndex(FModel.ItemIndex());
    ComboBoxOpType->clear();
    for (const TSearchOperator& op : FModel.Operators())
        ComboBoxOpType->addItem(q(op.Caption));
    // The list opens at full length without scrolling; the lower bound of 1 covers a field without
    // operators.
    ComboBoxOpType->setMaxVisibleItems(std::max<int>(1, static_cast<int>(FModel.Operators().size())));
    ComboBoxOpType->setCurrentIndex(FModel.OperatorIndex());
    ComboBoxOpTypeChange();
}

void TQuickSearchBar::SelectField(const std::string& Caption)
{
    // The model's search field name also stays that of the earlier item. Calling
    // ComboBoxSearchFieldChange afterwards brings name, operators and value control in line.
    FModel.SelectItemCaption(Caption);
    ComboBoxSearchField->setCurrentIndex(FModel.ItemIndex());
}

void TQuickSearchBar::ComboBoxOpTypeChange()
{
    // The model comes first, since the value kind read below belongs to the newly chosen operator.
    FModel.SelectOperator(ComboBoxOpType->currentIndex());
    FValues.ShowKind(FModel.ValueKind());
    SpeedButtonWho->setVisible(WhoShown);
    // Refilled on each change, because the query may depend on a value picked for another field in
    // the meantime.
    if (FModel.ValueKind() == svkPickList)
        FValues.FillPickList(FModel.PickList());
}

void TQuickSearchBar::ComboValueStringCloseUp(int Index)
{
    if (Index < 0 || FModel.Variant() == TQuickSearchVariant::ListEdit)
        return;
    // Stored under the field's name, which is what a "[%name%]" placeholder in another field's
    // query looks up.
    FModel.SetComboValue(FModel.SearchFieldName(), ComboValueString()->itemText(Index).toStdString());
}

TSearchInput TQuickSearchBar::Input() const
{
    return FValues.Input();
}

void TQuickSearchBar::ClearValues()
{
    // Dates and the pick-list value keep their contents.
    EditValueString->clear();
    EditValueNumber->clear();
}

void TQuickSearchBar::SetDatesToday()
{
    FValues.SetDatesToday();
}

bool TQuickSearchBar::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EditValueNumber && Event->type() == QEvent::KeyPress && FModel.DropsLettersInNumber()) {
        const QString text = static_cast<QKeyEvent*>(Event)->text();
        // Returning true swallows the key, so typing 1e5 leaves 15. Digits, signs and control keys
        // carry no single Latin letter and pass on to the edit.
        if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
            return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

std::optional<std::string> TQuickSearchBar::ItemSQLOrWarn() const
{
    // An empty string and nullopt differ: the first means there is nothing to search by, the
    // second that the input was rejected and the user already told. Other exceptions pass through.
    try {
        return GetItemSQL();
    } catch (const ESearchValueError& e) {
        MessageBoxDlg(e.what(), "错误提示", TMsgDlgType::mtError, mbOK);
        return std::nullopt;
    }
}
