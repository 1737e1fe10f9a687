// The record editor at work on the test server: its states, the field checks, saving with the
// creator, editor and per-field rights, deleting under the server's veto, closing, and stepping
// through the list that opened it.

#include "tests/support/heldcall.h"
#include "zaru/forms/editor/tests/editortesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

namespace {

// The tests address the seeded cards by key: 1 is 甲, owned by sales; 2 is 乙, already marked
// deleted; 3 is 丙, with neither short name nor secret. Totals such as 4 or 5 further down count on
// from these three.
class EditorSaveTest : public EditorTest {
protected:
    EditorSaveTest()
    {
        // The keys are not written here, so the order of the inserts decides them, and a card
        // added between these would shift the numbers the tests use. 丙 leaves vSecret empty for
        // the test of the per-field rights, which fills it.
        server_.exec("insert into T_Card (vName, vShortName, vSecret, vOwner, bDeleted) values ('甲', '甲简', '旧', "
                     "'sales', 0); "
                     "insert into T_Card (vName, vOwner, bDeleted) values ('乙', 'manager', 1); "
                     "insert into T_Card (vName, vOwner, bDeleted) values ('丙', 'sales', 0)");
    }

    // Confirmations get Answer; every message is noted.
    void answerConfirmations(int Answer)
    {
        // A second call replaces the answer for later questions but leaves messages_ as it is, so
        // a test that compares the whole list clears it first. Messages that are not questions are
        // answered with mrOk.
        SetMessageDialogHook([this, Answer](const TMessageDialogRequest& r) {
            messages_.push_back(r.Msg);
            return r.DlgType == TMsgDlgType::mtConfirmation ? Answer : mrOk;
        });
    }
    // The order is New, Edit, Delete, Copy, Save, Cancel; the expected vectors are written in the
    // same order.
    std::vector<bool> buttons(TTestEditor& e)
    {
        return {e.BtnNew->isEnabled(), e.BtnEdit->isEnabled(), e.BtnDelete->isEnabled(), e.BtnCopy->isEnabled(),
            e.BtnSave->isEnabled(), e.BtnCancel->isEnabled()};
    }
    // A save that fails leaves the editor in its edit or insert state, so being back in browse
    // state is the sign of success. Call it while editing: in browse state the button is disabled,
    // the click does nothing and the answer would be true.
    bool saved(TTestEditor& e)
    {
        e.BtnSave->click();
        return e.EditState == TWEditorFm::esBrowse;
    }
};

TEST_F(EditorSaveTest, ButtonsFollowTheState)
{
    auto e = editor();
    e->Open("");
    // Without a key there is no record to edit, delete or copy, so New is the one button left.
    EXPECT_EQ(buttons(*e), std::vector<bool>({true, false, false, false, false, false}));
    e->Open("KeyField=1");
    EXPECT_EQ(buttons(*e), std::vector<bool>({true, true, true, true, false, false}));
    EXPECT_EQ(e->EditName->text(), "甲");
    EXPECT_EQ(e->StatusText(0), "编号：1");
    EXPECT_EQ(e->StatusText(2), "拥有者：张销售");
    // The title is the receipt type, an underscore and the value field, here 测试卡片 and 甲.
    EXPECT_EQ(e->windowTitle(), "测试卡片_甲");
    e->BtnEdit->click();
    EXPECT_EQ(e->EditState, TWEditorFm::esEdit);
    EXPECT_EQ(buttons(*e), std::vector<bool>({false, false, false, false, true, true}));
    e->BtnCancel->click();
    EXPECT_EQ(e->EditState, TWEditorFm::esBrowse);
    e->BtnNew->click();
    EXPECT_EQ(e->EditState, TWEditorFm::esInsert);
    EXPECT_EQ(e->EditName->text(), "");
    EXPECT_EQ(e->StatusText(0), "");
}

TEST_F(EditorSaveTest, UniqueAndRequiredFields)
{
    configureChecks();
    auto e = editor();
    // The record itself does not count as a duplicate, nor does a deleted one.
    e->Open("KeyField=1&Action=EDIT");
    EXPECT_TRUE(saved(*e));
    e->BtnNew->click();
    e->EditName->setText("乙");
    // 乙 is already stored under key 2 but marked deleted, so the name is free. That is why two
    // rows carry it afterwards.
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(count("select count(*) from T_Card where vName = '乙'"), 2);
    EXPECT_TRUE(messages_.empty());

    e->BtnNew->click();
    e->EditName->setText("甲");
    EXPECT_FALSE(saved(*e));
    // An empty name is skipped by the search for duplicates and is caught by the second pass, the
    // one for required fields.
    e->EditName->setText("");
    EXPECT_FALSE(saved(*e));
    // The duplicate message shows the owner as stored, sales, while the status bar shows the
    // user's name for the same column.
    EXPECT_EQ(messages_, std::vector<std::string>({"名称重复！拥有者是：sales", "名称未输入！"}));
    // Three seeded cards and the second 乙 make four; the two refused saves added none.
    EXPECT_EQ(count("select count(*) from T_Card"), 4);
}

// A field only admin may change keeps its filled value for sales; the rest of the change is saved,
// and filling an empty one is allowed.
TEST_F(EditorSaveTest, PerFieldChangeRights)
{
    configureChecks();
    // The login comes before the editor is opened, because FormCreate copies the user name once
    // and the field rules and vEditor use that copy.
    login("sales", "sales");
    auto e = editor();
    e->Open("KeyField=1&Action=EDIT");
    e->EditSecret->setText("新");
    e->EditShort->setText("新简");
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(messages_, std::vector<std::string>({"不允许修改以下数据：机密"}));
    EXPECT_EQ(text("select vSecret from T_Card where iNo = 1"), "旧");
    // The control shows the stored value again and not the typed one, since DoSave rereads the
    // controls after it has put a value back.
    EXPECT_EQ(e->EditSecret->text(), "旧");
    EXPECT_EQ(e->EditShort->text(), "新简");
    EXPECT_EQ(text("select vShortName from T_Card where iNo = 1"), "新简");
    EXPECT_EQ(text("select vEditor from T_Card where iNo = 1"), "sales");

    messages_.clear();
    e->Open("KeyField=3&Action=EDIT");
    // Card 3 has no secret yet, so this counts as filling and not as changing.
    e->EditSecret->setText("填");
    EXPECT_TRUE(saved(*e));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(text("select vSecret from T_Card where iNo = 3"), "填");
}

TEST_F(EditorSaveTest, InsertCopyAndChange)
{
    login("sales", "sales");
    auto e = editor();
    e->Open("Action=INSERT&vName=来自列表");
    ASSERT_EQ(e->EditState, TWEditorFm::esInsert);
    // The link text is handed on whole, Action included, with each & turned into a line break.
    EXPECT_EQ(e->AddParams, "Action=INSERT\nvName=来自列表");
    e->EditName->setText("丁");
    EXPECT_TRUE(saved(*e));
    const std::int64_t key = count("select max(iNo) from T_Card");
    // The new key has to reach both KeyNo and the dataset row, as the next edit or delete works by
    // KeyNo and DoCancel can take the key from the row.
    EXPECT_EQ(e->KeyNo, key);
    EXPECT_EQ(e->MasterDataset->fieldByName("iNo").asInteger(), key);
    const auto row = rows("select vCreator, vOwner, vReceiptType, bDeleted, vEditor from T_Card "
                          "where iNo = "
        + std::to_string(key))
                         .rows.at(0);
    EXPECT_EQ(row[0].asText(), "sales");
    EXPECT_EQ(row[1].asText(), "sales");
    EXPECT_EQ(row[2].asText(), "测试卡片");
    EXPECT_EQ(row[3].asInteger(), 0);
    // vEditor is stamped by a later change and not by the insert, so it is still null here.
    EXPECT_TRUE(row[4].isNull());
    EXPECT_EQ(e->StatusText(0), "编号：" + QString::number(key));
    EXPECT_EQ(e->windowTitle(), "测试卡片_丁");

    // Copy keeps what is shown and saves it as a new record.
    e->BtnCopy->click();
    EXPECT_EQ(e->EditName->text(), "丁");
    e->EditName->setText("戊");
    EXPECT_TRUE(saved(*e));
    // The copy gets a key of its own, the next one; the two queries below show that the card it
    // came from kept its name.
    EXPECT_EQ(e->KeyNo, key + 1);
    EXPECT_EQ(text("select vName from T_Card where iNo = " + std::to_string(key)), "丁");
    EXPECT_EQ(text("select vName from T_Card where iNo = " + std::to_string(key + 1)), "戊");

    e->BtnEdit->click();
    e->EditShort->setText("改");
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(text("select vShortName from T_Card where iNo = " + std::to_string(key + 1)), "改");
    // Three seeded cards, the inserted one and its copy make five; the last edit changed a row and
    // added none.
    EXPECT_EQ(count("select count(*) from T_Card"), 5);
}

// The server refuses the first save (no name); the second, good one stores one record.
TEST_F(EditorSaveTest, AFailedSaveLeavesNothingPending)
{
    auto e = editor();
    e->Open("Action=INSERT");
    e->EditShort->setText("无名");
    EXPECT_FALSE(saved(*e));
    EXPECT_EQ(messages_, std::vector<std::string>({"保存时出现异常！"}));
    // DoSave returns early when the post fails, so the state and the typed text stay as they were
    // for another try.
    EXPECT_EQ(e->EditState, TWEditorFm::esInsert);
    EXPECT_EQ(e->EditShort->text(), "无名");
    e->EditName->setText("己");
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(count("select count(*) from T_Card where vShortName = '无名'"), 1);
    // A row left over from the refused insert would make this two.
    EXPECT_EQ(e->MasterDataset->recordCount(), 1);

    // The same for a change.
    e->BtnEdit->click();
    e->EditName->setText("");
    EXPECT_FALSE(saved(*e));
    e->EditName->setText("庚");
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(e->MasterDataset->recordCount(), 1);
    EXPECT_EQ(text("select vName from T_Card where vShortName = '无名'"), "庚");
}

// A change given up leaves nothing in the controls for a later save to store; a new record or a
// copy given up goes back to the record it began from.
TEST_F(EditorSaveTest, WhatWasCancelledIsNeverStored)
{
    auto e = editor();
    e->Open("KeyField=1");
    e->BtnEdit->click();
    e->EditShort->setText("abc");
    e->BtnCancel->click();
    EXPECT_EQ(e->EditShort->text(), "甲简");
    // Saving at once, with nothing typed, stores whatever the controls hold, so an abc left behind
    // by the cancelled edit would show up in the table.
    e->BtnEdit->click();
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(text("select vShortName from T_Card where iNo = 1"), "甲简");

    // New starts from empty controls and Copy from the shown ones, but cancelling either must lead
    // back to card 1.
    for (QToolButton* start : {e->BtnNew, e->BtnCopy}) {
        SCOPED_TRACE(start->text().toStdString());
        start->click();
        ASSERT_EQ(e->EditState, TWEditorFm::esInsert);
        e->EditName->setText("作废");
        e->BtnCancel->click();
        // The row of card 1 is still in the master dataset, and DoCancel takes the key from it
        // when KeyNo is 0.
        EXPECT_EQ(e->KeyNo, 1);
        EXPECT_EQ(e->EditName->text(), "甲");
        EXPECT_EQ(e->StatusText(0), "编号：1");
        EXPECT_TRUE(e->BtnEdit->isEnabled());
    }

    // A card opened for a new record only is empty again.
    auto blank = editor();
    blank->Open("Action=INSERT");
    blank->EditName->setText("作废");
    blank->BtnCancel->click();
    // No stored record lies behind this editor, so DoCancel clears the controls where it would
    // otherwise reread them.
    EXPECT_EQ(blank->EditName->text(), "");
    EXPECT_EQ(count("select count(*) from T_Card where vName = '作废'"), 0);
}

// A text longer than its column holds (counted as the column counts its GB18030 bytes: a Chinese
// character two, Hangul or "ñ" four) is refused with its caption, nothing is stored, and the card
// keeps the text to be shortened.
TEST_F(EditorSaveTest, TextLongerThanItsColumnIsRefusedNotCut)
{
    auto e = editor();
    e->Open("KeyField=1&Action=EDIT");
    // 26 Chinese characters at two bytes each make 52, just over the 50 that the short name
    // accepts below.
    const QString wide = QString(26, QChar(0x4E2D));
    // The numbers in the messages are bytes: 51 x give 51, 13 Hangul syllables give 13 * 4 = 52,
    // and 24 Chinese characters with one ñ give 48 + 4 = 52.
    const struct {
        QLineEdit* edit;
        QString typed;
        const char* refusal;
    } refused[] = {
        {e->EditShort, QString(51, 'x'), "简称共51字符，已超过最大长度限制！"},
        {e->EditShort, wide, "简称共52字符，已超过最大长度限制！"},
        {e->EditShort, QString("한").repeated(13), "简称共52字符，已超过最大长度限制！"},
        {e->EditShort, QString(24, QChar(0x4E2D)) + "ñ", "简称共52字符，已超过最大长度限制！"},
        {e->EditName, QString(60, 'y'), "名称共60字符，已超过最大长度限制！"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.refusal);
        messages_.clear();
        const QString before = c.edit->text();
        c.edit->setText(c.typed);
        EXPECT_FALSE(saved(*e));
        EXPECT_EQ(messages_, std::vector<std::string>({c.refusal}));
        EXPECT_EQ(e->EditState, TWEditorFm::esEdit);
        EXPECT_EQ(c.edit->text(), c.typed);
        EXPECT_EQ(text("select vName || '/' || vShortName from T_Card where iNo = 1"), "甲/甲简");
        // The old text goes back in so that the next row breaks the limit of one field alone;
        // otherwise a refused short name would still stand while the name is tested.
        c.edit->setText(before);
    }
    // A memo names its column in its hint: the message takes the field dictionary's caption.
    messages_.clear();
    e->MemoText->setPlainText(QString(201, 'z'));
    EXPECT_FALSE(saved(*e));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("共201字符，已超过最大长度限制！"), std::string::npos) << messages_[0];
    // 200 is the longest memo that still fits, one less than the refused text above.
    e->MemoText->setPlainText(QString(200, 'z'));
    // 25 characters at two bytes are exactly 50, the edge on the accepted side.
    e->EditShort->setText(wide.left(25));
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(text("select vShortName from T_Card where iNo = 1"), wide.left(25).toStdString());
    EXPECT_EQ(text("select length(vMemo) from T_Card where iNo = 1"), "200");

    // A new record the same.
    messages_.clear();
    e->BtnNew->click();
    e->EditName->setText(QString(51, 'n'));
    EXPECT_FALSE(saved(*e));
    EXPECT_EQ(messages_, std::vector<std::string>({"名称共51字符，已超过最大长度限制！"}));
    // The count is still the three seeded cards, so the refused insert left no row behind.
    EXPECT_EQ(count("select count(*) from T_Card"), 3);
}

TEST_F(EditorSaveTest, TaskCountOnlyWhenTheOptionSaysSo)
{
    auto e = editor();
    e->Open("KeyField=1&Action=EDIT");
    EXPECT_TRUE(saved(*e));
    // The count runs over the statements traced so far and not just those of the last save, so 1
    // after the second save also means that the first one sent none.
    const auto taskCounts = [this] {
        return std::count_if(tracing_.statements.begin(), tracing_.statements.end(),
            [](const std::string& s) { return s.find("AutoTaskCount") != std::string::npos; });
    };
    EXPECT_EQ(taskCounts(), 0);
    server_.exec("update Sys_Options set vKeyValue = '是' where vKeyName = 'AutoTaskCount'");
    // The option was changed directly in the table, so the options are refreshed before the next
    // save asks for it.
    TSystemOptions::Refresh();
    e->BtnEdit->click();
    EXPECT_TRUE(saved(*e));
    ASSERT_EQ(taskCounts(), 1);
    // It is the last statement because DoCustomSave runs after the record has been posted.
    EXPECT_EQ(tracing_.statements.back(), " Exec AutoTaskCount 'admin','测试卡片','T_Card' ");
}

TEST_F(EditorSaveTest, DeletingUnderTheServersVeto)
{
    // A party with a contact is refused with the server's words.
    server_.exec("delete from Cust_Record where vType = '供应商'; "
                 "insert into Cust_Contacts (vType, iCustomerNo, vContact) values ('供应商', 1, '王')");
    auto supplier = editor(kFunction, "供应商");
    supplier->Open("KeyField=1");
    supplier->BtnDelete->click();
    // The refusal is the only message: CheckCanDelete asks the server before DoDelete asks the
    // user, so no question came up.
    EXPECT_EQ(messages_, std::vector<std::string>({"该记录还有 1 个联系人，不允许删除！"}));
    EXPECT_EQ(count("select count(*) from T_Card where iNo = 1 and bDeleted = 0"), 1);

    // Cancel at the question keeps the record and the window.
    messages_.clear();
    answerConfirmations(mrCancel);
    auto e = editor();
    int closed = 0;
    QObject::connect(e.get(), &TWEditorFm::Closed, [&] { ++closed; });
    e->Open("KeyField=3");
    e->BtnDelete->click();
    EXPECT_EQ(messages_, std::vector<std::string>({"确定删除测试卡片?"}));
    EXPECT_EQ(count("select count(*) from T_Card where iNo = 3 and bDeleted = 0"), 1);

    // A deletion the server does not confirm keeps the window.
    answerConfirmations(mrOk);
    // With 0 as the server's answer DoDeleteData throws, and DoDelete reports it without reaching
    // close().
    tracing_.deleteAnswer = 0;
    e->BtnDelete->click();
    EXPECT_EQ(messages_.back(), "删除时出现异常！");
    EXPECT_EQ(closed, 0);

    tracing_.deleteAnswer.reset();
    e->BtnDelete->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(count("select count(*) from T_Card where iNo = 3 and bDeleted = 0"), 0);
    // One log row after a cancelled, a failed and a successful attempt shows that just the last
    // one deleted.
    EXPECT_EQ(count("select count(*) from Sys_RecordDelete where vTableName = 'T_Card' and iKeyvalue = 3"), 1);
}

// "Action=DELETE": only shown without the delete right; with it the record goes and the window
// closes once, however often it is closed after.
TEST_F(EditorSaveTest, DeleteLinks)
{
    // Turning bActionRight on makes the editor look up the group's actions. B1 gets no Delete, A0
    // does, which is the difference between the two logins below.
    server_.exec("update Sys_Functions set bActionRight = 1 where vFunctionName = '测试.卡片'; "
                 "insert into Sys_ActionRight (vFunctionName, vGroupID, vActions) values "
                 "('测试.卡片', 'B1', '[Insert][Edit][Print]'), ('测试.卡片', 'A0', '[Insert][Edit][Delete][Print]')");
    login("sales", "sales");
    auto shown = editor();
    // The missing right hides the delete button, and ApplinkInit presses only a button that is
    // usable, so the link merely shows the card and asks nothing.
    EXPECT_TRUE(shown->Open("Action=DELETE&KeyField=1"));
    EXPECT_EQ(shown->EditName->text(), "甲");
    EXPECT_EQ(count("select count(*) from T_Card where iNo = 1 and bDeleted = 0"), 1);
    EXPECT_TRUE(messages_.empty());

    login("admin", "admin");
    auto e = editor();
    int closed = 0;
    QObject::connect(e.get(), &TWEditorFm::Closed, [&] { ++closed; });
    // The action is written in lower case on purpose, since ApplinkInit compares it in upper case.
    // The result is false because the link leaves no window to keep.
    EXPECT_FALSE(e->Open("Action=delete&KeyField=1"));
    EXPECT_EQ(count("select count(*) from T_Card where iNo = 1 and bDeleted = 0"), 0);
    EXPECT_EQ(closed, 1);
    e->close(); // the registry closes a link it was told to drop
    e->Do_Close();
    // FClosed keeps later closes from running FormClose again, so the signal is not repeated.
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorSaveTest, ClosingAsksWhileEditing)
{
    answerConfirmations(mrCancel);
    auto e = editor();
    int closed = 0;
    QObject::connect(e.get(), &TWEditorFm::Closed, [&] { ++closed; });
    e->Open("KeyField=1&Action=EDIT");
    e->show();
    // close() returns false when the close event is ignored, which is what a cancelled question
    // leads to.
    EXPECT_FALSE(e->close());
    EXPECT_EQ(messages_, std::vector<std::string>({"数据尚未保存，确定要关闭？"}));
    EXPECT_TRUE(e->isVisible());
    answerConfirmations(mrOk);
    EXPECT_TRUE(e->close());
    EXPECT_EQ(closed, 1);

    messages_.clear();
    auto browsing = editor();
    browsing->Open("KeyField=1");
    browsing->show();
    EXPECT_TRUE(browsing->close());
    EXPECT_TRUE(messages_.empty());

    // The hook takes the place of the modal loop and closes the form at once. With no result
    // chosen, FormClose turns mrNone into mrCancel.
    SetModalHook([](TForm* form) { form->close(); });
    auto modal = editor();
    modal->Open("KeyField=1");
    EXPECT_EQ(modal->DoShowModal(), mrCancel);
}

// Saving takes over what an item view's open editor holds.
TEST_F(EditorSaveTest, SavingCommitsAnOpenCellEditor)
{
    auto e = editor();
    auto* table = new QTableWidget(1, 1, e->Sheet("TabSheetMore"));
    table->setItem(0, 0, new QTableWidgetItem("旧"));
    e->Open("KeyField=1&Action=EDIT");
    e->show();
    // The cell editor can only become the focus widget in an active window and on the sheet in
    // front, and CommitPendingEdit starts its search from the focus widget.
    QApplication::setActiveWindow(e.get());
    e->PageControl1->setCurrentWidget(e->Sheet("TabSheetMore"));
    table->setFocus();
    table->editItem(table->item(0, 0));
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    cell->setText("新");
    EXPECT_TRUE(saved(*e));
    EXPECT_EQ(table->item(0, 0)->text(), "新");
    // The save brings the base sheet to the front, after it has taken over the cell's text.
    EXPECT_EQ(e->PageControl1->currentIndex(), 0);
}

TEST_F(EditorSaveTest, HelpersForDerivedEditors)
{
    auto e = editor();
    auto* combo = new QComboBox(e->TabSheetBase);
    // The combo box has to be queued before FormCreate reaches InitPageData, which runs the queued
    // queries. The entry with a null box must be passed over.
    e->BeforeInit = [combo](TTestEditor& editor) {
        editor.AddDictionaryComboboxItem("select vName from T_Industry order by vName", combo);
        editor.AddDictionaryComboboxItem("Dic_PhoneKind", nullptr);
    };
    e->Open("KeyField=1&Action=EDIT");
    EXPECT_EQ(TTestEditor::Items(combo), QStringList({"贸易", "软件"}));
    e->MasterDataset->edit(); // as in SaveMasterData
    // The text is cut at the first separator only, so 左-右-尾 gives 左 and 右-尾.
    e->SaveMultiData("vName", "vShortName", "-", "左-右-尾");
    EXPECT_EQ(e->MasterDataset->fieldByName("vName").asString(), "左");
    EXPECT_EQ(e->MasterDataset->fieldByName("vShortName").asString(), "右-尾");
    // Without a separator the whole text goes to the first field and the second is emptied, so it
    // does not keep 右-尾.
    e->SaveMultiData("vName", "vShortName", "-", "整");
    EXPECT_EQ(e->MasterDataset->fieldByName("vShortName").asString(), "");
    e->MasterDataset->cancel();
    EXPECT_EQ(TWEditorFm::ExtStrToInt(" 12 "), 12);
    // Integers and dates that cannot be read become 0, but a float does so only when blank; other
    // text makes ExtStrToFloat throw.
    EXPECT_EQ(TWEditorFm::ExtStrToInt("12x"), 0);
    EXPECT_EQ(TWEditorFm::ExtStrToInt(""), 0);
    EXPECT_DOUBLE_EQ(TWEditorFm::ExtStrToFloat("1.5"), 1.5);
    EXPECT_EQ(TWEditorFm::ExtStrToFloat(""), 0);
    EXPECT_THROW(TWEditorFm::ExtStrToFloat("x"), std::invalid_argument);
    EXPECT_DOUBLE_EQ(TWEditorFm::ExtStrToDateTime("2026-03-05"), tarvix::text::encodeDate(2026, 3, 5));
    EXPECT_EQ(TWEditorFm::ExtStrToDateTime("昨天"), 0);
    EXPECT_EQ(e->GetUserDepartment(), "总经办");

    QMenu menu;
    QAction* first = menu.addAction("一");
    QAction* second = menu.addAction("二");
    e->MenuItemOnClick(second);
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(menu.defaultAction(), second);
}

TEST_F(EditorSaveTest, SteppingThroughTheOpeningList)
{
    std::unique_ptr<TClientDataSet> list = connection_->OpenQuery("select iNo, vName from T_Card order by iNo");
    QString name;
    ASSERT_TRUE(global_.RegisterDataset(list.get(), name));
    // The list stands on the row whose key the link names, since stepping moves from the list's
    // current row and not from KeyNo.
    list->setRecNo(2);
    auto e = editor();
    e->Open("KeyField=2&ListDataset=" + name.toStdString());
    EXPECT_EQ(e->EditName->text(), "乙");
    EXPECT_TRUE(e->BtnBack->isEnabled());
    EXPECT_TRUE(e->BtnNext->isEnabled());
    e->BtnNext->click();
    EXPECT_EQ(e->KeyNo, 3);
    EXPECT_EQ(e->EditName->text(), "丙");
    EXPECT_FALSE(e->BtnNext->isEnabled());
    e->BtnBack->click();
    // Two steps back lead from row 3 to row 1. The first passes 乙, which the list still contains
    // although it is marked deleted.
    e->BtnBack->click();
    EXPECT_EQ(e->KeyNo, 1);
    EXPECT_EQ(e->EditName->text(), "甲");
    EXPECT_FALSE(e->BtnBack->isEnabled());
    EXPECT_TRUE(e->BtnNext->isEnabled());
    e->BtnEdit->click();
    EXPECT_FALSE(e->BtnNext->isEnabled());
    e->BtnCancel->click();

    // The list gone, there is nothing to step through.
    ASSERT_TRUE(global_.UnRegisterDataset(name));
    list.reset();
    e->BtnCancel->click();
    // Cancel is disabled in browse state and its click does nothing, so this call is what looks
    // the list up again and turns the steps off.
    e->ControlEditState(true);
    EXPECT_FALSE(e->BtnNext->isEnabled());
    EXPECT_FALSE(e->BtnBack->isEnabled());
}

} // namespace

// "保存" clicked again while the first save waits for the server runs no second save: one row is
// stored and nothing went wrong.
TEST_F(EditorSaveTest, ASaveClickWhileTheSaveWaitsIsDropped)
{
    auto e = editor();
    e->Open("");
    e->show();
    e->BtnNew->click();
    e->EditName->setText("丁");
    // The queued click needs a button with an area to land on, which is why the window was shown
    // first.
    ASSERT_FALSE(e->BtnSave->rect().isEmpty());
    server_.holdCalls("DoPostWithIdentity");
    // Both the second click and the release are queued before the save starts, because click()
    // below returns only when the save is over. They are delivered while the held call waits.
    tarvix::test::queueClick(e->BtnSave);
    tarvix::test::queueRelease(server_);
    e->BtnSave->click();
    EXPECT_EQ(server_.callsOf("DoPostWithIdentity"), 1);
    EXPECT_EQ(count("select count(*) from T_Card where vName = '丁'"), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(e->EditState, TWEditorFm::esBrowse);
}
