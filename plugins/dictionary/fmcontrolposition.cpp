/*
 * Lets the user type the place and size of a pair's label and editor and stores the result for the
 * table. EditControlPosition is the way through: PlaceOf reads the controls, the dialog edits the
 * numbers, ApplyPlace moves the controls, and then the database and the field values held by the
 * program are updated. TPairPlace carries the eight numbers between these steps.
 */
#include "plugins/dictionary/fmcontrolposition.h"

#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/fieldeditors/editinterface.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QSpinBox* numberBox(QWidget* parent, const char* name)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The box clamps what it is given, so a control at a negative position shows as 0. Zero has to
    // stay allowed, since as a width or height it asks for the control's own size.
    spin->setRange(0, 9999);
    return spin;
}

// A group of four numbers: left and width on the first row, top and height on the second.
QGroupBox* placeGroup(
    QWidget* parent, const char* title, QSpinBox* left, QSpinBox* width, QSpinBox* top, QSpinBox* height)
{
    // The parameters come row by row, with width second, whereas TPairPlace has top second. All
    // four have the same type, so a mix-up would compile and swap the numbers silently.
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("左边距：", group), 0, 0);
    grid->addWidget(left, 0, 1);
    grid->addWidget(new QLabel("宽度：", group), 0, 2);
    grid->addWidget(width, 0, 3);
    grid->addWidget(new QLabel("上边距：", group), 1, 0);
    grid->addWidget(top, 1, 1);
    grid->addWidget(new QLabel("高度：", group), 1, 2);
    grid->addWidget(height, 1, 3);
    for (QSpinBox* spin : {left, width, top, height})
        spin->setParent(group);
    return group;
}

} // namespace

TFmControlPosition::TFmControlPosition(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("FmControlPosition");
    setWindowTitle("属性");
    PageControl = new QTabWidget(this);
    auto* page = new QWidget(PageControl);
    PageControl->addTab(page, "位置");
    SpinLabelLeft = numberBox(page, "SpinLabelLeft");
    SpinLabelWidth = numberBox(page, "SpinLabelWidth");
    SpinLabelTop = numberBox(page, "SpinLabelTop");
    SpinLabelHeight = numberBox(page, "SpinLabelHeight");
    SpinEditLeft = numberBox(page, "SpinEditLeft");
    SpinEditWidth = numberBox(page, "SpinEditWidth");
    SpinEditTop = numberBox(page, "SpinEditTop");
    SpinEditHeight = numberBox(page, "SpinEditHeight");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(placeGroup(page, "标签位置：", SpinLabelLeft, SpinLabelWidth, SpinLabelTop, SpinLabelHeight));
    pageLayout->addWidget(placeGroup(page, "控件位置：", SpinEditLeft, SpinEditWidth, SpinEditTop, SpinEditHeight));
    pageLayout->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("确 定", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BtnOK");
    // Enter confirms the dialog.
    ok->setDefault(true);
    buttons->addButton("取 消", QDialogButtonBox::RejectRole)->setObjectName("BtnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(buttons);
}

void TFmControlPosition::SetPlace(const TPairPlace& Place)
{
    SpinLabelLeft->setValue(Place.LabelLeft);
    SpinLabelTop->setValue(Place.LabelTop);
    SpinLabelWidth->setValue(Place.LabelWidth);
    SpinLabelHeight->setValue(Place.LabelHeight);
    SpinEditLeft->setValue(Place.EditLeft);
    SpinEditTop->setValue(Place.EditTop);
    SpinEditWidth->setValue(Place.EditWidth);
    SpinEditHeight->setValue(Place.EditHeight);
}

TPairPlace TFmControlPosition::Place() const
{
    // The values are matched to the members of TPairPlace by position alone: left, top, width,
    // height, first of the label and then of the editor. A change to the struct's order must be
    // followed here and in PlaceOf.
    return {SpinLabelLeft->value(), SpinLabelTop->value(), SpinLabelWidth->value(), SpinLabelHeight->value(),
        SpinEditLeft->value(), SpinEditTop->value(), SpinEditWidth->value(), SpinEditHeight->value()};
}

// Reads the actual geometry, relative to each control's parent. A size stored as 0 therefore comes
// back as the real one: an editor standing 150 wide is reported as 150.
TPairPlace PlaceOf(TEditInterface& Pair)
{
    const QRect label = Pair.GetLabel()->geometry();
    const QRect edit = Pair.GetControl()->geometry();
    return {label.x(), label.y(), label.width(), label.height(), edit.x(), edit.y(), edit.width(), edit.height()};
}

void ApplyPlace(TEditInterface& Pair, const TPairPlace& Place)
{
    const auto place = [](QWidget* widget, int left, int top, int width, int height) {
        // The size hint stands in for each dimension that is 0, separately, so a fixed width can
        // go with the control's own height.
        const QSize own = widget->sizeHint();
        widget->setGeometry(left, top, width != 0 ? width : own.width(), height != 0 ? height : own.height());
    };
    place(Pair.GetLabel(), Place.LabelLeft, Place.LabelTop, Place.LabelWidth, Place.LabelHeight);
    place(Pair.GetControl(), Place.EditLeft, Place.EditTop, Place.EditWidth, Place.EditHeight);
}

bool EditControlPosition(TEditInterface& Pair, const std::string& TableName, IConnection* Connection)
{
    TFmControlPosition dialog;
    dialog.SetPlace(PlaceOf(Pair));
    ShowModal(&dialog);
    // Cancelling leaves the controls and the stored place untouched, because nothing has been
    // applied so far.
    if (dialog.result() != QDialog::Accepted)
        return false;
    // These are the typed numbers, zeros included. A width of 0 is stored as 0 although ApplyPlace
    // shows the control at its own width, so the stored place goes on meaning "own size".
    const TPairPlace place = dialog.Place();
    ApplyPlace(Pair, place);
    try {
        // The statement goes first: if it throws, KeepFieldValues is skipped and the values held
        // in the program don't run ahead of the database.
        Connection->ExecSQL(PositionUpdateSQL(TableName, Pair.GetRefName(), place));
        TDataEnvironment::KeepFieldValues(TableName, Pair.GetRefName(),
            {{"iLabelLeft", place.LabelLeft}, {"iLabelTop", place.LabelTop}, {"iLabelWidth", place.LabelWidth},
                {"iLabelHeight", place.LabelHeight}, {"iEditLeft", place.EditLeft}, {"iEditTop", place.EditTop},
                {"iEditWidth", place.EditWidth}, {"iEditHeight", place.EditHeight}});
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    // Reached after a failed statement as well; the answer tells that the user confirmed, not that
    // the place was stored.
    return true;
}
