#pragma once

// The role dialog: a new role gets the next free code and a unique name; an existing one gets a
// new name or description. Opened by the rights console only.

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFmSys_Group : public QDialog {
    Q_OBJECT

public:
    explicit TFmSys_Group(QWidget* Parent = nullptr);

    // Edits the role of that number: caption "属性", its name and description shown.
    void LoadGroup(std::int32_t iNo);
    // The first free code after "A0"; empty when all are taken.
    static std::string GetNewGroupID();
    // A refused name shows its message and focuses the name box.
    bool CheckGroupName();
    void SpeedButtonOKClick();

    const std::string& Mode() const { return FMode; }
    std::int32_t GroupNo() const { return FiNo; }

    QLineEdit* EditvGroupName;
    QPlainTextEdit* EditvDescript;
    QPushButton* SpeedButtonOK;
    QPushButton* SpeedButtonCancel;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::string FMode = "NowAdd";
    std::int32_t FiNo = 0;
};
