/*
 * Supplies the line edits and the memo that record values are typed into. The number and money
 * edits share one validator for typing and one parser for reading the text back, and differ in how
 * they write a value set by code. The button edit checks its two flags before it passes keys and
 * the context menu on to QLineEdit, and hands clicks on its button to a callback. Text set by code
 * passes by these checks.
 */
#include "zaru/controls/inputs/textinputs.h"

#include "platform/text/numbertext.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QKeySequence>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>

#include <cstdio>

namespace {

QValidator* numberValidator(QObject* parent)
{
    // Every part is optional so that a number can grow key by key: "-", "." and an empty text are
    // let through on the way to "-0.5".
    return new QRegularExpressionValidator(QRegularExpression(R"(-?[0-9]*(\.[0-9]*)?)"), parent);
}

double numberOf(const QString& text)
{
    // A text that is no number counts as 0, so a caller cannot tell an empty edit from a typed 0
    // by the value.
    return tarvix::text::tryParseFloat(text.toStdString()).value_or(0.0);
}

} // namespace

TFieldEdit::TFieldEdit(QWidget* Parent)
    : QLineEdit(Parent)
{ }

TNumberEdit::TNumberEdit(QWidget* Parent)
    : TFieldEdit(Parent)
{
    setValidator(numberValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TNumberEdit::Value() const
{
    return numberOf(text());
}

void TNumberEdit::SetValue(double Value)
{
    setText(QString::fromStdString(tarvix::text::formatFloat(Value)));
}

TMoneyEdit::TMoneyEdit(QWidget* Parent)
    : QLineEdit(Parent)
{
    setValidator(numberValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TMoneyEdit::Value() const
{
    return numberOf(text());
}

void TMoneyEdit::SetValue(double Value)
{
    char text[64];
    // Two decimals whatever the value: 99.5 is shown as "99.50".
    std::snprintf(text, sizeof text, "%.2f", Value);
    setText(QString::fromLatin1(text));
}

TButtonEdit::TButtonEdit(QWidget* Parent)
    : TFieldEdit(Parent)
    , FButton(new QToolButton(this))
{
    FButton->setText("...");
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setFocusPolicy(Qt::NoFocus);
    connect(FButton, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, and the callback is optional.
        if (OnButtonClick)
            OnButtonClick(this);
    });
    setTextMargins(0, 0, 20, 0);
}

void TButtonEdit::keyPressEvent(QKeyEvent* Event)
{
    const bool cutOrPaste = Event->matches(QKeySequence::Cut) || Event->matches(QKeySequence::Paste);
    // Copying and selecting change nothing, so they stay whatever is refused.
    const bool reading = Event->matches(QKeySequence::Copy) || Event->matches(QKeySequence::SelectAll);
    // Arrow keys and the like carry no text and so still move the cursor when typing is refused;
    // Backspace and Delete are named because they change the text.
    const bool typing = !reading
        && (!Event->text().isEmpty() || Event->key() == Qt::Key_Backspace || Event->key() == Qt::Key_Delete);
    if ((cutOrPaste && !AllowCutPaste) || (!cutOrPaste && typing && !AllowKeys)) {
        // Accepted, so that the refused key does not travel on to the parent widget.
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TButtonEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    if (AllowCutPaste) {
        QLineEdit::contextMenuEvent(Event);
        return;
    }
    // The standard menu without the entries that change the text.
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == "edit-cut" || name == "edit-paste" || name == "edit-delete" || name == "edit-undo"
            || name == "edit-redo")
            action->setEnabled(false);
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Event->globalPos());
    Event->accept();
}

void TButtonEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    // A square two pixels inside the edge: at a height of 24 it is 20 wide and starts 22 from the
    // right.
    const int side = height() - 4;
    FButton->setGeometry(width() - side - 2, 2, side, side);
}

TFieldMemo::TFieldMemo(QWidget* Parent)
    : QPlainTextEdit(Parent)
{ }
