#pragma once

// Tree inputs of the record editors: the check tree and the tree combo box, whose drop-down is a
// tree of "code|name" nodes and whose text is the node picked.

#include "zaru/core/zaru_global.h"

#include <QTreeWidget>
#include <QWidget>

class QLineEdit;
class QToolButton;

class ZARU_EXPORT TCheckTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit TCheckTree(QWidget* Parent = nullptr);
    // Every node unticked.
    void UncheckAll();
};

class ZARU_EXPORT TTreeComboBox : public QWidget {
    Q_OBJECT

public:
    explicit TTreeComboBox(QWidget* Parent = nullptr);

    // The nodes; fill them as any tree.
    QTreeWidget* Tree() const { return FTree; }
    QString Text() const;
    void SetText(const QString& Text);
    // Picks the first node, in tree order, whose text is Text; false (and nothing picked) when none.
    bool SelectNode(const QString& Text);
    QTreeWidgetItem* Selected() const { return FSelected; }
    bool DroppedDown() const;
    void DropDown();
    QLineEdit* Edit() const { return FEdit; }

private:
    void Pick(QTreeWidgetItem* Node);

    QLineEdit* FEdit;
    QToolButton* FButton;
    QWidget* FPopup;
    QTreeWidget* FTree;
    QTreeWidgetItem* FSelected = nullptr;
};
