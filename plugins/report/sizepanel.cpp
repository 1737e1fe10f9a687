/*
 * Lets the user fold, unfold and drag panels of a splitter and keeps their sizes. A double click
 * on a handle calls Toggle, a drag reaches SplitterMoved, and both end in the Resized signal. A
 * size asked for before the splitter is laid out waits in FPending until a resize or layout event
 * of the splitter applies it.
 */
#include "plugins/report/sizepanel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A handle that folds or unfolds the size panel next to it on a double click.
class TSizeHandle : public QSplitterHandle {
public:
    TSizeHandle(Qt::Orientation Orientation, QSplitter* Parent)
        : QSplitterHandle(Orientation, Parent)
    { }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        const int at = splitter()->indexOf(this);
        // Qt gives a handle the index of the widget after it, so that widget is tried first and
        // then the one before: with the panel at 0 and the content at 1, handle 1 tries 1 and
        // finds the panel at 0.
        for (int i : {at, at - 1})
            if (auto* panel = qobject_cast<TSizePanel*>(splitter()->widget(i))) {
                panel->Toggle();
                return;
            }
    }
};

} // namespace

TSizeSplitter::TSizeSplitter(Qt::Orientation Orientation, QWidget* Parent)
    : QSplitter(Orientation, Parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(4);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        for (int i = 0; i < count(); ++i)
            if (auto* panel = qobject_cast<TSizePanel*>(widget(i)))
                panel->SplitterMoved();
    });
}

QSplitterHandle* TSizeSplitter::createHandle()
{
    return new TSizeHandle(orientation(), this);
}

bool TSizeSplitter::event(QEvent* Event)
{
    // The base class runs first, so the panels read the new sizes.
    const bool done = QSplitter::event(Event);
    if (Event->type() == QEvent::Resize || Event->type() == QEvent::LayoutRequest)
        for (int i = 0; i < count(); ++i)
            if (auto* panel = qobject_cast<TSizePanel*>(widget(i)))
                panel->SplitterResized();
    return done;
}

TSizePanel::TSizePanel(TSizeSplitter* Splitter, int Index)
    : QFrame(nullptr)
    , FSplitter(Splitter)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FBody = new QWidget(this);
    layout->addWidget(FBody);
    // An explicit minimum overrides the content's own minimum hint, which lets the panel shrink to
    // the strip.
    if (Splitter->orientation() == Qt::Horizontal)
        setMinimumWidth(kCollapsed);
    else
        setMinimumHeight(kCollapsed);
    Splitter->insertWidget(Index < 0 ? Splitter->count() : Index, this);
    Splitter->setStretchFactor(Splitter->indexOf(this), 0);
    SetExtent(kCollapsed);
}

int TSizePanel::Index() const
{
    return FSplitter->indexOf(const_cast<TSizePanel*>(this));
}

int TSizePanel::Extent() const
{
    if (FPending >= 0)
        return FPending;
    return FSplitter->sizes().value(Index());
}

void TSizePanel::SetExtent(int Value)
{
    Value = std::max(Value, static_cast<int>(kCollapsed));
    if (Value > kCollapsed)
        FRemembered = Value;
    FBody->setVisible(Value > kCollapsed);
    QList<int> sizes = FSplitter->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    if (total <= 0) {
        FPending = Value; // applied once the splitter has a size
        emit Resized();
        return;
    }
    // Cleared before setSizes, so that a layout event it causes finds nothing left to apply.
    FPending = -1;
    const int at = Index();
    // The other widgets share the rest in proportion: 300, 300 and 200 with the last set to 400
    // become 200, 200 and 400. Where the others have no size, each weighs 1 and the divisor is 1,
    // so nothing divides by zero.
    const int others = total - sizes[at];
    for (int i = 0; i < sizes.size(); ++i)
        if (i != at)
            sizes[i] = std::max(0, total - Value) * (others > 0 ? sizes[i] : 1) / std::max(1, others);
    sizes[at] = Value;
    FSplitter->setSizes(sizes);
    emit Resized();
}

int TSizePanel::RememberedExtent() const
{
    return Collapsed() ? FRemembered : Extent();
}

void TSizePanel::Toggle()
{
    // With nothing remembered the panel opens to 16 pixels; a remembered 200 opens to 200.
    if (Collapsed())
        SetExtent(std::max(FRemembered, 2 * static_cast<int>(kCollapsed)));
    else
        SetExtent(kCollapsed);
}

void TSizePanel::SplitterResized()
{
    if (FPending < 0)
        return;
    int total = 0;
    for (int s : FSplitter->sizes())
        total += s;
    if (total > 0)
        SetExtent(FPending);
}

void TSizePanel::SplitterMoved()
{
    // A panel dragged down to the strip keeps the last wider extent in FRemembered.
    const int extent = Extent();
    if (extent > kCollapsed)
        FRemembered = extent;
    FBody->setVisible(extent > kCollapsed);
    emit Resized();
}
