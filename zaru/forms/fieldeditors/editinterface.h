#pragma once

// The interfaced field editors: one object pairs a caption label with one input control and binds
// them to one field of the field dictionary, so forms can be laid out at run time from dictionary
// rows. TEditInterface holds the field's description (type, size, required flag, default, format,
// the one field it maps), reads and writes the value through the property "Value", checks the
// value with fixed messages and tells the host which hint to show when the control takes the
// focus. Only the widgets are left to the derived editors.
//
// The caller owns an editor; the editor owns its two widgets and deletes them with itself.

#include "zaru/core/zaru_global.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class IConnection;
class QLabel;
class QObject;
class QWidget;

class ZARU_EXPORT TEditInterface {
public:
    // Called with the control and the hint when the control takes the focus.
    using TFocusControlEvent = std::function<void(QObject* Sender, const std::string& Hint)>;

    TEditInterface(const TEditInterface&) = delete;
    TEditInterface& operator=(const TEditInterface&) = delete;
    virtual ~TEditInterface();

    // ---- the virtual operations, in their slot order
    // The focus event with the hint, or "带*号为必填项" when no hint is set.
    virtual void EditEnter(QObject* Sender);
    virtual void SetFieldSize(std::int32_t Size);
    virtual QLabel* GetLabel() = 0;
    virtual QWidget* GetControl() = 0;
    virtual void SetValue(const std::string& Text) = 0;
    // Only "VALUE" (any letter case); another name raises "不存在的属性" + Name.
    virtual void SetProperty(const std::string& Name, const std::string& Value);
    virtual void SetEditorName(const std::string& Name) = 0;
    virtual void SetEditorEnabled(bool Enabled) = 0;
    virtual void SetFocus() = 0;
    virtual std::string GetValue() = 0;
    virtual std::string GetProperty(const std::string& Name);
    virtual void SetConnection(IConnection* Connection);
    // The control type given, or the class name when none was.
    virtual std::string GetControlType();
    // Lookup editors answer these; the base has none.
    virtual std::string GetValueChoices();
    virtual std::string GetIDField();
    virtual std::string GetDescribeField();
    virtual std::string GetVMatchDictionary();
    // The base maps "Value" to RefName, one map.
    virtual std::int32_t GetFmCount();
    virtual std::string GetFieldMapProperty(std::int32_t Index);
    virtual std::string GetFieldMapField(std::int32_t Index);
    // "VALUE" (any letter case) makes Field the RefName; another property raises
    // "不支持的PropertyName".
    virtual void AddFieldMap(const std::string& Property, const std::string& Field);

    // The value against the field's description; the first failure sets Msg and answers false.
    // Lengths count the bytes of the value in GB18030, as the database stores it.
    bool CheckValid(std::string& Msg);

    const std::string& GetDefaultValue() const { return FDefaultValue; }
    // Also shows the value.
    void SetDefaultValue(const std::string& Value);
    const std::string& GetFormat() const { return FFormat; }
    void SetFormat(const std::string& Value) { FFormat = Value; }
    const std::string& GetRefName() const { return FRefName; }
    void SetRefName(const std::string& Value) { FRefName = Value; }
    std::int32_t GetFieldSize() const { return FFieldSize; }
    bool GetCanBeNull() const { return FCanBeNull; }
    void SetCanBeNull(bool Value) { FCanBeNull = Value; }
    bool GetIsKeyField() const { return FIsKeyField; }
    void SetIsKeyField(bool Value) { FIsKeyField = Value; }
    const std::string& GetDataType() const { return FDataType; }
    void SetDataType(const std::string& Value) { FDataType = Value; }
    void SetControlType(const std::string& Value) { FControlType = Value; }
    void SetOnFocusControl(TFocusControlEvent Event) { FOnFocusControl = std::move(Event); }
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    IConnection* GetConnection() const { return FConnection; }

protected:
    // ClassName answers GetControlType while no control type is set.
    explicit TEditInterface(const char* ClassName);
    // The editor's two widgets, deleted with it (unless something else deleted them first).
    void AdoptWidgets(QLabel* Label, QWidget* Control);
    // Calls EditEnter whenever Control takes the focus.
    void CallEditEnterOnFocus(QWidget* Control);

    std::string FDefaultValue;
    std::string FFormat;
    std::string FRefName;
    std::int32_t FFieldSize = 0;
    bool FCanBeNull = true;
    bool FIsKeyField = false;
    std::string FDataType;
    std::string FControlType;
    TFocusControlEvent FOnFocusControl;
    std::string FHint;
    IConnection* FConnection = nullptr;

private:
    const char* FClassName;
    QPointer<QWidget> FOwnedLabel;
    QPointer<QWidget> FOwnedControl;
};
