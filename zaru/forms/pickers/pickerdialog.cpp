/*
 * Builds what the tree pickers share: first the dialog frame with its accept and reject buttons,
 * then the tree items from a flat node list that names parents by index.
 */
#include "zaru/forms/pickers/pickerdialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Writes the new buttons back through Ok and Cancel; they and the tree get Qt parents, so Dialog
// frees them.
void LayOutPicker(QDialog* Dialog, const char* PageCaption, QTreeWidget* Tree, QPushButton*& Ok, QPushButton*& Cancel)
{
    auto* pages = new QTabWidget(Dialog);
    auto* page = new QWidget(pages);
    (new QVBoxLayout(page))->addWidget(Tree);
    Tree->setHeaderHidden(true);
    pages->addTab(page, QString::fromUtf8(PageCaption));
    Ok = new QPushButton("确定", Dialog);
    Ok->setObjectName("BitBtn1");
    Ok->setDefault(true);
    Cancel = new QPushButton("取消", Dialog);
    Cancel->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(Dialog);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
}

std::vector<QTreeWidgetItem*> FillCheckTree(QTreeWidget* Tree, const std::vector<TPickerNode>& Nodes)
{
    std::vector<QTreeWidgetItem*> items;
    for (const TPickerNode& node : Nodes) {
        const QStringList text {QString::fromStdString(node.Text)};
        // A parent must stand before its children in Nodes, because items holds only what is
        // already built: a node with Parent 1 hangs under items[1].
        auto* item = node.Parent < 0 ? new QTreeWidgetItem(Tree, text)
                                     : new QTreeWidgetItem(items[static_cast<std::size_t>(node.Parent)], text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // TGetUsersFm recognises users by this value being present, so departments must stay
        // without it.
        if (node.IsUser)
            item->setData(0, Qt::UserRole, node.UserNo);
        items.push_back(item);
    }
    Tree->expandAll();
    return items;
}
