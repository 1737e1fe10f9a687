/*
 * Keeps a list of alert messages and shows one of them in a small window that fades in and later
 * hides itself. FMessages and FActive are the shared state: adding, stepping and deleting change
 * them and then call ShowCurrent, which rebuilds the labels and button states from them. Adding a
 * message does not show the window; that takes a call to Popup.
 */
#include "client/alertwindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* Button(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(hint);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

TAlertMsg::TAlertMsg(QWidget* Parent) : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("AlertMsg");
  // Keeps the popup from taking keyboard focus from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(PopupWidth, PopupHeight);
  setAutoFillBackground(true);
  QPalette colors = palette();
  colors.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));
  setPalette(colors);

  FPicture = new QLabel(this);
  FPicture->setFixedSize(24, 24);
  FText = new QLabel(this);
  FText->setObjectName("AlertText");
  FText->setWordWrap(true);
  FText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FText->setCursor(Qt::PointingHandCursor);
  // Clicks on the text reach the window's own handler.
  FText->setAttribute(Qt::WA_TransparentForMouseEvents);
  FPosition = new QLabel(this);
  FPrevious = Button(this, "AlertPrevious", QStyle::SP_ArrowLeft, "上一条");
  FNext = Button(this, "AlertNext", QStyle::SP_ArrowRight, "下一条");
  FClose = Button(this, "AlertClose", QStyle::SP_TitleBarCloseButton, "关闭");
  FDelete = Button(this, "AlertDelete", QStyle::SP_TrashIcon, "删除消息");

  auto* body = new QHBoxLayout;
  body->addWidget(FPicture, 0, Qt::AlignTop);
  body->addWidget(FText, 1);
  auto* bar = new QHBoxLayout;
  bar->addWidget(FPrevious);
  bar->addWidget(FPosition);
  bar->addWidget(FNext);
  bar->addStretch();
  bar->addWidget(FDelete);
  bar->addWidget(FClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(bar);

  FHideTimer = new QTimer(this);
  FHideTimer->setSingleShot(true);
  FHideTimer->setInterval(HideAfter);
  connect(FHideTimer, &QTimer::timeout, this, &QWidget::hide);
  FFadeTimer = new QTimer(this);
  FFadeTimer->setInterval(10);
  connect(FFadeTimer, &QTimer::timeout, this, [this] {
    // Nominally 2 of 255 every 10 ms from 0 to 180, so about 90 ticks or 0.9 seconds. The cap
    // below matters when the step does not divide the target evenly.
    const double next = windowOpacity() + OpacityStep / 255.0;
    setWindowOpacity(std::min(next, OpacityTo / 255.0));
    if (next >= OpacityTo / 255.0) FFadeTimer->stop();
  });

  connect(FPrevious, &QToolButton::clicked, this, [this] { SetActiveMessage(ActiveMessage() - 1); });
  connect(FNext, &QToolButton::clicked, this, [this] { SetActiveMessage(ActiveMessage() + 1); });
  connect(FClose, &QToolButton::clicked, this, &QWidget::hide);
  connect(FDelete, &QToolButton::clicked, this, &TAlertMsg::DeleteCurrent);
  ShowCurrent();
}

// Only the first message becomes the active one by itself; later ones leave the shown message in
// place and change just the position text and the next button.
void TAlertMsg::Add(TAlertMessage Message) {
  FMessages.push_back(std::move(Message));
  if (FActive < 0) FActive = 0;
  ShowCurrent();
}

void TAlertMsg::SetActiveMessage(int Position) {
  if (Position < 1 || Position > Count()) return;
  FActive = Position - 1;
  ShowCurrent();
}

void TAlertMsg::Popup() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 to 1919, 1919 -
    // 400 + 1 = 1520, and the window covers 1520 to 1919.
    move(area.right() - width() + 1, area.bottom() - height() + 1);
  }
  // A window already on screen keeps its opacity and only gets its hiding time restarted below.
  // Opacity drops to 0 before show() so that the window does not flash up first.
  if (!isVisible()) {
    setWindowOpacity(0);
    FFadeTimer->start();
  }
  show();
  FHideTimer->start();
}

void TAlertMsg::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && FText->geometry().contains(Event->position().toPoint()) &&
      FActive >= 0 && OnAlertClick)
    OnAlertClick();
  QWidget::mouseReleaseEvent(Event);
}

void TAlertMsg::DeleteCurrent() {
  if (FActive < 0) return;
  bool canDelete = true;
  if (OnCanDeleteMessage) OnCanDeleteMessage(FActive, canDelete);
  if (!canDelete) return;
  FMessages.erase(FMessages.begin() + FActive);
  // The next message slides into the freed index. Deleting the last of three (index 2) leaves a
  // count of 2, so FActive becomes 1; deleting the only one gives -1, the "no message" state.
  if (FActive >= Count()) FActive = Count() - 1;
  ShowCurrent();
  if (FMessages.empty()) hide();
}

void TAlertMsg::ShowCurrent() {
  // FActive is -1 exactly while FMessages is empty, so this one test guards the indexing below.
  const bool any = FActive >= 0;
  QString text;
  if (any)
    for (const std::string& line : FMessages[static_cast<std::size_t>(FActive)].Lines)
      text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(line);
  FText->setText(text);
  QPixmap picture;
  if (any && PictureSource) picture = PictureSource(FMessages[static_cast<std::size_t>(FActive)].Picture);
  FPicture->setPixmap(picture);
  FPosition->setText(any ? QString::asprintf("第%d条，共%d条", ActiveMessage(), Count()) : QString());
  FPrevious->setEnabled(FActive > 0);
  FNext->setEnabled(any && FActive < Count() - 1);
  FDelete->setEnabled(any);
}
