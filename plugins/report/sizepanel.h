#pragma once

// A panel beside the main content of a splitter: the user sizes it with the splitter's handle
// and folds it to a thin strip of 8 pixels by double-clicking the handle; folded, it remembers
// the size it had, for the next unfolding and for the settings written when the window closes.

#include <QFrame>
#include <QSplitter>

class TSizePanel;

// The splitter the panels sit in; its handles fold the panel beside them on a double click.
class TSizeSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TSizeSplitter(Qt::Orientation Orientation, QWidget* Parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
    bool event(QEvent* Event) override;
};

class TSizePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCollapsed = 8;

    // Joins the splitter at Index (0: before the main content, -1: after it).
    TSizePanel(TSizeSplitter* Splitter, int Index);

    // The panel's width in a horizontal splitter, its height in a vertical one.
    int Extent() const;
    // At least kCollapsed; the size is kept while the splitter is not laid out yet.
    void SetExtent(int Value);
    bool Collapsed() const { return Extent() <= kCollapsed; }
    // The size before the panel was folded; its size while it is open.
    int RememberedExtent() const;
    // The size to unfold to, as settings kept it.
    void SetRemembered(int Value) { FRemembered = Value; }
    void Toggle();

    // Where the panel's content goes.
    QWidget* Body() const { return FBody; }

signals:
    void Resized();

private:
    friend class TSizeSplitter;
    void SplitterResized();
    void SplitterMoved();
    int Index() const;

    TSizeSplitter* FSplitter;
    QWidget* FBody;
    int FRemembered = 0;
    int FPending = -1;
};
