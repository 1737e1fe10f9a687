/*
 * Helpers for the administration trees: appearance, nodes with a picture and number, and a guard
 * that can refuse a change of the current node. The guard replaces the tree's selection model, so
 * clicks, keys and program calls all pass through it. Departments are added first, and the node
 * list returned for them is what users are then hung on. A user finds its department by the node's
 * displayed text, so that text is also a key.
 */
#include "plugins/admin/admintrees.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"
#include "zaru/core/clientutils.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

#include <utility>

namespace {

// The number lives in the node's user data, apart from the text shown.
constexpr int NumberRole = Qt::UserRole;

TImageIndex pictureOf(TAdminNodeKind kind)
{
    switch (kind) {
    case TAdminNodeKind::Department:
        return iiFolder;
    case TAdminNodeKind::User:
        return iiContactNew;
    case TAdminNodeKind::FrozenUser:
        return iiSystemLockScreen;
    case TAdminNodeKind::Role:
        return iiSystemUsers;
    case TAdminNodeKind::Group:
        return iiFolderOpen;
    case TAdminNodeKind::Menu:
        return iiTextXGeneric;
    }
    // Reached only by a value outside the enumeration; every listed kind returns above.
    return iiFolder;
}

// The tree's selection model, asking before the current node changes.
class TCurrentNodeGate : public QItemSelectionModel {
public:
    TCurrentNodeGate(QTreeWidget* Tree, std::function<bool()> MayChange)
        : QItemSelectionModel(Tree->model(), Tree)
        , FTree(Tree)
        , FMayChange(std::move(MayChange))
    { }

    void setCurrentIndex(const QModelIndex& Index, QItemSelectionModel::SelectionFlags Command) override
    {
        // The question comes last in the condition, so it is not put when the node stays the same
        // or the tree's signals are blocked.
        if (Index != currentIndex() && !FTree->signalsBlocked() && !FMayChange()) {
            FRefused = true;
            return;
        }
        FRefused = false;
        QItemSelectionModel::setCurrentIndex(Index, Command);
    }
    // The view goes on to select what was clicked; after a refusal only the current node stays
    // selected.
    void select(const QItemSelection& Selection, QItemSelectionModel::SelectionFlags Command) override
    {
        // Say A is current and a click on B is refused: the view still asks to select B, and since
        // that selection lacks A it is dropped and A stays highlighted. The flag holds until the
        // next accepted setCurrentIndex.
        if (FRefused && !Selection.contains(currentIndex()))
            return;
        QItemSelectionModel::select(Selection, Command);
    }
    // Sends the single-index form through the range form above, so both obey a refusal.
    void select(const QModelIndex& Index, QItemSelectionModel::SelectionFlags Command) override
    {
        select(QItemSelection(Index, Index), Command);
    }

private:
    QTreeWidget* FTree;
    std::function<bool()> FMayChange;
    bool FRefused = false;
};

} // namespace

void GuardCurrentNode(QTreeWidget* Tree, std::function<bool()> MayChange, std::function<void()> Changed)
{
    auto* gate = new TCurrentNodeGate(Tree, std::move(MayChange));
    QItemSelectionModel* before = Tree->selectionModel();
    // Read before the swap, as the new model starts without a current node. The restore below
    // calls the base class version by name, so MayChange is not asked.
    const QModelIndex current = before->currentIndex();
    Tree->setSelectionModel(gate);
    // setSelectionModel does not delete the model it replaces.
    delete before;
    // The node current until now stays so.
    if (current.isValid())
        gate->QItemSelectionModel::setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    // Connected after the restore, so putting the old node back is not reported. The gate is a
    // separate object whose signals are not blocked with the tree's, hence the test inside.
    QObject::connect(gate, &QItemSelectionModel::currentChanged, Tree, [Tree, Changed = std::move(Changed)] {
        if (!Tree->signalsBlocked())
            Changed();
    });
}

void SetUpAdminTree(QTreeWidget* Tree)
{
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setIconSize(QSize(16, 16));
    // The selection stays as visible when the focus is elsewhere.
    QPalette palette = Tree->palette();
    // Qt uses the inactive colours when the window loses focus; they are copied from the active
    // ones.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(
        QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    Tree->setPalette(palette);
    // A right click emits customContextMenuRequested instead of opening a menu by itself.
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
}

void SetNodeKind(QTreeWidgetItem* Node, TAdminNodeKind Kind)
{
    Node->setIcon(0, GetImages16()->GetIcon(pictureOf(Kind)));
}

int NodeNumber(const QTreeWidgetItem* Node)
{
    if (!Node)
        return -1;
    const QVariant number = Node->data(0, NumberRole);
    // A missing number gives -1 and a stored 0 stays 0, so test for -1 and not for zero.
    return number.isValid() ? number.toInt() : -1;
}

void SetNodeNumber(QTreeWidgetItem* Node, int Number)
{
    Node->setData(0, NumberRole, Number);
}

std::vector<QTreeWidgetItem*> AddDepartmentNodes(QTreeWidget* Tree, TClientDataSet* Departments)
{
    std::vector<TClientUtils::TTreeRow> rows;
    for (Departments->first(); !Departments->eof(); Departments->next())
        rows.push_back(
            {Departments->fieldByName("vCode").asString(), Departments->fieldByName("vDepartment").asString()});
    // One entry per row: the index of the parent row, negative for a top node. Parents must come
    // before their children, because the loop reads nodes[parents[i]] while still filling the
    // list. With parents -1, 0, 1 the third row hangs below the second.
    const std::vector<int> parents = TClientUtils::TreeParents(rows);
    std::vector<QTreeWidgetItem*> nodes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString text = QString::fromStdString(rows[i].Code + "|" + rows[i].Name);
        auto* node = parents[i] < 0
            ? new QTreeWidgetItem(Tree, QStringList {text})
            : new QTreeWidgetItem(nodes[static_cast<std::size_t>(parents[i])], QStringList {text});
        SetNodeKind(node, TAdminNodeKind::Department);
        nodes.push_back(node);
    }
    return nodes;
}

// DepartmentOf must return exactly the text AddDepartmentNodes builds, code and name joined by
// "|"; for code 01 and name Sales that is "01|Sales". The name alone matches nothing.
void AddUserNodes(const std::vector<QTreeWidgetItem*>& Departments, TClientDataSet* Users,
    const std::function<QString(TClientDataSet*)>& TextOf, const std::function<QString(TClientDataSet*)>& DepartmentOf)
{
    for (Users->first(); !Users->eof(); Users->next()) {
        const QString department = DepartmentOf(Users);
        for (QTreeWidgetItem* parent : Departments) {
            if (parent->text(0) != department)
                continue;
            auto* node = new QTreeWidgetItem(parent, QStringList {TextOf(Users)});
            SetNodeNumber(node, Users->fieldByName("iUserNo").asInteger());
            SetNodeKind(
                node, Users->fieldByName("bIsUse").asBoolean() ? TAdminNodeKind::FrozenUser : TAdminNodeKind::User);
            // The first match takes the user; going on would add the user again under another node
            // with the same text.
            break;
        }
    }
}
