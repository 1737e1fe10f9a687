#pragma once

// The position dialog "属性": the place and size of a pair's label and editor, and the one
// operation both dictionary windows use to move a pair and store its place for everybody.

#include "plugins/dictionary/fieldlayout.h"

#include <QDialog>

#include <string>

class IConnection;
class QSpinBox;
class QTabWidget;
class TEditInterface;

class TFmControlPosition : public QDialog {
    Q_OBJECT

public:
    explicit TFmControlPosition(QWidget* Parent = nullptr);

    void SetPlace(const TPairPlace& Place);
    TPairPlace Place() const;

    QTabWidget* PageControl;
    QSpinBox* SpinLabelLeft;
    QSpinBox* SpinLabelWidth;
    QSpinBox* SpinLabelTop;
    QSpinBox* SpinLabelHeight;
    QSpinBox* SpinEditLeft;
    QSpinBox* SpinEditWidth;
    QSpinBox* SpinEditTop;
    QSpinBox* SpinEditHeight;
};

// The pair's label and editor where they stand now.
TPairPlace PlaceOf(TEditInterface& Pair);
// Puts the pair's label and editor at the place; a width or height of 0 is the control's own.
void ApplyPlace(TEditInterface& Pair, const TPairPlace& Place);
// Opens the dialog on the pair's place; on OK moves the pair and stores its place for the table
// in the field dictionary. A failing statement shows the connection's error; the pair keeps its
// new place. Answers whether the dialog was confirmed.
bool EditControlPosition(TEditInterface& Pair, const std::string& TableName, IConnection* Connection);
