#pragma once

// The month picker: the current month and the eleven before it, newest first.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QDialog>

#include <string>

class QListWidget;
class QPushButton;

class ZARU_EXPORT TPLAT_GetMonthFm : public QDialog {
    Q_OBJECT

public:
    explicit TPLAT_GetMonthFm(QWidget* Parent = nullptr);

    // "yyyy-mm" of the selected entry; empty without one.
    std::string Month() const;
    // OK (or a double-click) with an entry selected; without one "请选择月份！" and the dialog
    // stays.
    void BitBtnOKClick();

    QListWidget* ListboxMonth;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnCancel;
};
