#pragma once

// Approved computers (系统管理 → 计算机注册): the computers, by name and network address, a user
// or every user may log in from, and when. The login procedure reads the registered rows; the
// time limit is ranges such as "08:00-18:00" and the week limit days 1 (Monday) to 7 such as
// "1-5", and a limit the login could not read is refused before it is stored.

#include "plugins/admin/adminlists/adminlisteditfm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDateTextEdit;

class TSys_MacFM : public TAdminListEditFm {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSys_MacFM(QWidget* Parent = nullptr);

    void InitTBField() override;
    bool CheckInputData() override;

    QLineEdit *EditvComputerName, *EditvMacAddress, *EditvUserName, *EditvLimitTime, *EditvLimitWeek;
    TDateTextEdit* DateEditdDate;
    // "清除" empties the date, "设置" sets today's.
    QPushButton *BtnClearDate, *BtnSetDate;
    QCheckBox *CheckBoxbRegistered, *CheckBoxbAllUsers;
};
