#pragma once

// What a cube asks of the database, and nothing more: the columns of a view, the values of one
// column of a statement, and the source text of a view. The one real source works over the
// process's connection; the cube never sees the connection itself.

#include "platform/datatypes/fieldtype.h"

#include <optional>
#include <string>
#include <vector>

class IConnection;

namespace tarvix::dataset {
class ClientDataSet;
}

// One column of a view as "select top 0 * from" the view answers it.
struct TViewColumn {
    std::string Name;
    tarvix::FieldType Type = tarvix::FieldType::String;
};

// Whose view text is asked for: the values that replace the view's placeholders.
struct TCubeUser {
    std::string UserName;
    std::string Group;
    std::string DepartCode;
    std::string ControlDepart;
};

class CubeSource {
public:
    virtual ~CubeSource() = default;

    // The columns of "select top 0 * from " + ViewName, in the view's order.
    virtual std::vector<TViewColumn> ViewColumns(const std::string& ViewName) = 0;
    // The non-null values of column 0 of the statement, as text, in the order returned.
    virtual std::vector<std::string> ColumnValues(const std::string& SQL) = 0;
    // Every value of column 0 of the statement, an empty (NULL) one as none, in the order returned.
    virtual std::vector<std::optional<std::string>> AllColumnValues(const std::string& SQL) = 0;
    // The view's source as the catalogue keeps it, all its rows joined in order; empty when the
    // catalogue has no such view.
    virtual std::string ViewText(const std::string& ViewName) = 0;
    // Who the view's placeholders are filled for.
    virtual TCubeUser User() const = 0;
};

// The view text the statements select from: everything from the first "SELECT" (any letter
// case), the four user placeholders replaced exactly, wrapped as " (" + text + ") v ".
std::string ViewSQLFromText(std::string Text, const TCubeUser& User);

// The catalogue's rows of a view's text joined in their order (column 0 of each row).
std::string JoinedViewText(tarvix::dataset::ClientDataSet& Rows);

// The real source: statements through the connection, which raises the server's errors.
class ConnectionCubeSource final : public CubeSource {
public:
    ConnectionCubeSource(IConnection* Connection, TCubeUser User);

    std::vector<TViewColumn> ViewColumns(const std::string& ViewName) override;
    std::vector<std::string> ColumnValues(const std::string& SQL) override;
    std::vector<std::optional<std::string>> AllColumnValues(const std::string& SQL) override;
    std::string ViewText(const std::string& ViewName) override;
    TCubeUser User() const override { return FUser; }

    IConnection* Connection() const { return FConnection; }

private:
    IConnection* FConnection;
    TCubeUser FUser;
};
