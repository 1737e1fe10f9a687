/*
 * Builds the options dialog from the OptionFields() table and the registered option frames, then
 * fills it from Sys_Options. FControls maps a field's name to its control and serves loading,
 * reading back and lookup, while FFrames holds the plug-in pages. Loading leaves a snapshot in
 * FShownValues, and the OK handler passes it with FMissing and the current values to work out what
 * to save. The constructor has to finish the widgets before FormCreate, which loads them and ends
 * in read-only mode.
 */
#include "client/sysoptionform.h"

#include "client/loginmanageform.h"
#include "client/menumanageform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/trim.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/functionkinds.h"
#include "zaru/core/objectinterfaces.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/utils.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr const char* FramePrefix = "选项编辑.";
constexpr int MessageBuffer = 1024;

// Searches again from the start after each erase, so the prefix goes wherever it stands and
// however often; a name without it comes back unchanged.
std::string WithoutPrefix(std::string Name) {
  for (std::size_t at; (at = Name.find(FramePrefix)) != std::string::npos;) Name.erase(at, std::string(FramePrefix).size());
  return Name;
}

}  // namespace

TSys_OptionFm::TSys_OptionFm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("Sys_OptionFm");
  setWindowTitle("系统选项");
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setTabPosition(QTabWidget::South);

  auto* general = new QWidget(PageControl);
  auto* form = new QFormLayout(general);
  for (const TOptionField& field : OptionFields()) {
    // Each kind needs a case below, because the pointer is used right after the switch.
    QWidget* control = nullptr;
    switch (field.Kind) {
      case TOptionField::TKind::Text:
        control = new QLineEdit(general);
        break;
      case TOptionField::TKind::Number: {
        auto* number = new QSpinBox(general);
        // The range is set before the value: a new spin box stops at 99 and would cut a larger
        // default down to that.
        number->setRange(0, 2147483647);
        number->setGroupSeparatorShown(true);
        number->setValue(DefaultSMSCharControl);
        control = number;
        break;
      }
      case TOptionField::TKind::YesNo: {
        auto* list = new QComboBox(general);
        list->addItems({"是", "否"});
        control = list;
        break;
      }
    }
    control->setObjectName(field.Name);
    control->setToolTip(field.Hint);
    form->addRow(field.Label, control);
    FControls[field.Name] = control;
  }
  PageControl->addTab(general, "常规选项");

  BitBtnEdit = new QPushButton("修改", this);
  BitBtnEdit->setObjectName("BitBtnEdit");
  BitBtnOK = new QPushButton("确 定", this);
  BitBtnOK->setObjectName("BitBtnOK");
  BitBtnCancel = new QPushButton("取 消", this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtnEdit);
  buttons->addStretch();
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);
  resize(520, 420);

  auto* menuManage = new QAction(this);
  menuManage->setObjectName("ActionMenuManage");
  menuManage->setShortcut(QKeySequence("Ctrl+Z"));
  // The action sits in no menu or button; adding it to the dialog is what makes its shortcut work.
  addAction(menuManage);
  // Ctrl+T is taken by a tool entry that opens nothing.
  auto* sysTools = new QAction(this);
  sysTools->setObjectName("ActionSysTools");
  sysTools->setShortcut(QKeySequence("Ctrl+T"));
  addAction(sysTools);

  connect(BitBtnEdit, &QPushButton::clicked, this, &TSys_OptionFm::BitBtnEditClick);
  connect(BitBtnOK, &QPushButton::clicked, this, &TSys_OptionFm::BitBtnOKClick);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(menuManage, &QAction::triggered, this, &TSys_OptionFm::ActionMenuManageExecute);
  FormCreate();
}

TSys_OptionFm::~TSys_OptionFm() = default;

HRESULT TSys_OptionFm::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

void TSys_OptionFm::FormCreate() {
  TCRMFunctions& registry = *TCRMFunctions::GetInstance();
  for (const auto& function : registry.GetList()) {
    // The registry holds functions of several kinds; the cast picks out the option frames and
    // gives null for the rest.
    const auto* frameFunction = dynamic_cast<const TDLLOptionFrame*>(function.get());
    if (!frameFunction || !registry.CheckFunctionName(frameFunction->GetFunctionName().c_str())) continue;
    auto* frame = qobject_cast<QWidget*>(CreateObjectOf(frameFunction->GetFrameClass()));
    if (!frame) continue;
    auto* tab = new QWidget(PageControl);
    // The tab becomes the frame's parent, so the frame is freed with the window and FFrames needs
    // only a plain pointer.
    frame->setParent(tab);
    (new QVBoxLayout(tab))->addWidget(frame);
    PageControl->addTab(tab, QString::fromStdString(WithoutPrefix(frameFunction->GetFunctionName())));
    FFrames.push_back({frameFunction->GetFunctionName(), frame});
  }
  std::unique_ptr<TClientDataSet> rows = TUtils::GetConnectionInterface()->OpenQuery("select * from Sys_Options");
  LoadValues(ReadOptionValues(*rows));
  // Taken from the same rows as the values, so both describe one state of the table.
  FMissing = MissingOptionNames(*rows);
  for (const TFramePage& page : FFrames)
    if (InterfacePtr<IOptionFrame> frame = ObjectSupports<IOptionFrame>(page.Frame)) frame->LoadOptions("默认");
  // Comes after the last addTab, because it switches only the tabs that exist when it is called.
  SetEditMode(false);
}

void TSys_OptionFm::LoadValues(const TOptionValues& Values) {
  for (const TOptionField& field : OptionFields()) {
    const std::string& value = Values.at(field.Name);
    QWidget* control = FControls.at(field.Name);
    if (auto* text = qobject_cast<QLineEdit*>(control))
      text->setText(QString::fromStdString(value));
    else if (auto* number = qobject_cast<QSpinBox*>(control)) {
      // An empty value leaves the default set in the constructor standing.
      if (!value.empty()) number->setValue(NumberOptionValue(value));
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
      // A stored value other than "是" and "否" is shown as it is, not as the first item.
      const QString text = QString::fromStdString(value);
      if (list->findText(text) < 0) list->addItem(text);
      list->setCurrentIndex(list->findText(text));
    }
  }
  // Read back from the controls instead of copying Values, so a value the control shows
  // differently does not count as a user's change. An empty number, for example, is shown as the
  // default and is recorded here as that default.
  FShownValues = ControlValues();
}

QWidget* TSys_OptionFm::OptionControl(const std::string& Name) const {
  const auto found = FControls.find(Name);
  return found == FControls.end() ? nullptr : found->second;
}

TOptionValues TSys_OptionFm::ControlValues() const {
  TOptionValues values;
  for (const auto& [name, control] : FControls) {
    if (auto* text = qobject_cast<QLineEdit*>(control))
      values[name] = text->text().toStdString();
    else if (auto* number = qobject_cast<QSpinBox*>(control))
      values[name] = std::to_string(number->value());
    else if (auto* list = qobject_cast<QComboBox*>(control))
      values[name] = list->currentText().toStdString();
  }
  return values;
}

void TSys_OptionFm::SetEditMode(bool On) {
  FEditMode = On;
  BitBtnEdit->setEnabled(!On);
  // Disables the pages and not PageControl itself, so the user can still switch tabs while
  // everything is read-only.
  for (int i = 0; i < PageControl->count(); ++i) PageControl->widget(i)->setEnabled(On);
}

void TSys_OptionFm::BitBtnEditClick() { SetEditMode(true); }

void TSys_OptionFm::BitBtnOKClick() {
  // Outside edit mode nothing can have changed, so OK closes the window like Cancel, with no check
  // or save.
  if (!FEditMode) {
    reject();
    return;
  }
  // All pages are checked before anything is saved: if the last one refuses, the general options
  // and the other pages are still unwritten and the window stays open in edit mode.
  for (const TFramePage& page : FFrames) {
    InterfacePtr<IOptionFrame> frame = ObjectSupports<IOptionFrame>(page.Frame);
    if (!frame) continue;
    std::vector<char> buffer(MessageBuffer, '\0');
    std::int32_t len = MessageBuffer;
    if (!frame->CheckOptions(buffer.data(), len)) {
      // The frame may change len, so it is held between 0 and 1023 before use: -1 gives 0, and
      // 5000 gives 1023. strnlen then ends the message at the first zero byte within that length.
      const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), buffer.size() - 1);
      MessageBoxDlg(std::string(buffer.data(), ::strnlen(buffer.data(), length)), "提示", TMsgDlgType::mtInformation,
                    mbOK);
      return;
    }
  }
  // Runs before the pages save, so an exception here leaves every page unsaved and the window
  // open.
  SaveOptionValues(TUtils::GetConnectionInterface(), OptionValuesToSave(FShownValues, ControlValues(), FMissing));
  for (const TFramePage& page : FFrames)
    if (InterfacePtr<IOptionFrame> frame = ObjectSupports<IOptionFrame>(page.Frame)) frame->SaveOptions("默认");
  // Has to follow the saves, otherwise the cache would be filled with the old values again.
  TSystemOptions::Refresh();
  accept();
}

// Turns "PageControl=A&X=1" into the lines "PageControl=A" and "X=1" and looks the name up there.
// Null parameters count as empty text, and an empty or unknown caption leaves the active tab as it
// is. Handled is not set.
void TSys_OptionFm::ApplinkInit(TObject*, const char* Params, bool&) {
  TStringList pairs;
  std::string lines = Params ? Params : "";
  std::replace(lines.begin(), lines.end(), '&', '\n');
  pairs.setText(lines);
  const std::string page(tarvix::text::trimmed(pairs.value("PageControl")));
  if (page.empty()) return;
  // The loop does not stop at a match, so of several tabs with the same caption the last becomes
  // active.
  for (int i = 0; i < PageControl->count(); ++i)
    if (PageControl->tabText(i).toStdString() == page) PageControl->setCurrentIndex(i);
}

void TSys_OptionFm::ActionMenuManageExecute() {
  {
    // The inner block destroys the password dialog before menu management opens; any result but
    // Accepted ends here.
    TfmSys_LoginManage lock(this);
    ShowModal(&lock);
    if (lock.result() != QDialog::Accepted) return;
  }
  TMainMenuManage* manage = MainMenuManage();
  if (!manage) return;
  TFmSys_MenuManage window(*manage, this);
  ShowModal(&window);
}
