#pragma once

// Picks and configures the interfaced field editor for a column: from its row of the field
// dictionary when it has one, else from its type; or for a control-type word directly.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/fieldeditors/editinterface.h"
#include "zaru/forms/fieldeditors/editorplan.h"

#include <memory>
#include <string>

namespace tarvix::dataset {
class Field;
}

class ZARU_EXPORT TEditorFactory {
public:
    TEditorFactory() = delete;

    // The editor of one column of TableName, placed on Parent.
    static std::unique_ptr<TEditInterface> CreateFieldEditor(
        const std::string& TableName, const tarvix::dataset::Field& Field, QWidget* Parent);
    // The editor for a control-type word; Name is its hint. Default is shown; the word becomes
    // the data type ("数值" checks for a number).
    static std::unique_ptr<TEditInterface> CreateEditorByType(const std::string& Name, const std::string& Word,
        bool CanBeNull, QWidget* Parent, const std::string& Default, const std::string& Choices);
    // The editor a decision asks for, configured but without default, data type or flag.
    static std::unique_ptr<TEditInterface> CreateEditor(
        const TEditorPlan& Plan, const std::string& Hint, QWidget* Parent);
};
