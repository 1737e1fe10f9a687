/*
 * Moves values between the inputs on a panel and the fields of a dataset, clears inputs, and gives
 * one input's value as text. A single table holds a type test and the steps for each kind of
 * widget, and the first entry whose test matches handles the widget. Saving and reading share one
 * recursive walk, which turns exceptions from a step into a message and a false answer. Clearing
 * has its own recursion, which enters more kinds of containers and does not ask whether a control
 * is hidden or disabled.
 */
#include "zaru/controls/inputs/panelbinding.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/containers.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"

#include <QDateEdit>
#include <QTabWidget>

#include <array>
#include <functional>

using tarvix::dataset::Field;

namespace {

std::string textOf(const QString& text)
{
    return text.toStdString();
}
std::string trimmedOf(const QString& text)
{
    return std::string(tarvix::text::trimmed(text.toStdString()));
}
std::string trimmedOf(const std::string& text)
{
    return std::string(tarvix::text::trimmed(text));
}

// A text longer than its column holds: the field would cut it without a word.
struct TextTooLong {
    // The field's name goes along so that walk can look up the caption for its message; the lookup
    // edit writes several fields, so the control alone would not tell which one was refused.
    std::string field;
    std::size_t size;
};

// Writes a text into its field, or refuses it whole when the field would cut it.
void setText(Field& field, std::string_view text)
{
    // The check comes before the write, so a refused text leaves the field as it was.
    if (!tarvix::dataset::textFits(field.definition(), text))
        throw TextTooLong {field.fieldName(), tarvix::dataset::textSize(field.definition(), text)};
    field.setAsString(text);
}

// What one kind of control does; a missing step leaves the control alone.
struct Binding {
    // Picks the entry for a widget. The other steps cast without checking and rely on this test
    // having passed.
    std::function<bool(QWidget*)> is;
    // The column the control names; empty: unbound. The lookup edit names its own fields.
    std::function<std::string(QWidget*)> field;
    // The key is the caller's key column name; only the lookup edit's steps use it.
    std::function<void(QWidget*, TDataSet&, const std::string& key)> save;
    std::function<void(QWidget*, TDataSet&, const std::string& key)> read;
    std::function<void(QWidget*)> clear;
    std::function<std::string(QWidget*)> value;
};

// qobject_cast also accepts derived classes, so an entry for a base class takes the widgets of any
// derived class listed after it.
template <class C> std::function<bool(QWidget*)> is()
{
    return [](QWidget* w) { return qobject_cast<C*>(w) != nullptr; };
}

template <class C> C* as(QWidget* w)
{
    // Unchecked cast: valid only for a widget that the entry's is<C>() test has accepted.
    return static_cast<C*>(w);
}

std::string byTextHint(QWidget* w)
{
    return TextHintOf(w);
}
std::string byHint(QWidget* w)
{
    return HintOf(w);
}

Field& fieldOf(QWidget* w, TDataSet& data, const std::function<std::string(QWidget*)>& name)
{
    // The name function should be the one in the entry's field member, because walk tests that one
    // for an empty name before it runs a step.
    return data.fieldByName(name(w));
}

// The lookup edit's field when it is set and the dataset has it.
Field* superField(TDataSet& data, const std::string& name)
{
    // A null result lets the lookup edit skip a column the dataset lacks, where the other controls
    // go through fieldByName.
    return name.empty() ? nullptr : data.findField(name);
}

bool sameName(const std::string& a, const std::string& b)
{
    return tarvix::text::sameText(a, b);
}

const std::vector<Binding>& bindings()
{
    // Built once, on the first call. The order of entries matters, since bindingOf stops at the
    // first match.
    static const std::vector<Binding> table = [] {
        std::vector<Binding> t;
        // The numeric edit is an edit: it goes first.
        t.push_back({is<TNumberEdit>(), byTextHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                fieldOf(w, d, byTextHint).setAsFloat(as<TNumberEdit>(w)->Value());
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                as<TNumberEdit>(w)->SetValue(fieldOf(w, d, byTextHint).asFloat());
            },
            [](QWidget* w) { as<TNumberEdit>(w)->SetValue(0); },
            [](QWidget* w) {
                auto* edit = as<TNumberEdit>(w);
                // Zero counts as no input: an edit holding 0 gives an empty text, any other value
                // gives the text as displayed.
                return edit->Value() != 0 ? textOf(edit->text()) : std::string();
            }});
        t.push_back({is<TFieldEdit>(), byTextHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                setText(fieldOf(w, d, byTextHint), trimmedOf(as<TFieldEdit>(w)->text()));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                as<TFieldEdit>(w)->setText(QString::fromStdString(fieldOf(w, d, byTextHint).asString()));
            },
            [](QWidget* w) { as<TFieldEdit>(w)->clear(); },
            [](QWidget* w) { return trimmedOf(as<TFieldEdit>(w)->text()); }});
        t.push_back({is<TFieldComboBox>(), byTextHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                // The text is saved with its outer spaces, unlike that of the plain edit; only the
                // value step below trims it.
                setText(fieldOf(w, d, byTextHint), textOf(as<TFieldComboBox>(w)->currentText()));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* combo = as<TFieldComboBox>(w);
                const QString text = QString::fromStdString(fieldOf(w, d, byTextHint).asString());
                // A drop-down list can show only its own items, so a stored text that matches none
                // gives index -1 and nothing is chosen. An editable box shows any text.
                if (combo->Style() == TFieldComboBox::csDropDownList)
                    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
                else
                    combo->setEditText(text);
                // Setting the index from code emits no activated signal, and an edit text set
                // without focus is ignored, so OnChange has to be run here.
                combo->Change();
            },
            [](QWidget* w) {
                auto* combo = as<TFieldComboBox>(w);
                // Index -1 drops the choice; text typed into an editable box is emptied
                // separately.
                combo->setCurrentIndex(-1);
                if (combo->isEditable())
                    combo->setEditText(QString());
            },
            [](QWidget* w) { return trimmedOf(as<TFieldComboBox>(w)->currentText()); }});
        t.push_back({is<TDateTextEdit>(), byTextHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* edit = as<TDateTextEdit>(w);
                // Read first: a text that is no date is refused, not stored as whatever it parses to.
                fieldOf(w, d, byTextHint)
                    .setAsString(edit->IsEmpty() ? std::string() : tarvix::text::formatDate(edit->Date()));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                Field& field = fieldOf(w, d, byTextHint);
                auto* edit = as<TDateTextEdit>(w);
                // An empty field is handled first, so that it shows as an empty edit and not as
                // some converted date.
                if (field.asString().empty())
                    edit->clear();
                else
                    edit->SetDate(field.asDateTime());
            },
            [](QWidget* w) { as<TDateTextEdit>(w)->clear(); },
            [](QWidget* w) { return textOf(as<TDateTextEdit>(w)->text()); }});
        t.push_back({is<TCheckDatePicker>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* picker = as<TCheckDatePicker>(w);
                Field& field = fieldOf(w, d, byHint);
                // Checked() is also true when the check box is hidden, so such a picker always
                // writes its date. Only a shown, unticked box clears the field.
                if (picker->Checked())
                    field.setAsDateTime(picker->DateTime());
                else
                    field.clear();
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* picker = as<TCheckDatePicker>(w);
                Field& field = fieldOf(w, d, byHint);
                // An empty field unticks a shown box and leaves the editor's date alone. Without a
                // box there is no way to show "no date", so the picker stays as it was.
                if (field.asString().empty()) {
                    if (picker->ShowCheckbox())
                        picker->SetChecked(false);
                    return;
                }
                if (picker->ShowCheckbox())
                    picker->SetChecked(true);
                picker->SetDateTime(field.asDateTime());
            },
            nullptr,
            [](QWidget* w) {
                auto* picker = as<TCheckDatePicker>(w);
                return picker->Checked() ? tarvix::text::formatDate(picker->DateTime()) : std::string();
            }});
        t.push_back({is<QDateEdit>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                // The edit holds a date only; the field gets it with the time 00:00.
                fieldOf(w, d, byHint).setAsDateTime(FromQDateTime(QDateTime(as<QDateEdit>(w)->date(), QTime(0, 0))));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                as<QDateEdit>(w)->setDate(ToQDateTime(fieldOf(w, d, byHint).asDateTime()).date());
            },
            nullptr, [](QWidget* w) { return textOf(as<QDateEdit>(w)->date().toString("yyyy-MM-dd")); }});
        t.push_back({is<TFieldCheckBox>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                fieldOf(w, d, byHint).setAsBoolean(as<TFieldCheckBox>(w)->isChecked());
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                as<TFieldCheckBox>(w)->setChecked(fieldOf(w, d, byHint).asBoolean());
            },
            [](QWidget* w) { as<TFieldCheckBox>(w)->setChecked(false); }, nullptr});
        t.push_back({is<TFieldRadioButton>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* radio = as<TFieldRadioButton>(w);
                // Buttons of one group name the same column, and only the checked one writes its
                // caption. With "A" unchecked and "B" checked the field becomes "B", whatever the
                // order of the buttons; with none checked it keeps its value.
                if (radio->isChecked())
                    setText(fieldOf(w, d, byHint), textOf(radio->text()));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* radio = as<TFieldRadioButton>(w);
                // The stored text must equal the caption exactly, case included, for the button to
                // be selected.
                const bool selected = fieldOf(w, d, byHint).asString() == textOf(radio->text());
                if (selected == radio->isChecked())
                    return;
                if (selected) {
                    radio->setChecked(true);
                    return;
                }
                // An exclusive button cannot be switched off by itself.
                const bool exclusive = radio->autoExclusive();
                // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity
                // is lifted for the change and then put back as it was.
                radio->setAutoExclusive(false);
                radio->setChecked(false);
                radio->setAutoExclusive(exclusive);
            },
            nullptr, nullptr});
        t.push_back({is<TFieldMemo>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                // The memo is saved untrimmed, line breaks and outer spaces included.
                setText(fieldOf(w, d, byHint), textOf(as<TFieldMemo>(w)->toPlainText()));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                as<TFieldMemo>(w)->setPlainText(QString::fromStdString(fieldOf(w, d, byHint).asString()));
            },
            [](QWidget* w) { as<TFieldMemo>(w)->clear(); },
            [](QWidget* w) { return trimmedOf(as<TFieldMemo>(w)->toPlainText()); }});
        t.push_back({is<TMoneyEdit>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                fieldOf(w, d, byHint).setAsFloat(as<TMoneyEdit>(w)->Value());
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                as<TMoneyEdit>(w)->SetValue(fieldOf(w, d, byHint).asFloat());
            },
            [](QWidget* w) { as<TMoneyEdit>(w)->SetValue(0); },
            [](QWidget* w) {
                auto* edit = as<TMoneyEdit>(w);
                return edit->Value() != 0 ? textOf(edit->text()) : std::string();
            }});
        t.push_back({is<TKVBSuperEdit>(),
            [](QWidget* w) {
                auto* edit = as<TKVBSuperEdit>(w);
                // The first name set, in the order number, value, code, tells walk that the edit
                // is bound and names it in error messages. The save and read steps look up each
                // field themselves.
                return !edit->NoField.empty()   ? edit->NoField
                    : !edit->ValueField.empty() ? edit->ValueField
                                                : edit->CodeField;
            },
            [](QWidget* w, TDataSet& d, const std::string& key) {
                auto* edit = as<TKVBSuperEdit>(w);
                // When the number column is the key column, the save leaves it alone; value and
                // code are still written. Names are compared with sameText, not as exact strings.
                if (!sameName(edit->NoField, key))
                    if (Field* no = superField(d, edit->NoField))
                        setText(*no, trimmedOf(edit->GetNo()));
                if (Field* value = superField(d, edit->ValueField))
                    setText(*value, trimmedOf(edit->GetValue()));
                if (Field* code = superField(d, edit->CodeField))
                    setText(*code, trimmedOf(edit->GetCode()));
            },
            [](QWidget* w, TDataSet& d, const std::string& key) {
                auto* edit = as<TKVBSuperEdit>(w);
                // The number is preferred when reading. If it is the key column, is not set or is
                // not in the dataset, the value column is used instead. The code column is not
                // read.
                Field* no = sameName(edit->NoField, key) ? nullptr : superField(d, edit->NoField);
                if (no) {
                    edit->SetNo(no->asString());
                    // A number of no row chooses nothing; the text of the row before goes too.
                    if (edit->GetNo().empty())
                        edit->setText(QString());
                } else if (Field* value = superField(d, edit->ValueField))
                    edit->SetValue(value->asString());
                // Runs after either path, and also when neither field was found, so dependent
                // controls can follow the new row.
                if (edit->OnItemChange)
                    edit->OnItemChange(edit);
            },
            [](QWidget* w) { as<TKVBSuperEdit>(w)->Clear(); },
            [](QWidget* w) { return as<TKVBSuperEdit>(w)->GetValue(); }});
        t.push_back({is<TCheckListBox>(), byHint,
            [](QWidget* w, TDataSet& d, const std::string&) {
                // The ticked texts are joined with "&": ticking "A" and "C" of three items stores
                // "A&C". An item text should therefore hold no "&" itself.
                setText(fieldOf(w, d, byHint), textOf(as<TCheckListBox>(w)->CheckedTexts().join('&')));
            },
            [](QWidget* w, TDataSet& d, const std::string&) {
                auto* list = as<TCheckListBox>(w);
                // The outer separators make each stored text match whole: "AB&C" becomes "&AB&C&",
                // which contains "&C&" but not "&A&", so item "A" stays unticked.
                const QString held = "&" + QString::fromStdString(fieldOf(w, d, byHint).asString()) + "&";
                for (int i = 0; i < list->count(); ++i)
                    list->SetItemChecked(i, held.contains("&" + list->item(i)->text() + "&"));
            },
            [](QWidget* w) {
                auto* list = as<TCheckListBox>(w);
                for (int i = 0; i < list->count(); ++i)
                    list->SetItemChecked(i, false);
            },
            [](QWidget* w) {
                std::string text;
                // Unlike the saved form, each text is followed by ";": ticking "A" and "C" gives
                // "A;C;", and ticking nothing gives an empty text.
                for (const QString& item : as<TCheckListBox>(w)->CheckedTexts())
                    text += textOf(item) + ";";
                return text;
            }});
        // Neither saved nor read here: the tree combo box and the check tree.
        t.push_back(
            {is<TTreeComboBox>(), nullptr, nullptr, nullptr, [](QWidget* w) { as<TTreeComboBox>(w)->SetText({}); },
                [](QWidget* w) { return textOf(as<TTreeComboBox>(w)->Text()); }});
        // With no field function walk passes the tree by, and with no value step its input value
        // is an empty text; clearing is all it takes part in.
        t.push_back({is<TCheckTree>(), nullptr, nullptr, nullptr, [](QWidget* w) { as<TCheckTree>(w)->UncheckAll(); },
            nullptr});
        return t;
    }();
    return table;
}

const Binding* bindingOf(QWidget* w)
{
    for (const Binding& b : bindings())
        if (b.is(w))
            return &b;
    // Null for labels, containers and other widgets without an entry; callers have to test for it.
    return nullptr;
}

bool bindingContainer(const QWidget* w)
{
    return qobject_cast<const TFieldGroupBox*>(w) || qobject_cast<const TFieldPanel*>(w);
}

QList<QWidget*> childControls(QWidget* panel)
{
    // Only direct children: the callers do the descending themselves, so they decide which
    // containers are entered.
    return panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The caption a message names a control's field by: the control's own caption (the hint of an
// input that names its column in its text hint), else the field dictionary's.
std::string captionOf(QWidget* control, const std::string& field)
{
    // An input bound by its text hint can carry a caption in its hint, and that caption wins. For
    // one bound by its hint, the hint is the column name, so the caption comes from the
    // dictionary.
    const std::string hint = HintOf(control);
    if (!hint.empty() && !sameName(hint, field) && sameName(TextHintOf(control), field))
        return hint;
    const std::string caption = TDataEnvironment::GetInstance()->GetTitleCaption(field);
    // The dictionary answer "NotVisible" is a marker and no caption, so the field name is shown in
    // its place.
    return sameName(caption, "NotVisible") ? field : caption;
}

enum class Direction { Save, Read };

// Goes through the controls in child order and runs one step for each bound one. A failing step
// ends this level at once with false, and fields written before it keep their new values.
bool walk(QWidget* panel, TDataSet& data, const std::string& key, Direction direction)
{
    // A failure inside a container turns the answer false but does not end the loop, so the
    // controls after that container are still handled.
    bool answer = true;
    for (QWidget* control : childControls(panel)) {
        // A container hidden by code is skipped with all it holds, for saving and reading alike.
        if (HiddenByCode(control))
            continue;
        // A disabled control is still filled when reading; it just never writes back. A disabled
        // container keeps all its contents from being saved.
        if (direction == Direction::Save && DisabledByCode(control))
            continue;
        if (bindingContainer(control) && !walk(control, data, key, direction))
            answer = false;
        const Binding* binding = bindingOf(control);
        // Containers and labels have no entry, and the two tree controls have one without a field
        // function; all of them end here.
        if (!binding || !binding->field)
            continue;
        const std::string field = binding->field(control);
        // A control that names no column is unbound and is left alone without a message.
        if (field.empty())
            continue;
        const auto& step = direction == Direction::Save ? binding->save : binding->read;
        if (!step)
            continue;
        try {
            // The order of the handlers matters: EDateTextError is a std::exception and must be
            // caught before the general one, while TextTooLong is not and needs its own handler.
            step(control, data, key);
        } catch (const TextTooLong& refused) {
            ShowMessage(TPanelBinding::TextTooLongMessage(captionOf(control, refused.field), refused.size));
            // The focus goes to the refused input, whose text is unchanged, so the user can
            // shorten it.
            control->setFocus();
            return false;
        } catch (const EDateTextError& e) {
            // The typed text stays for the user to put right.
            ShowMessage(e.what());
            control->setFocus();
            return false;
        } catch (const std::exception&) {
            // Any other failure, such as one raised by the dataset, is reported with the raw
            // column name, and its own message is not shown.
            ShowMessage("字段：" + field + (direction == Direction::Save ? " 保存错误！" : " 读取错误！"));
            return false;
        }
    }
    return answer;
}

// Containers ClearControl enters: panels (ours and plain frames), group boxes, page controls and
// their sheets (plain widgets).
bool clearContainer(const QWidget* w)
{
    // Plain frames and widgets are matched by exact class. A cast would also accept classes
    // derived from them, and the clearing would then enter the inner parts of composite controls.
    return bindingContainer(w) || qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QFrame::staticMetaObject
        || w->metaObject() == &QWidget::staticMetaObject;
}

} // namespace

bool TPanelBinding::SavePanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key)
{
    // A missing panel or dataset answers false without a message, while ClearControl treats a
    // missing panel as nothing to do and answers true.
    return Panel && DataSet && walk(Panel, *DataSet, Key, Direction::Save);
}

bool TPanelBinding::ReadPanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key)
{
    return Panel && DataSet && walk(Panel, *DataSet, Key, Direction::Read);
}

bool TPanelBinding::ClearControl(TControl* Panel)
{
    if (!Panel)
        return true;
    for (QWidget* control : childControls(Panel)) {
        // The table is asked first, so a control with an entry is never entered as a container,
        // even when its clear step is missing, as for the date pickers and radio buttons.
        if (const Binding* binding = bindingOf(control)) {
            if (binding->clear)
                binding->clear(control);
        } else if (auto* pages = qobject_cast<QTabWidget*>(control)) {
            // The pages are not direct children of the tab widget but lie in its inner stack, so
            // they are fetched by index. Pages not in front are cleared as well.
            for (int i = 0; i < pages->count(); ++i)
                ClearControl(pages->widget(i));
        } else if (clearContainer(control)) {
            ClearControl(control);
        }
    }
    return true;
}

std::string TPanelBinding::GetInputValue(TForm* Form, const std::string& ControlName)
{
    if (!Form || ControlName.empty())
        return {};
    // Searches all levels below the form by object name, not by column name.
    auto* control = Form->findChild<QWidget*>(QString::fromStdString(ControlName));
    if (!control)
        return {};
    const Binding* binding = bindingOf(control);
    // Kinds without a value step, such as check boxes and radio buttons, give an empty text, just
    // like a name that is not found.
    return binding && binding->value ? binding->value(control) : std::string();
}

std::string TPanelBinding::TextTooLongMessage(const std::string& Caption, std::size_t Size)
{
    // A caption of "名称" with a size of 60 gives "名称共60字符，已超过最大长度限制！".
    return Caption + "共" + std::to_string(Size) + "字符，已超过最大长度限制！";
}

// TClientUtils' panel operations are these, kept here so the core needs nothing of the controls.
bool TClientUtils::SavePanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key)
{
    return TPanelBinding::SavePanelData(Panel, DataSet, Key);
}

bool TClientUtils::ReadPanelData(TControl* Panel, TDataSet* DataSet, const std::string& Key)
{
    return TPanelBinding::ReadPanelData(Panel, DataSet, Key);
}

bool TClientUtils::ClearControl(TControl* Panel)
{
    return TPanelBinding::ClearControl(Panel);
}

std::string TClientUtils::GetInputValue(TForm* Form, const std::string& ControlName)
{
    return TPanelBinding::GetInputValue(Form, ControlName);
}
