/*
 * Turns a procedure name from the data into a callable body backed by a text file in one folder.
 * When the body is called, it checks the name, finds and reads the file, replaces the known
 * variables with named parameters, and checks the translation before running it. Nothing read from
 * the file is kept by this code between calls.
 */
#include "database/navprocedures.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqllexer.h"
#include "platform/text/encoding.h"
#include "platform/text/textcompare.h"

#include <fstream>
#include <sstream>

namespace tarvix::database {

using tarvix::db::DbError;
using tarvix::db::Value;

namespace {

// A procedure name that names a file of the folder and nothing beyond it (Chinese names allowed).
bool safeFileStem(std::string_view name)
{
    if (name.empty())
        return false;
    // Dots and path separators are refused, so a name cannot lead to another folder. The unsigned
    // type keeps the argument of isalnum in range and lets bytes of Chinese characters compare as
    // 0x80 or more.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c >= 0x80))
            return false;
    return true;
}

std::filesystem::path findFile(const std::filesystem::path& folder, std::string_view name)
{
    const std::string wanted = std::string(name) + ".sql";
    std::error_code ec;
    // The error_code overloads keep a missing folder from throwing; the loop then ends at once and
    // the caller sees an empty path.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && tarvix::text::sameText(it->path().filename().string(), wanted))
            return it->path();
    }
    return {};
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof())
        throw DbError(DbError::Kind::Procedure, "不能读取存储过程文件 " + file.string());
    const std::string text = bytes.str();
    // UTF-8 is tested first because its strict byte patterns seldom fit Chinese text in GB18030;
    // plain ASCII is the same in both.
    return tarvix::text::isValidUtf8(text) ? text : tarvix::text::fromGb18030(text);
}

// @user, @name and @vDep become bound parameters; any other variable stays and is refused by
// the translator.
std::vector<tarvix::db::Token> withParameters(std::string_view tsql)
{
    auto tokens = tarvix::db::lexTsql(tsql);
    for (auto& t : tokens) {
        if (t.kind != tarvix::db::Token::Kind::Variable)
            continue;
        for (const char* name : {"user", "name", "vDep"})
            if (tarvix::text::sameText(t.text, std::string("@") + name)) {
                t.kind = tarvix::db::Token::Kind::Parameter;
                // The parameter takes the spelling of this list, so @USER becomes :user and meets
                // the name that resolve binds.
                t.text = std::string(":") + name;
            }
    }
    return tokens;
}

} // namespace

NavProcedureFolder::NavProcedureFolder(std::filesystem::path folder)
    : folder_(std::move(folder))
{ }

tarvix::db::ProcedureBody NavProcedureFolder::resolve(std::string_view name) const
{
    // The body holds copies of the folder and name, so it stays usable after this object and the
    // caller's text are gone.
    return [folder = folder_, name = std::string(name)](tarvix::db::Connection& connection,
               const std::vector<tarvix::db::ProcedureArgument>& arguments) -> std::optional<tarvix::db::ResultSet> {
        if (!safeFileStem(name))
            throw DbError(DbError::Kind::Procedure, "存储过程名不合法: " + name);
        const auto file = findFile(folder, name);
        if (file.empty())
            throw DbError(
                DbError::Kind::Procedure, "找不到存储过程 " + name + "（" + (folder / (name + ".sql")).string() + "）");
        const ProcedureArguments args(name, arguments, {"user", "name", "vDep"});
        const auto tokens = withParameters(readText(file));
        const std::string tsql = tarvix::db::joinTokens(tokens);
        const auto translation = translateSql(tsql);
        // The count is tested before the first token is looked at. The leading word matters too,
        // since a lone INSERT is also one statement.
        if (translation->statements.size() != 1 || translation->statements[0].isProcedure()
            || !(tokens.front().is("select") || tokens.front().is("with")))
            throw DbError(DbError::Kind::Procedure, "存储过程文件 " + file.string() + " 只能含一条 SELECT 语句");
        // The indexes follow the order of the names given to args; an argument that was not passed
        // binds as empty text.
        return runSql(connection, tsql,
            {{"user", Value(args.text(0))}, {"name", Value(args.text(1))}, {"vDep", Value(args.text(2))}});
    };
}

} // namespace tarvix::database
