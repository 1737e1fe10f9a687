/*
 * Shows a receipt type's product types as a check tree and keeps the ticked ones as one text in
 * the record's vProductType field. LoadProductType builds the tree once the page data is ready;
 * after that, ReadMasterData turns the text into ticks and SaveMasterData turns the ticks into
 * text. Code that changes the tree blocks its signals, so TreeItemChanged reacts to the user's
 * ticks only.
 */
#include "zaru/forms/editors/wproductfm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/inputs/containers.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/forms/editors/producttypes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

// Holds the node's RowNo; 0 or less marks a pure group.
constexpr int kRowNoRole = Qt::UserRole + 1;

} // namespace

TWProductFm::TWProductFm(QWidget* Parent)
    : TWEditorFm(Parent)
{
    auto* base = new QHBoxLayout(TabSheetBase);
    base->setContentsMargins(0, 0, 0, 0);
    CheckTreeType = new TCheckTree(TabSheetBase);
    CheckTreeType->setObjectName("CheckTreeType");
    CheckTreeType->setFixedWidth(209);
    CheckTreeType->setHeaderHidden(true);
    base->addWidget(CheckTreeType);
    PanelMain = new TFieldPanel(TabSheetBase);
    PanelMain->setObjectName("PanelMain");
    base->addWidget(PanelMain, 1);
    (new QLabel("备  注", PanelMain))->move(10, 14);
    Memo = new TFieldMemo(PanelMain);
    Memo->setObjectName("Memo");
    SetHint(Memo, "vMemo");
    Memo->setGeometry(80, 10, 400, 120);
    connect(CheckTreeType, &QTreeWidget::itemChanged, this, &TWProductFm::TreeItemChanged);

    // The toolbar reads print, save, new, edit, delete, copy, cancel.
    auto* bar = static_cast<QHBoxLayout*>(PanelButtons->layout());
    int at = 0;
    // Removing a button takes it out of the layout only, not out of the panel. BtnPrint lands at
    // position 0 and BtnCancel at 6, ahead of whatever else the bar holds.
    for (QToolButton* button : {BtnPrint, BtnSave, BtnNew, BtnEdit, BtnDelete, BtnCopy, BtnCancel}) {
        bar->removeWidget(button);
        bar->insertWidget(at++, button);
    }
}

TWProductFm::~TWProductFm() = default;

void TWProductFm::InitPageData()
{
    TWEditorFm::InitPageData();
    LoadProductType();
}

void TWProductFm::LoadProductType()
{
    if (!ProductTypeRows)
        ProductTypeRows.reset(GetFormConnection()->NewClientDataSet(nullptr));
    // Quotes in the receipt type are doubled because it stands inside a quoted literal: A'B
    // becomes A''B.
    GetFormConnection()->RefreshQuery(ProductTypeRows.get(),
        " Select vProductType from Dic_ProductType where vReceiptType = '" + tarvix::text::quotesDoubled(ReceiptType)
            + "' order by vProductType ");
    std::vector<std::string> paths;
    if (ProductTypeRows->active())
        for (ProductTypeRows->first(); !ProductTypeRows->eof(); ProductTypeRows->next())
            paths.push_back(ProductTypeRows->fieldByName("vProductType").asString());
    const QSignalBlocker quiet(CheckTreeType);
    CheckTreeType->clear();
    std::vector<QTreeWidgetItem*> items;
    for (const TProductTypes::Node& node : TProductTypes::Build(paths)) {
        // Parent is an index into the nodes already made, so Build has to deliver a parent before
        // its children. A node with Parent 0 hangs under the first item; a negative Parent makes a
        // top-level item.
        auto* item = node.Parent < 0 ? new QTreeWidgetItem(CheckTreeType) : new QTreeWidgetItem(items[node.Parent]);
        item->setText(0, QString::fromStdString(node.Text));
        item->setData(0, kRowNoRole, node.RowNo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items.push_back(item);
    }
    CheckTreeType->expandAll();
}

void TWProductFm::TreeItemChanged(QTreeWidgetItem* Item)
{
    // Pure groups cannot be ticked.
    if (Item && Item->data(0, kRowNoRole).toInt() <= 0 && Item->checkState(0) != Qt::Unchecked) {
        // Without the blocker, taking the tick back would raise itemChanged again from inside its
        // own handler.
        const QSignalBlocker quiet(CheckTreeType);
        Item->setCheckState(0, Qt::Unchecked);
    }
}

void TWProductFm::ClearProductType()
{
    const QSignalBlocker quiet(CheckTreeType);
    CheckTreeType->UncheckAll();
}

std::string TWProductFm::GetSelectedItems() const
{
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(CheckTreeType); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            texts.push_back((*it)->text(0).toStdString());
    return TProductTypes::Joined(texts);
}

void TWProductFm::SetItems(const std::string& Text)
{
    const QSignalBlocker quiet(CheckTreeType);
    // Each node is set or unset, so no tick of the previous record survives. Nodes are compared by
    // their own text, not by their path.
    for (QTreeWidgetItemIterator it(CheckTreeType); *it; ++it)
        (*it)->setCheckState(
            0, TProductTypes::Ticked(Text, (*it)->text(0).toStdString()) ? Qt::Checked : Qt::Unchecked);
}

void TWProductFm::ClearData()
{
    TWEditorFm::ClearData();
    ClearProductType();
}

bool TWProductFm::ReadMasterData()
{
    const bool read = TWEditorFm::ReadMasterData();
    // Records whose table has no vProductType column leave the tree as it is.
    if (const tarvix::dataset::Field* field = MasterDataset->findField("vProductType"))
        SetItems(field->asString());
    return read;
}

bool TWProductFm::SaveMasterData()
{
    // When the base refuses the input, the product types are not written either.
    if (!TWEditorFm::SaveMasterData())
        return false;
    if (tarvix::dataset::Field* field = MasterDataset->findField("vProductType"))
        field->setAsString(GetSelectedItems());
    return true;
}

void TWProductFm::FormClose()
{
    TWEditorFm::FormClose();
    // LoadProductType creates the dataset again when it finds none.
    ProductTypeRows.reset();
}
