/*
 * Checks TKVBTreeView against a real folder: loading, renaming, creating, deleting and moving must
 * leave the disk and the nodes in agreement. The fixture builds a small tree with non-ASCII names,
 * a double extension and a link that loops back, then shows it. Its helpers find nodes by text,
 * set the selection that the tree's commands work on, and type into the in-place editor. Message
 * dialogs are caught by a hook, so the tests read failures from the messages list.
 */
#include "zaru/controls/widgets/kvbtreeview.h"

#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"
#include "zaru/core/dialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class TreeTest : public ::testing::Test {
 protected:
  TreeTest() {
    // Records the text and answers OK in place of a dialog, which would otherwise wait for a user.
    SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages.push_back(r.Msg);
      return mrOk;
    });
    fs::create_directories(root / "b目录" / "内层");
    fs::create_directories(root / "a目录");
    std::ofstream(root / "z.txt") << "z";
    std::ofstream(root / "c.tar.gz") << "c";
    std::ofstream(root / "b目录" / "文件.doc") << "d";
    // The link points back to the folder that contains it, so a loader that entered linked folders
    // would go round without end.
    fs::create_directory_symlink(root, root / "a目录" / "回环");
    tree.resize(300, 400);
    tree.FolderPath = path(root);
    tree.SetShowFolder(true);
    tree.show();
  }
  // The hook holds a pointer to this fixture, so it must be gone before the fixture is.
  ~TreeTest() override { SetMessageDialogHook({}); }

  static QString path(const fs::path& p) { return QString::fromStdString(p.string()); }
  // The node texts of one level.
  QStringList texts(QTreeWidgetItem* parent = nullptr) {
    QStringList list;
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) list << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
    return list;
  }
  // A null parent means the top level. A missing name is recorded as a test failure and answered
  // with null. The cast relies on the tree's items being TFileNode objects.
  TFileNode* node(QTreeWidgetItem* parent, const QString& text) {
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
      QTreeWidgetItem* item = parent ? parent->child(i) : tree.topLevelItem(i);
      if (item->text(0) == text) return static_cast<TFileNode*>(item);
    }
    ADD_FAILURE() << "no node " << text.toStdString();
    return nullptr;
  }
  // Null leaves nothing selected: CreateFolder then works in the tree's own folder, and ReName
  // asks for a selection.
  void select(QTreeWidgetItem* item) {
    tree.clearSelection();
    if (item) {
      tree.setCurrentItem(item);
      item->setSelected(true);
    }
  }
  // Renames as a user would: ReName opens the editor in the tree, the text goes into it and Enter
  // commits it.
  void rename(QTreeWidgetItem* item, const QString& text) {
    select(item);
    tree.ReName();
    auto* editor = tree.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits an editor's Enter through its event queue.
    QCoreApplication::processEvents();
    // processEvents alone does not carry out deferred deletions, so without this line the next
    // rename could find the old editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QApplication& app = tarvix::test::testApplication();
  tarvix::test::ScratchFolder scratch;
  // Initialised from scratch, so it has to stay declared after it. Members are destroyed in
  // reverse order, which means the tree goes before its folder.
  fs::path root = scratch.path / "根";
  TKVBTreeView tree;
  std::vector<std::string> messages;
};

}  // namespace

TEST_F(TreeTest, FoldersComeFirstSortedAndALinkedFolderIsNotEntered) {
  EXPECT_EQ(texts(), (QStringList{"a目录", "b目录", "c.tar.gz", "z.txt"}));
  TFileNode* b = node(nullptr, "b目录");
  EXPECT_EQ(texts(b), (QStringList{"内层", "文件.doc"}));
  EXPECT_TRUE(b->Attrib.IsFolder);
  EXPECT_EQ(b->Attrib.FilePath, path(root / "b目录"));
  // The fixture leaves ShowExtName alone, and in that state Name holds the full file name and
  // ExtName is empty.
  EXPECT_EQ(node(nullptr, "z.txt")->Attrib.Name, "z.txt");
  EXPECT_TRUE(node(nullptr, "z.txt")->Attrib.ExtName.isEmpty());
  TFileNode* loop = node(node(nullptr, "a目录"), "回环");
  // The folder behind the link has four entries, yet the link's node gets no children.
  EXPECT_EQ(loop->childCount(), 0);
  EXPECT_FALSE(node(nullptr, "a目录")->icon(0).isNull());
  EXPECT_EQ(tree.PopupMenu()->actions().size(), 5);
}

TEST_F(TreeTest, WithoutExtensionsTheNameAndExtensionGoApartAndARenameKeepsTheExtension) {
  tree.ShowExtName = false;
  // Reads the nodes again with the option off. The split is at the last dot, so c.tar.gz becomes
  // c.tar and .gz.
  tree.RefreshFolderPath();
  TFileNode* c = node(nullptr, "c.tar.gz");
  EXPECT_EQ(c->Attrib.Name, "c.tar");
  EXPECT_EQ(c->Attrib.ExtName, ".gz");
  // Only the bare name is typed; the stored .gz is put back, so the file on disk and the node's
  // text both become 新名.gz.
  rename(c, "新名");
  EXPECT_TRUE(fs::exists(root / "新名.gz"));
  EXPECT_EQ(c->text(0), "新名.gz");
  EXPECT_EQ(c->Attrib.Name, "新名");
  EXPECT_EQ(c->Attrib.FilePath, path(root / "新名.gz"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(TreeTest, NewFoldersTakeTheNextFreeName) {
  select(nullptr);
  tree.CreateFolder();
  // The plain name is taken by the first call, so the second one gets a 1 at its end.
  tree.CreateFolder();
  EXPECT_TRUE(fs::is_directory(root / "新文件夹"));
  EXPECT_TRUE(fs::is_directory(root / "新文件夹1"));
  // New folders are placed ahead of the files, not at the end of the level.
  EXPECT_EQ(texts(), (QStringList{"a目录", "b目录", "新文件夹", "新文件夹1", "c.tar.gz", "z.txt"}));
  TFileNode* b = node(nullptr, "b目录");
  // With a folder selected the new one is made inside it, and there the plain name is still free.
  select(b);
  tree.CreateFolder();
  EXPECT_TRUE(fs::is_directory(root / "b目录" / "新文件夹"));
  EXPECT_EQ(node(b, "新文件夹")->Attrib.FilePath, path(root / "b目录" / "新文件夹"));
  select(node(nullptr, "z.txt"));
  tree.CreateFolder();
  EXPECT_FALSE(fs::exists(root / "新文件夹2")) << "not with a file selected";
}

TEST_F(TreeTest, OnlyFilesAndEmptyFoldersAreDeleted) {
  // This folder still holds a folder and a file, so the delete must fail with one message and
  // leave disk and tree alone.
  select(node(nullptr, "b目录"));
  tree.DeleteFAD();
  EXPECT_EQ(messages, std::vector<std::string>{"删除失败"});
  EXPECT_TRUE(fs::exists(root / "b目录"));
  EXPECT_EQ(texts().size(), 4);

  select(node(node(nullptr, "b目录"), "内层"));
  tree.DeleteFAD();
  select(node(nullptr, "z.txt"));
  tree.DeleteFAD();
  select(node(node(nullptr, "a目录"), "回环"));
  tree.DeleteFAD();
  // Still the one message from the full folder: the three deletes since then went through without
  // a word.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(fs::exists(root / "b目录" / "内层"));
  EXPECT_FALSE(fs::exists(root / "z.txt"));
  // symlink_status looks at the link itself, where a plain exists would follow it and answer for
  // its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "a目录" / "回环")));
  EXPECT_TRUE(fs::exists(root / "c.tar.gz")) << "a link goes, not what it leads to";
  EXPECT_EQ(texts(), (QStringList{"a目录", "b目录", "c.tar.gz"}));
}

TEST_F(TreeTest, RenamingOntoAnExistingNameFailsAndKeepsTheText) {
  TFileNode* z = node(nullptr, "z.txt");
  // A plain rename on POSIX systems replaces an existing file silently, so the content of c.tar.gz
  // is read back below as well.
  rename(z, "c.tar.gz");
  EXPECT_EQ(messages, std::vector<std::string>{"重命名失败"});
  EXPECT_EQ(z->text(0), "z.txt");
  EXPECT_TRUE(fs::exists(root / "z.txt"));
  std::ifstream kept(root / "c.tar.gz");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "c");

  TFileNode* a = node(nullptr, "a目录");
  rename(a, "b目录");
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(a->text(0), "a目录");

  TFileNode* b = node(nullptr, "b目录");
  // The paths stored in the nodes below a renamed folder must change too, or later commands on
  // them would use a path that no longer exists.
  rename(b, "乙目录");
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(node(b, "文件.doc")->Attrib.FilePath, path(root / "乙目录" / "文件.doc")) << "the contents follow";

  select(nullptr);
  tree.ReName();
  EXPECT_EQ(messages.back(), "请选择");
}

TEST_F(TreeTest, DraggingAndMovingUpMoveTheFileAndItsNode) {
  TFileNode* z = node(nullptr, "z.txt");
  TFileNode* b = node(nullptr, "b目录");
  TFileNode* inner = node(b, "内层");
  select(z);
  // DropOn moves the selected node. The same node object gets the new parent and stays current, so
  // the pointer z remains usable throughout the test.
  EXPECT_TRUE(tree.DropOn(inner));
  EXPECT_TRUE(fs::exists(root / "b目录" / "内层" / "z.txt"));
  EXPECT_EQ(z->parent(), inner);
  EXPECT_EQ(tree.currentItem(), z);
  EXPECT_EQ(tree.GetFolderPath(), path(root / "b目录" / "内层"));

  // Each call lifts the file one level: from 内层 to b目录, then to the tree's folder, where a
  // top-level node has no parent.
  tree.MoveToTop();
  EXPECT_TRUE(fs::exists(root / "b目录" / "z.txt"));
  EXPECT_EQ(z->parent(), b);
  tree.MoveToTop();
  EXPECT_TRUE(fs::exists(root / "z.txt"));
  EXPECT_EQ(z->parent(), nullptr);
  EXPECT_EQ(z->Attrib.FilePath, path(root / "z.txt"));

  // Onto a file: into its folder; never onto a name already there.
  std::ofstream(root / "b目录" / "z.txt") << "other";
  // The folder b目录 now has a z.txt of its own on disk. Dropping onto 文件.doc means moving into that
  // folder, so the name clash must stop the move.
  select(z);
  EXPECT_FALSE(tree.DropOn(node(b, "文件.doc")));
  EXPECT_TRUE(fs::exists(root / "z.txt"));
  select(node(b, "文件.doc"));
  EXPECT_TRUE(tree.DropOn(z)) << "a top-level file's folder is the tree's folder";
  EXPECT_TRUE(fs::exists(root / "文件.doc"));
  select(b);
  EXPECT_FALSE(tree.DropOn(inner)) << "folders are not dragged";

  // A drop that did not start in the tree (another program's files) moves nothing.
  TFileNode* c = node(nullptr, "c.tar.gz");
  select(c);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path(root / "c.tar.gz"))});
  // Sent straight to the viewport with no drag begun in the tree. It names a file the tree does
  // show and lands on a folder, so only the missing start of the drag can be why nothing moves.
  QDropEvent drop(tree.visualItemRect(b).center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree.viewport(), &drop);
  EXPECT_TRUE(fs::exists(root / "c.tar.gz"));
  EXPECT_EQ(c->parent(), nullptr);
}
