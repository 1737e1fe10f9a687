#pragma once

// The user picker: the departments as a tree, every user in use below his department, each
// with a check box.

#include "zaru/core/zaru_global.h"

#include <QDialog>

#include <string>

class QPushButton;
class QTreeWidget;

class ZARU_EXPORT TGetUsersFm : public QDialog {
    Q_OBJECT

public:
    explicit TGetUsersFm(QWidget* Parent = nullptr);

    // A user is checked exactly when the list ("li;wang;") names him whole.
    void SetUsersList(const std::string& Checked);
    // The checked users in tree order, each followed by ";".
    std::string GetSelectUsers() const;

    QTreeWidget* CheckTreeUser;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
