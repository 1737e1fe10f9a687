#pragma once

// The role picker: every role as a check box in the role tree.

#include "zaru/core/zaru_global.h"

#include <QDialog>

#include <string>

class QPushButton;
class QTreeWidget;

class ZARU_EXPORT TGetGroupsFm : public QDialog {
    Q_OBJECT

public:
    explicit TGetGroupsFm(QWidget* Parent = nullptr);

    // Checks every role whose code occurs in the text.
    void SetGroupsList(const std::string& Checked);
    // The codes of the checked roles in tree order, run together.
    std::string GetSelectGroups() const;

    QTreeWidget* CheckTreeGroups;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
