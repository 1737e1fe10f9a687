#pragma once

// The paging controls of the list, list-edit, centre and lookup windows over their
// TPagingState: first, previous, the page edit, next, last, the count label and, where the
// window offers it, the page-size list. The bar moves the state; the window fetches the page.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/common/pagingstate.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class IServicesInterface;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class ZARU_EXPORT TPagingBar : public QWidget {
    Q_OBJECT

public:
    struct TOptions {
        bool PageSizeList = true; // the page-size list is offered
        bool PageEditEnter = true; // Enter in the page edit goes to the typed page
    };

    TPagingBar(TPagingState& State, TOptions Options, QWidget* Parent = nullptr);

    // The page sizes offered; the first is selected and becomes the state's page size.
    void SetPageSizeItems(const std::vector<std::int32_t>& Sizes);
    // The sizes the option "PageSizeItems" offers, read through Services (20 to 50 without it).
    static std::vector<std::int32_t> OptionPageSizes(IServicesInterface* Services);
    // An open window follows a changed option: the sizes offered become Sizes when they differ,
    // the chosen size staying while it is still offered, else the first chosen. Answers whether
    // the page size changed, so the window reads its first page again.
    bool FollowPageSizeItems(const std::vector<std::int32_t>& Sizes);
    // After a request that counted: the count label, and the page edit back at 1.
    void ShowCount();
    // Navigation follows the state's page.
    void UpdateActions();
    // Enter in the page edit: nothing without pages; else the typed page, or 1 when it is out of
    // range, and the page is asked for.
    void EditPageEnter();
    // Asked before the bar moves to another page or page size; a refusal leaves the bar as it was.
    std::function<bool()> MayMove;

    QLabel* LabelCount;
    QAction* actFirst;
    QAction* actPrec;
    QAction* actNext;
    QAction* actLast;
    QToolButton* BtnFirst;
    QToolButton* BtnPrec;
    QLineEdit* EditPage;
    QToolButton* BtnNext;
    QToolButton* BtnLast;
    QComboBox* ComboPageSize;

signals:
    // The state moved to another page; the window fetches it.
    void pageRequested();
    // A page size was picked from the list (already in the state); the window reloads.
    void pageSizeChosen();

private:
    void Go(void (TPagingState::*Move)());

    TPagingState& FState;
};
