/*
 * Shows a folder of the disk as a tree and carries out file operations on it, disk first and node
 * second, so a refused operation leaves the node where it was. Fill builds the nodes through
 * MakeNode, and renames and moves update FilePath, since later operations work from it. Renaming
 * spans several events: ReName sets FRenaming and opens the editor, and either itemChanged with
 * FinishRename or closeEditor ends it and clears the pointer.
 */
#include "zaru/controls/widgets/kvbtreeview.h"

#include "zaru/core/dialogs.h"

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>

namespace {

const QString kNewFolder = QStringLiteral("新文件夹");

QFileIconProvider& iconProvider() {
  static QFileIconProvider provider;
  return provider;
}

// Every path below the node follows its folder's new path.
void movePaths(QTreeWidgetItem* node, const QString& oldPath, const QString& newPath) {
  for (int i = 0; i < node->childCount(); ++i) {
    auto* child = static_cast<TFileNode*>(node->child(i));
    // With /a/b renamed to /a/c, /a/b/x.txt keeps /x.txt from position 4 on and becomes
    // /a/c/x.txt. The old path must be a prefix of the child's.
    child->Attrib.FilePath = newPath + child->Attrib.FilePath.mid(oldPath.size());
    movePaths(child, oldPath, newPath);
  }
}

}  // namespace

TFileNode::TFileNode(TFileAttrib Attrib) : Attrib(std::move(Attrib)) {}

TKVBTreeView::TKVBTreeView(QWidget* Parent) : QTreeWidget(Parent), FMenu(new QMenu(this)) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  FMenu->addAction(QStringLiteral("新建文件夹"), this, &TKVBTreeView::CreateFolder);
  FMenu->addAction(QStringLiteral("删除"), this, &TKVBTreeView::DeleteFAD);
  FMenu->addAction(QStringLiteral("重命名"), this, &TKVBTreeView::ReName);
  FMenu->addSeparator();
  FMenu->addAction(QStringLiteral("移至上级目录"), this, &TKVBTreeView::MoveToTop);
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item) {
    if (FRenaming && Item == FRenaming) FinishRename(Item);
  });
  // An edit given up without a change: the node shows its full name again.
  connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    // After a changed name FinishRename has already run and cleared the pointer, because the
    // delegate commits the text before it closes the editor.
    if (!FRenaming) return;
    TFileNode* node = std::exchange(FRenaming, nullptr);
    QSignalBlocker block(this);
    node->setText(0, QFileInfo(node->Attrib.FilePath).fileName());
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
  });
}

void TKVBTreeView::SetShowFolder(bool Value) {
  FShowFolder = Value;
  if (Value) RefreshFolderPath();
}

TFileNode* TKVBTreeView::MakeNode(const QFileInfo& Info) const {
  TFileAttrib attrib;
  attrib.FilePath = Info.absoluteFilePath();
  attrib.IsFolder = Info.isDir();
  attrib.Attr = static_cast<int>(Info.permissions());
  attrib.Name = Info.fileName();
  // With ShowExtName off, a.tar.gz is split into a.tar and .gz; folders and names without a suffix
  // stay whole.
  if (!ShowExtName && !attrib.IsFolder && !Info.suffix().isEmpty()) {
    attrib.Name = Info.completeBaseName();
    attrib.ExtName = QLatin1Char('.') + Info.suffix();
  }
  auto* node = new TFileNode(std::move(attrib));
  node->setText(0, Info.fileName());
  node->setIcon(0, iconProvider().icon(Info));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  // Files can be dragged, folders cannot; both accept drops, since a file as target stands for its
  // folder.
  if (!node->Attrib.IsFolder) flags |= Qt::ItemIsDragEnabled;
  node->setFlags(flags);
  return node;
}

void TKVBTreeView::Fill(QTreeWidgetItem* Parent, const QString& Folder) {
  const QFileInfoList entries =
      QDir(Folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                 QDir::DirsFirst | QDir::Name);
  for (const QFileInfo& info : entries) {
    TFileNode* node = MakeNode(info);
    if (Parent)
      Parent->addChild(node);
    else
      addTopLevelItem(node);
    // A linked folder is shown but not entered: a link to a folder above would never end.
    if (info.isDir() && !info.isSymLink()) Fill(node, info.absoluteFilePath());
  }
}

void TKVBTreeView::RefreshFolderPath() {
  if (!FShowFolder || FolderPath.isEmpty() || !QFileInfo(FolderPath).isDir()) return;
  // clear deletes the nodes, so the pointer must not outlive them.
  FRenaming = nullptr;
  clear();
  Fill(nullptr, FolderPath);
}

TFileNode* TKVBTreeView::SelectedNode() const {
  const QList<QTreeWidgetItem*> items = selectedItems();
  // The cast relies on the tree holding nothing but TFileNode items.
  return items.isEmpty() ? nullptr : static_cast<TFileNode*>(items.first());
}

QTreeWidgetItem* TKVBTreeView::FolderNodeOf(QTreeWidgetItem* Node) const { return Node->parent(); }

QString TKVBTreeView::FolderOf(const TFileNode* Node) const {
  return Node->parent() ? static_cast<TFileNode*>(Node->parent())->Attrib.FilePath : FolderPath;
}

QString TKVBTreeView::GetFolderPath() const {
  const TFileNode* node = SelectedNode();
  if (!node) return FolderPath;
  return node->Attrib.IsFolder ? node->Attrib.FilePath : FolderOf(node);
}

void TKVBTreeView::AddChild(QTreeWidgetItem* Parent, TFileNode* Node) {
  // Folders stay ahead of files.
  const int count = Parent ? Parent->childCount() : topLevelItemCount();
  // A file goes to the end, a folder behind the leading folders: with 2 folders and 3 files that
  // is 5 or 2. Names are not sorted here; a refresh does that.
  int at = count;
  if (Node->Attrib.IsFolder) {
    at = 0;
    while (at < count && static_cast<TFileNode*>(Parent ? Parent->child(at) : topLevelItem(at))->Attrib.IsFolder) ++at;
  }
  if (Parent)
    Parent->insertChild(at, Node);
  else
    insertTopLevelItem(at, Node);
}

void TKVBTreeView::CreateFolder() {
  TFileNode* selected = SelectedNode();
  if (selected && !selected->Attrib.IsFolder) return;
  const QString folder = selected ? selected->Attrib.FilePath : FolderPath;
  if (folder.isEmpty()) return;
  QDir dir(folder);
  QString name = kNewFolder;
  // Ends at the first free name: with the plain name and 1 taken, the folder gets 2.
  for (int n = 1; dir.exists(name); ++n) name = kNewFolder + QString::number(n);
  if (!dir.mkdir(name)) {
    ShowMessage("新建文件夹失败");
    return;
  }
  TFileNode* node = MakeNode(QFileInfo(dir.filePath(name)));
  AddChild(selected, node);
  if (selected) selected->setExpanded(true);
}

void TKVBTreeView::DeleteFAD() {
  TFileNode* node = SelectedNode();
  if (!node) return;
  // A reference into the node, so it is valid only until the delete at the end.
  const QString& path = node->Attrib.FilePath;
  // rmdir refuses a folder that still has entries. A link to a folder goes through remove, which
  // takes away the link and not its target.
  const bool removed = node->Attrib.IsFolder && !QFileInfo(path).isSymLink() ? QDir().rmdir(path) : QFile::remove(path);
  if (!removed) {
    ShowMessage("删除失败");
    return;
  }
  delete node;
}

void TKVBTreeView::ReName() {
  TFileNode* node = SelectedNode();
  if (!node) {
    ShowMessage("请选择");
    return;
  }
  FRenaming = node;
  {
    // FRenaming is already set, so without the block setFlags or setText would raise itemChanged
    // and FinishRename would run before any editing.
    QSignalBlocker block(this);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // The extension is kept apart from what is edited.
    node->setText(0, node->Attrib.Name);
  }
  editItem(node, 0);
}

void TKVBTreeView::FinishRename(QTreeWidgetItem* Item) {
  // Cleared first, so the closeEditor that follows finds nothing left to do.
  TFileNode* node = std::exchange(FRenaming, nullptr);
  const QString oldPath = node->Attrib.FilePath;
  const QString text = Item->text(0);
  // With ExtName .txt, entering summary gives summary.txt in the same folder. A slash is refused
  // below because it would lead into another folder.
  const QString newPath = QDir(FolderOf(node)).filePath(text + node->Attrib.ExtName);
  // A name that is taken is refused: renaming onto it would replace it.
  const bool renamed = !text.isEmpty() && !text.contains(QLatin1Char('/')) && text != QLatin1String(".") &&
                       text != QLatin1String("..") && !QFileInfo::exists(newPath) && QDir().rename(oldPath, newPath);
  QSignalBlocker block(this);
  node->setFlags(node->flags() & ~Qt::ItemIsEditable);
  if (!renamed) {
    node->setText(0, QFileInfo(oldPath).fileName());
    ShowMessage("重命名失败");
    return;
  }
  node->Attrib.FilePath = newPath;
  node->Attrib.Name = text;
  node->setText(0, text + node->Attrib.ExtName);
  // Needed for folders: the paths of their descendants still begin with the old one.
  movePaths(node, oldPath, newPath);
}

bool TKVBTreeView::MoveNode(TFileNode* Node, const QString& Folder, QTreeWidgetItem* FolderNode) {
  const QString newPath = QDir(Folder).filePath(QFileInfo(Node->Attrib.FilePath).fileName());
  if (QFileInfo(newPath).absoluteFilePath() == QFileInfo(Node->Attrib.FilePath).absoluteFilePath()) return false;
  // Never onto an existing entry, which the move would replace.
  if (QFileInfo::exists(newPath) || !QFile::rename(Node->Attrib.FilePath, newPath)) return false;
  // The callers let only files through, so no paths below the node need changing.
  Node->Attrib.FilePath = newPath;
  // The item has to leave its old place before it can be inserted again; both calls detach it
  // without deleting it.
  if (QTreeWidgetItem* parent = Node->parent())
    parent->removeChild(Node);
  else
    takeTopLevelItem(indexOfTopLevelItem(Node));
  AddChild(FolderNode, Node);
  if (FolderNode) FolderNode->setExpanded(true);
  setCurrentItem(Node);
  return true;
}

bool TKVBTreeView::DropOn(QTreeWidgetItem* Target) {
  TFileNode* node = SelectedNode();
  auto* target = static_cast<TFileNode*>(Target);
  // The selected node stands for the dragged one, as only one can be selected. A drop on empty
  // space has no target and is refused.
  if (!node || node->Attrib.IsFolder || !target || target == node) return false;
  if (target->Attrib.IsFolder) return MoveNode(node, target->Attrib.FilePath, target);
  return MoveNode(node, FolderOf(target), FolderNodeOf(target));
}

void TKVBTreeView::MoveToTop() {
  TFileNode* node = SelectedNode();
  if (!node || node->Attrib.IsFolder) return;
  auto* folder = static_cast<TFileNode*>(FolderNodeOf(node));
  if (!folder) return;
  QTreeWidgetItem* above = FolderNodeOf(folder);
  // With FolderPath /r, /r/a/b/x.txt goes to /r/a, and /r/a/x.txt, whose folder has no parent
  // node, goes to /r.
  MoveNode(node, above ? static_cast<TFileNode*>(above)->Attrib.FilePath : FolderPath, above);
}

void TKVBTreeView::dropEvent(QDropEvent* Event) {
  // The tree moves the node itself once the file has moved. Told as a copy, so the view does
  // not remove the dragged node afterwards.
  if (Event->source() == this && DropOn(itemAt(Event->position().toPoint()))) {
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
  } else {
    Event->ignore();
  }
}

void TKVBTreeView::contextMenuEvent(QContextMenuEvent* Event) {
  // The menu's actions work on the selection, so the node under the pointer is selected first; a
  // click on empty space keeps the old selection.
  if (QTreeWidgetItem* item = itemAt(Event->pos())) setCurrentItem(item);
  FMenu->popup(Event->globalPos());
}
