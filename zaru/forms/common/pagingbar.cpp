/*
 * Shows and moves a paging state that the bar only borrows, so the state must outlive it. A press
 * asks MayMove, moves the state, rewrites the page edit and then emits pageRequested, so a
 * listener finds the new page already in the state. A picked size takes the same path to
 * pageSizeChosen. After construction the count label and the enabled buttons change only when
 * ShowCount and UpdateActions are called.
 */
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/common/standardicons.h"

#include "zaru/core/clientutils.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>

TPagingBar::TPagingBar(TPagingState& State, TOptions Options, QWidget* Parent)
    : QWidget(Parent)
    , FState(State)
{
    setObjectName("Panel6");
    // The action and its button get separate object names; the action is also handed out through
    // the reference, so it can be enabled or triggered without the button.
    auto make = [this](const char* name, QStyle::StandardPixmap icon, const char* tip, QAction*& action) {
        action = new QAction(StandardIcon(icon), QString::fromUtf8(tip), this);
        action->setObjectName(QString::fromUtf8(name));
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        return button;
    };
    BtnFirst = make("actFirst", QStyle::SP_MediaSkipBackward, "第一页", actFirst);
    BtnFirst->setObjectName("BtnFirst");
    BtnPrec = make("actPrec", QStyle::SP_MediaSeekBackward, "上一页", actPrec);
    BtnPrec->setObjectName("BtnPrec");
    EditPage = new QLineEdit(this);
    EditPage->setObjectName("EditPage");
    EditPage->setFixedWidth(48);
    EditPage->setAlignment(Qt::AlignRight);
    // Nine digits at most always fit a 32-bit page number. An empty text is also valid, so Enter
    // in an empty edit still reaches EditPageEnter.
    EditPage->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), EditPage));
    BtnNext = make("actNext", QStyle::SP_MediaSeekForward, "下一页", actNext);
    BtnNext->setObjectName("BtnNext");
    BtnLast = make("actLast", QStyle::SP_MediaSkipForward, "最后一页", actLast);
    BtnLast->setObjectName("BtnLast");
    LabelCount = new QLabel("合计：", this);
    LabelCount->setObjectName("LabelCount");
    ComboPageSize = new QComboBox(this);
    ComboPageSize->setObjectName("ComboPageSize");
    ComboPageSize->setToolTip("设置每页显示记录数");
    ComboPageSize->setVisible(Options.PageSizeList);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*> {BtnFirst, BtnPrec, EditPage, BtnNext, BtnLast, LabelCount})
        layout->addWidget(w);
    layout->addStretch(1);
    layout->addWidget(ComboPageSize);

    connect(actFirst, &QAction::triggered, this, [this] { Go(&TPagingState::First); });
    connect(actPrec, &QAction::triggered, this, [this] { Go(&TPagingState::Prior); });
    connect(actNext, &QAction::triggered, this, [this] { Go(&TPagingState::Next); });
    connect(actLast, &QAction::triggered, this, [this] { Go(&TPagingState::Last); });
    if (Options.PageEditEnter)
        connect(EditPage, &QLineEdit::returnPressed, this, &TPagingBar::EditPageEnter);
    // activated fires only on a user's pick, so the setCurrentIndex calls in this class do not
    // come back here.
    connect(ComboPageSize, &QComboBox::activated, this, [this](int index) {
        if (MayMove && !MayMove()) {
            // The list already shows the refused size by now, so the selection is put back to the
            // one the state still holds.
            ComboPageSize->setCurrentIndex(ComboPageSize->findText(QString::number(FState.PageSize())));
            return;
        }
        FState.SetPageSize(ComboPageSize->itemText(index).toInt());
        emit pageSizeChosen();
    });
    // Overwrites the page size the state came with by the first default, 20; a window wanting
    // another size must set it after building the bar.
    SetPageSizeItems(TPagingState::DefaultPageSizes());
    UpdateActions();
}

void TPagingBar::SetPageSizeItems(const std::vector<std::int32_t>& Sizes)
{
    ComboPageSize->clear();
    for (std::int32_t size : Sizes)
        ComboPageSize->addItem(QString::number(size));
    ComboPageSize->setCurrentIndex(0);
    if (!Sizes.empty())
        FState.SetPageSize(Sizes.front());
}

std::vector<std::int32_t> TPagingBar::OptionPageSizes(IServicesInterface* Services)
{
    return TPagingState::PageSizeItems(TClientUtils::GetOptionValue(Services, "PageSizeItems", ""));
}

bool TPagingBar::FollowPageSizeItems(const std::vector<std::int32_t>& Sizes)
{
    std::vector<std::int32_t> offered;
    for (int i = 0; i < ComboPageSize->count(); ++i)
        offered.push_back(ComboPageSize->itemText(i).toInt());
    // Order counts in this comparison: 20, 30 against 30, 20 is a change. An empty list is
    // ignored, so the box never loses its choices here.
    if (offered == Sizes || Sizes.empty())
        return false;
    // Must be read before SetPageSizeItems, which puts the first new size into the state. With 30
    // chosen, the sizes 10 and 30 bring 30 back and answer false; 10 and 50 leave 10 and answer
    // true.
    const std::int32_t chosen = FState.PageSize();
    SetPageSizeItems(Sizes);
    const int kept = ComboPageSize->findText(QString::number(chosen));
    if (kept >= 0) {
        ComboPageSize->setCurrentIndex(kept);
        FState.SetPageSize(chosen);
    }
    return FState.PageSize() != chosen;
}

void TPagingBar::ShowCount()
{
    LabelCount->setText(QString::fromStdString(FState.CountText()));
    // 1 after a fresh start; a recount keeps the page shown (or the last one left).
    EditPage->setText(QString::number(FState.PageNo()));
}

void TPagingBar::UpdateActions()
{
    actFirst->setEnabled(FState.CanFirst());
    actPrec->setEnabled(FState.CanPrior());
    actNext->setEnabled(FState.CanNext());
    actLast->setEnabled(FState.CanLast());
}

// Takes the state's move as a member pointer, so the four buttons share one order: ask, move,
// show, emit. A refusal returns before the state is touched.
void TPagingBar::Go(void (TPagingState::*Move)())
{
    if (MayMove && !MayMove())
        return;
    (FState.*Move)();
    EditPage->setText(QString::number(FState.PageNo()));
    emit pageRequested();
}

void TPagingBar::EditPageEnter()
{
    bool number = false;
    const qlonglong typed = EditPage->text().toLongLong(&number);
    // Text that is no number or does not fit becomes 0, which GoToTyped turns into page 1.
    const std::int32_t page = number && typed >= 0 && typed <= INT32_MAX ? static_cast<std::int32_t>(typed) : 0;
    // The question is put only when there are pages, since without them nothing would move.
    if (FState.PageCount() > 0 && MayMove && !MayMove()) {
        EditPage->setText(QString::number(FState.PageNo()));
        return;
    }
    // Without pages the typed text stays in the edit and no page is requested.
    if (!FState.GoToTyped(page))
        return;
    EditPage->setText(QString::number(FState.PageNo()));
    emit pageRequested();
}
