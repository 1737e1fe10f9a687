/*
 * Turns Enter, Down and Up into focus moves inside one form. The event filter sits on the
 * application, sorts out keys that are not meant for the form's focused control, and then either
 * hands Enter on as Tab to a grid or item view or walks the focus chain with moveFocus. Returning
 * true swallows the key; returning false lets the control handle it as usual.
 */
#include "zaru/controls/widgets/kvbdosmove.h"

#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/grid/kvbcustomgrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The form's property that names its one TKVBDosMove.
constexpr char kFormProperty[] = "TKVBDosMove";

// Climbs from the focused widget towards the form, which is itself not tested, so an editor inside
// a grid finds that grid.
template <typename T>
T* enclosing(QWidget* widget, const QWidget* form) {
  for (QWidget* w = widget; w && w != form; w = w->parentWidget())
    if (auto* found = qobject_cast<T*>(w)) return found;
  return nullptr;
}

bool isEdit(QWidget* widget) {
  return qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
         (qobject_cast<QComboBox*>(widget) && static_cast<QComboBox*>(widget)->isEditable());
}

// The next (or previous) control of the form that Tab would reach.
void moveFocus(QWidget* from, const QWidget* form, bool forward) {
  QWidget* w = from;
  // The focus chain is a ring, so the walk ends at the starting widget at the latest.
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w->window() == form && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy()) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  } while (w != from);
}

}  // namespace

TKVBDosMove::TKVBDosMove(QWidget* Form) : QObject(Form), FForm(Form) {
  // Checked before anything is registered, so a refused second instance leaves the first one's
  // property as it is.
  if (Form->property(kFormProperty).value<QObject*>())
    throw EDosMoveError("TKVBDosMove can have only one instance per form");
  Form->setProperty(kFormProperty, QVariant::fromValue<QObject*>(this));
  // Keys reach the focused control first; only the application sees them before it does.
  qApp->installEventFilter(this);
}

TKVBDosMove::~TKVBDosMove() {
  if (FForm->property(kFormProperty).value<QObject*>() == this) FForm->setProperty(kFormProperty, QVariant());
}

bool TKVBDosMove::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress || !Active || !Options) return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  // An ignored key goes on to the parent widgets and passes here again; acting only for the focus
  // widget keeps one press from being handled more than once.
  if (!widget || widget->window() != FForm || widget != QApplication::focusWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(Event);
  // The keypad modifier is not in the list, so Enter on the numeric keypad counts as well.
  if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool down = key->key() == Qt::Key_Down;
  const bool up = key->key() == Qt::Key_Up;
  if (!enter && !down && !up) return false;

  // Controls that use these keys themselves keep them.
  if (qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) return false;
  if (auto* lookup = qobject_cast<TKVBSuperEdit*>(widget); lookup && lookup->ListShown()) return false;

  if (auto* grid = enclosing<TKVBCustomGrid>(widget, FForm)) {
    if (!enter) return false;
    grid->DoKeyDown(Qt::Key_Tab, Qt::NoModifier);
    return true;
  }
  if (auto* view = enclosing<QAbstractItemView>(widget, FForm)) {
    if (!enter) return false;
    // This Tab runs through the same filter, which lets it pass because it is none of the three
    // keys.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(view, &tab);
    return true;
  }
  if ((enter && (Options & moEnter)) || (down && (Options & moUpDn))) {
    moveFocus(widget, FForm, true);
  } else if (up && (Options & moUpDn)) {
    moveFocus(widget, FForm, false);
  } else {
    return false;
  }
  // With EditNoBeep off the edit left behind still gets its Enter.
  if (enter && !EditNoBeep && isEdit(widget)) return false;
  return true;
}
