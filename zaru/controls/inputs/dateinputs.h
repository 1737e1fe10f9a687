#pragma once

// Date inputs of the record editors: the date text edit, which may be empty, and the date-time
// picker with an optional check box that says whether a date is given at all. The platform's
// own picker is QDateEdit as it stands.

#include "platform/text/datetime.h"
#include "zaru/core/zaru_global.h"

#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string>

class QCheckBox;
class QDateTime;
class QDateTimeEdit;
class QToolButton;

// The platform's floating date-time and Qt's, both wall-clock values.
ZARU_EXPORT QDateTime ToQDateTime(tarvix::text::DateTime Value);
ZARU_EXPORT tarvix::text::DateTime FromQDateTime(const QDateTime& Value);

// A date text that cannot be read; its message is the one the user is shown.
class ZARU_EXPORT EDateTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text "yyyy-mm-dd" or nothing, kept as typed: a text that is no date is refused when it is read,
// never changed into another date. The button picks a day from a calendar.
class ZARU_EXPORT TDateTextEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDateTextEdit(QWidget* Parent = nullptr);
    bool IsEmpty() const { return text().trimmed().isEmpty(); }
    // Empty, or a date that can be read.
    bool IsReadable() const { return !Refusal(); }
    // What the user is told about a text that is no date; nothing when empty or readable.
    std::optional<std::string> Refusal() const;
    // The date shown; throws EDateTextError for a text that is no date.
    tarvix::text::DateTime Date() const;
    void SetDate(tarvix::text::DateTime Value);
    QToolButton* Button() const { return FButton; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void PickDate();
    QToolButton* FButton;
};

class ZARU_EXPORT TCheckDatePicker : public QWidget {
    Q_OBJECT

public:
    explicit TCheckDatePicker(QWidget* Parent = nullptr);

    bool ShowCheckbox() const;
    void SetShowCheckbox(bool Show);
    // Without a check box a date is always given.
    bool Checked() const;
    void SetChecked(bool Checked);
    tarvix::text::DateTime DateTime() const;
    void SetDateTime(tarvix::text::DateTime Value);
    QDateTimeEdit* Editor() const { return FEditor; }
    QCheckBox* CheckBox() const { return FCheck; }

private:
    QCheckBox* FCheck;
    QDateTimeEdit* FEditor;
};
