/*
 * Shows an approval route with its sign records and lets the user whose step is next add one. Init
 * must come first: it builds the route and loads the history, from which the route derives
 * NextLine and whether this user may sign. OK appends a record to the local dataset and sends it
 * to the server. Only when that succeeds are the signed step and signer published, the route's
 * receivers told and the dialog accepted; a failure reloads the history and leaves the dialog
 * open.
 */
#include "zaru/forms/dialogs/editorsignfm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TEditorSignFm::TEditorSignFm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("EditorSignFm");
    setWindowTitle("审批");
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("审批流程", this));
    ListView = new QTreeWidget(this);
    ListView->setObjectName("ListView");
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({"名称", "用户"});
    ListView->setColumnWidth(0, 100);
    ListView->setColumnWidth(1, 589);
    layout->addWidget(ListView, 1);
    layout->addWidget(new QLabel("审批记录", this));
    KVBDBGridHistory = new TKVBDBGrid(this);
    KVBDBGridHistory->setObjectName("KVBDBGridHistory");
    const std::pair<const char*, const char*> columns[]
        = {{"vName", "步骤"}, {"vSigner", "审批人"}, {"bPass", "同意"}, {"dSignDate", "审批时间"}, {"vNotion", "意见"}};
    const int columnWidths[] = {100, 80, 50, 140, 300};
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        TColumn* column = KVBDBGridHistory->Columns().Add();
        column->SetFieldName(columns[i].first);
        column->Title().SetCaption(columns[i].second);
        column->SetWidth(columnWidths[i]);
    }
    layout->addWidget(KVBDBGridHistory, 1);
    layout->addWidget(new QLabel("审批意见", this));
    auto* choice = new QHBoxLayout;
    RadioButton1 = new QRadioButton("同意", this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton3 = new QRadioButton("不同意", this);
    RadioButton3->setObjectName("RadioButton3");
    RadioButton1->setChecked(true);
    choice->addWidget(RadioButton1);
    choice->addWidget(RadioButton3);
    choice->addStretch(1);
    layout->addLayout(choice);
    auto* opinion = new QHBoxLayout;
    opinion->addWidget(new QLabel("意  见  ", this));
    RichEditNotion = new QTextEdit(this);
    RichEditNotion->setObjectName("RichEditNotion");
    // The opinion is saved with toPlainText, so any formatting would be lost.
    RichEditNotion->setAcceptRichText(false);
    RichEditNotion->setFixedHeight(70);
    opinion->addWidget(RichEditNotion);
    layout->addLayout(opinion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButtonOK = new QPushButton("确 定", this);
    SpeedButtonOK->setObjectName("SpeedButtonOK");
    // Stays disabled until LoadHistory has asked the route. Before Init there is no route, and the
    // click handler uses it without a test for null.
    SpeedButtonOK->setEnabled(false);
    SpeedButtonCancel = new QPushButton("取 消", this);
    SpeedButtonCancel->setObjectName("SpeedButtonCancel");
    buttons->addWidget(SpeedButtonOK);
    buttons->addWidget(SpeedButtonCancel);
    layout->addLayout(buttons);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    const int widths[3] = {120, 100, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setFixedWidth(widths[i]);
        status->addWidget(StatusPanels[i]);
    }
    layout->addWidget(status);
    connect(SpeedButtonOK, &QPushButton::clicked, this, &TEditorSignFm::SpeedButtonOKClick);
    connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TEditorSignFm::~TEditorSignFm()
{
    // The data source and dataset are members and are destroyed before the QDialog base deletes
    // its child widgets. The grid must let go of them here, while they still exist.
    KVBDBGridHistory->SetDataSource(nullptr);
}

void TEditorSignFm::Init(const std::string& ReceiptType, const std::string& Creator, const std::string& ReceiptLink,
    const std::string& SignUsers, std::int32_t KeyNo)
{
    FReceiptType = ReceiptType;
    FCreator = Creator;
    FReceiptLink = ReceiptLink;
    FKeyNo = KeyNo;
    FUserName = TGlobal::GetInstance()->UserName;
    setWindowTitle(QString::fromStdString(ReceiptType + "审批"));
    StatusPanels[0]->setText(QString::fromStdString(ReceiptType));
    StatusPanels[1]->setText(QString::fromStdString("编号：" + std::to_string(KeyNo)));
    // The route must exist before LoadHistory, which asks it for the next line. A repeated Init
    // replaces it.
    FRoute = std::make_unique<TSignRoute>(SignUsers);
    // Clearing first keeps a second Init from listing the old route above the new one.
    ListView->clear();
    for (const TSignRoute::TLine& line : FRoute->Lines())
        new QTreeWidgetItem(ListView, {QString::fromStdString(line.Step), QString::fromStdString(line.UsersText)});
    LoadHistory();
}

void TEditorSignFm::LoadHistory()
{
    IConnection* connection = TGlobal::GetInstance()->GetConnection();
    // The dataset is made once, on the first load, and then owned by this dialog; later loads
    // refill the same object.
    if (!FHistory)
        FHistory.reset(connection->NewClientDataSet(nullptr));
    // The type is text and becomes a quoted SQL literal; the key is an integer and needs no
    // quotes.
    connection->RefreshQuery(FHistory.get(),
        " SELECT * FROM WF_SignRecord where vReceiptType=" + tarvix::text::quoted(FReceiptType)
            + " AND iReceiptNo= " + std::to_string(FKeyNo));
    DSHistory.setDataSet(FHistory.get());
    KVBDBGridHistory->SetDataSource(&DSHistory);
    std::vector<TSignRoute::TRecord> records;
    // Only the step, signer and decision are copied, in the order of the rows, since the route
    // needs no more to find the next line.
    for (FHistory->first(); !FHistory->eof(); FHistory->next())
        records.push_back({FHistory->fieldByName("vName").asString(), FHistory->fieldByName("vSigner").asString(),
            FHistory->fieldByName("bPass").asBoolean()});
    // The walk left the cursor past the end; this puts it back on a row, the last one the query
    // returned.
    FHistory->last();
    NextLine = FRoute->NextLine(records);
    SpeedButtonOK->setEnabled(FRoute->MaySign(NextLine, FUserName));
}

void TEditorSignFm::SpeedButtonOKClick()
{
    // Asked again because this method is public and can be called without the button. The index
    // into Lines() below relies on this answer.
    if (!FRoute->MaySign(NextLine, FUserName))
        return;
    IConnection* connection = TGlobal::GetInstance()->GetConnection();
    const bool pass = RadioButton1->isChecked();
    const std::string step = FRoute->Lines()[NextLine].Step;
    // One time is taken for the record, ResultTime and the messages, so that all of them agree.
    ResultTime = tarvix::text::now();
    FHistory->append();
    FHistory->fieldByName("vReceiptType").setAsString(FReceiptType);
    FHistory->fieldByName("iReceiptNo").setAsInteger(FKeyNo);
    FHistory->fieldByName("vName").setAsString(step);
    FHistory->fieldByName("vSigner").setAsString(FUserName);
    FHistory->fieldByName("bPass").setAsBoolean(pass);
    FHistory->fieldByName("dSignDate").setAsDateTime(ResultTime);
    FHistory->fieldByName("vNotion").setAsString(RichEditNotion->toPlainText().toStdString());
    // This completes the row in the client dataset only; DoPost below is what sends it to the
    // server.
    FHistory->post();
    // Stays false both when DoPost answers false and when it throws, so the two failures share one
    // way out. Only an exception has a text to show.
    bool posted = false;
    try {
        posted = connection->DoPost(FHistory.get(), "WF_SignRecord", "iNo", false);
    } catch (const std::exception& error) {
        ShowMessage(error.what());
    }
    // Unsigned: the history shows what the server holds.
    if (!posted) {
        LoadHistory();
        return;
    }
    ResultState = step;
    ResultSigner = FUserName;
    // The history is not reloaded after a success, so NextLine still means the line just signed,
    // as AfterSign needs.
    const TSignRoute::TMessage message = FRoute->AfterSign(NextLine, pass, FCreator);
    for (const std::string& receiver : message.Receivers)
        TClientUtils::SendMsg(FUserName, receiver, FReceiptType, message.Text,
            "app://" + FReceiptLink + "?KeyField=" + std::to_string(FKeyNo), ResultTime);
    accept();
}
