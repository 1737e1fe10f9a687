#pragma once

// A folder of the file system as a tree (folders first, each group sorted by name) with the
// system's pictures and simple file operations: new folder, delete (files and empty folders),
// rename, move a file by dragging or one folder up. Nothing is ever replaced: a rename or move
// onto an existing name is refused.

#include "zaru/core/zaru_global.h"

#include <QFileInfo>
#include <QString>
#include <QTreeWidget>

class QMenu;

struct TFileAttrib {
  QString FilePath;  // full path
  QString Name;      // the name, without its extension while ShowExtName is off
  QString ExtName;   // the extension with its point while ShowExtName is off, else empty
  bool IsFolder = false;
  int Attr = 0;      // the entry's permission bits
};

class ZARU_EXPORT TFileNode : public QTreeWidgetItem {
 public:
  explicit TFileNode(TFileAttrib Attrib);
  TFileAttrib Attrib;
};

class ZARU_EXPORT TKVBTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TKVBTreeView(QWidget* Parent = nullptr);

  bool ShowFolder() const { return FShowFolder; }
  // Switching it on fills the tree.
  void SetShowFolder(bool Value);
  bool ShowExtName = true;
  QString FolderPath;

  // Fills the tree from FolderPath when ShowFolder is on and the folder exists.
  void RefreshFolderPath();
  // The selected folder, the folder of the selected file, or FolderPath.
  QString GetFolderPath() const;
  // "新文件夹" (or "新文件夹1", "新文件夹2" … when taken) in the selected folder or FolderPath.
  void CreateFolder();
  // The selected file, or the selected folder when it is empty; "删除失败" otherwise.
  void DeleteFAD();
  // Starts editing the selected node's name; "请选择" when nothing is selected.
  void ReName();
  // The selected file goes one folder up.
  void MoveToTop();
  // The selected file moves into Target's folder (Target itself, or the folder of a target file;
  // a top-level file's folder is FolderPath). False when nothing moved.
  bool DropOn(QTreeWidgetItem* Target);

  TFileNode* SelectedNode() const;
  QMenu* PopupMenu() const { return FMenu; }

 protected:
  void dropEvent(QDropEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

 private:
  void Fill(QTreeWidgetItem* Parent, const QString& Folder);
  TFileNode* MakeNode(const QFileInfo& Info) const;
  // The node's folder as a node (none at the top) and as a path.
  QTreeWidgetItem* FolderNodeOf(QTreeWidgetItem* Node) const;
  QString FolderOf(const TFileNode* Node) const;
  // Moves a file node and its file into Folder under FolderNode (none: the top).
  bool MoveNode(TFileNode* Node, const QString& Folder, QTreeWidgetItem* FolderNode);
  void AddChild(QTreeWidgetItem* Parent, TFileNode* Node);
  void FinishRename(QTreeWidgetItem* Item);

  bool FShowFolder = false;
  QMenu* FMenu;
  TFileNode* FRenaming = nullptr;
};
