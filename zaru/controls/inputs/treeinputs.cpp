/*
 * Provides a tree that can be unticked as a whole, and a combo box that drops down a tree. The
 * combo box keeps a read-only text and the picked node side by side. Clicks and searches both go
 * through Pick, which sets the two together, while SetText can show a text that belongs to no
 * node.
 */
#include "zaru/controls/inputs/treeinputs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TCheckTree::TCheckTree(QWidget* Parent)
    : QTreeWidget(Parent)
{
    header()->hide();
}

void TCheckTree::UncheckAll()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setCheckState(0, Qt::Unchecked);
}

TTreeComboBox::TTreeComboBox(QWidget* Parent)
    : QWidget(Parent)
    , FEdit(new QLineEdit(this))
    , FButton(new QToolButton(this))
    , FPopup(new QWidget(this, Qt::Popup))
    , FTree(new QTreeWidget(FPopup))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    FEdit->setReadOnly(true);
    FButton->setText("▾");
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);
    auto* popupLayout = new QVBoxLayout(FPopup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(FTree);
    FTree->header()->hide();
    connect(FButton, &QToolButton::clicked, this, &TTreeComboBox::DropDown);
    connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        Pick(node);
        FPopup->hide();
    });
}

QString TTreeComboBox::Text() const
{
    return FEdit->text();
}

void TTreeComboBox::SetText(const QString& Text)
{
    FEdit->setText(Text);
    // Forgets the node once the text is no longer its own; the tree is not searched for a new one.
    if (FSelected && FSelected->text(0) != Text)
        FSelected = nullptr;
}

bool TTreeComboBox::SelectNode(const QString& Text)
{
    // Compares the full text of column 0, goes into collapsed branches too, and takes the first
    // match.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->text(0) == Text) {
            Pick(*it);
            return true;
        }
    Pick(nullptr);
    return false;
}

bool TTreeComboBox::DroppedDown() const
{
    return FPopup->isVisible();
}

void TTreeComboBox::DropDown()
{
    FPopup->resize(qMax(width(), 200), 240);
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    // Opens on the picked node; this does not count as a click, so nothing is picked again.
    if (FSelected)
        FTree->setCurrentItem(FSelected);
    FTree->setFocus();
}

void TTreeComboBox::Pick(QTreeWidgetItem* Node)
{
    FSelected = Node;
    FEdit->setText(Node ? Node->text(0) : QString());
}
