#pragma once

// Designed editor pages in rows: each input has its caption label at a column's left edge and
// stands a fixed distance right of it, rows a fixed height apart. Inputs name their column in
// TextHint and may carry a caption in Hint (controlhints.h), as the editors expect.

#include "zaru/controls/inputs/controlhints.h"

#include <QLabel>
#include <QWidget>

class TPageLayout {
public:
    TPageLayout(QWidget* Page, int Top, int RowHeight, int EditOffset)
        : FPage(Page)
        , FTop(Top)
        , FRowHeight(RowHeight)
        , FEditOffset(EditOffset)
    { }

    // The input's place: right of the label at X, in Row (from 0).
    QRect Cell(int X, int Row, int Width, int Height = 24) const
    {
        return QRect(X + FEditOffset, FTop + Row * FRowHeight, Width, Height);
    }
    void Label(const QString& Text, int X, int Row) const { (new QLabel(Text, FPage))->move(X, FTop + Row * FRowHeight + 4); }

    template <class C>
    C* Input(const QString& Label, const char* Name, const char* TextHint, int X, int Row, int Width,
        const char* Hint = "") const
    {
        this->Label(Label, X, Row);
        auto* control = new C(FPage);
        control->setObjectName(Name);
        control->setGeometry(Cell(X, Row, Width));
        if (*TextHint)
            SetTextHint(control, TextHint);
        if (*Hint)
            SetHint(control, Hint);
        return control;
    }

private:
    QWidget* FPage;
    int FTop, FRowHeight, FEditOffset;
};
