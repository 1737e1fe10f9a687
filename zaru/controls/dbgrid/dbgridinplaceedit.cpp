/*
 * Extends the grid's cell editor with a button that either calls the grid's edit-button handler or
 * opens a pick list. SetEditStyle selects the behaviour and fills the list; a chosen entry comes
 * back as a signal, replaces the text, is announced as an edit and closes the list.
 */
#include "zaru/controls/dbgrid/dbgridinplaceedit.h"

#include "zaru/controls/dbgrid/kvbdbgrid.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

TPopupListbox::TPopupListbox(QWidget* Parent) : QWidget(Parent, Qt::Popup), FList(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FList);
  // The list holds the focus while open, so its keys have to be caught there.
  FList->installEventFilter(this);
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit Chosen(item->text()); });
}

bool TPopupListbox::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FList && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FList->currentItem()) {
      emit Chosen(FList->currentItem()->text());
      return true;
    }
    if (key == Qt::Key_Escape) {
      hide();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

TKVBDBGridInplaceEdit::TKVBDBGridInplaceEdit(TKVBCustomDBGrid* Grid)
    : TInplaceEdit(Grid), FDBGrid(Grid), FButton(new QToolButton(this)), FPickList(new TPopupListbox(this)) {
  // Keeps a click on the button from taking the focus out of the editor.
  FButton->setFocusPolicy(Qt::NoFocus);
  FButton->hide();
  FPickList->hide();
  connect(FButton, &QToolButton::clicked, this, [this] {
    if (FEditStyle == TEditStyle::esEllipsis)
      FDBGrid->EditButtonClick();
    else if (FEditStyle == TEditStyle::esPickList)
      FPickList->isVisible() ? CloseUp(false) : DropDown();
  });
  connect(FPickList, &TPopupListbox::Chosen, this, [this](const QString& text) {
    // The text goes in first, so listeners to TextEdited read the chosen value.
    SetText(text);
    emit TextEdited();
    CloseUp(true);
  });
}

void TKVBDBGridInplaceEdit::SetEditStyle(TEditStyle Value, const QStringList& PickList, int DropDownRows) {
  FEditStyle = Value;
  FDropDownRows = DropDownRows > 0 ? DropDownRows : 7;
  FPickList->List()->clear();
  FPickList->List()->addItems(PickList);
  FButton->setText(Value == TEditStyle::esPickList ? QStringLiteral("▼") : QStringLiteral("..."));
  FButton->setVisible(Value == TEditStyle::esEllipsis || Value == TEditStyle::esPickList);
  // Showing or hiding the button does not resize the editor, so the layout is run by hand; the
  // base handler receives the null event too.
  resizeEvent(nullptr);
}

void TKVBDBGridInplaceEdit::resizeEvent(QResizeEvent* Event) {
  TInplaceEdit::resizeEvent(Event);
  // isVisible() would also be false while the editor itself is hidden, and the button would miss
  // its place.
  if (FButton->isHidden()) return;
  const int w = std::min(16, width() / 2);
  Editor()->setGeometry(0, 0, width() - w, height());
  FButton->setGeometry(width() - w, 0, w, height());
}

void TKVBDBGridInplaceEdit::DropDown() {
  if (FEditStyle != TEditStyle::esPickList) return;
  QListWidget* list = FPickList->List();
  const auto found = list->findItems(Text(), Qt::MatchExactly);
  list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
  const int rows = std::min(FDropDownRows, std::max(1, list->count()));
  // An empty list has no row hint, so the font's height stands in for its single row.
  const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : fontMetrics().height() + 2;
  FPickList->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), rows * rowHeight + 4)));
  FPickList->show();
  list->setFocus();
}

void TKVBDBGridInplaceEdit::CloseUp(bool Accept) {
  FPickList->hide();
  if (Accept) SelectAll();
  TakeFocus();
}
