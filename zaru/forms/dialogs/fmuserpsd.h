#pragma once

// The user's password asked again before a mass message goes out.

#include "zaru/core/zaru_global.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

class ZARU_EXPORT TFmUserPsd : public QDialog {
    Q_OBJECT

public:
    explicit TFmUserPsd(QWidget* Parent = nullptr);
    void InitFm(const std::string& UserName, const std::string& Password);
    // False unless closed with OK and the typed text is the password exactly; a wrong one is named.
    bool CheckUserPsd();

    QLineEdit* EditUserPsd;
    QPushButton *BitBtnOK, *BitBtnCancel;

private:
    std::string FUserName, FPassword;
};
