// Sessions over real HTTP, as any client meets them: without a login only the account set, the
// date and the login answer; the login's token travels as a header or a cookie; forged, ended and
// restarted-away tokens are refused; many clients keep their own.

#include "platform/remote/xmlrpccodec.h"
#include "server/core/sessions.h"
#include "server/testing/testserver.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <latch>
#include <set>
#include <thread>

using namespace tarvix;
using remote::DataSet;
using remote::Encoding;
using remote::FieldType;
using remote::Kind;
using remote::Outcome;
using remote::Record;
using remote::Value;
using server::kLoginRequired;
using server::test::TestServer;

namespace {

const char* encodingName(Encoding e)
{
    return e == Encoding::XmlRpc ? "XML-RPC" : "MessagePack";
}

// Parameters for a login sent by rawCall, where the test itself reads the reply's headers.
Record adminLogin()
{
    return {{"UserName", "admin"}, {"Password", "admin"}, {"ComputerName", "PC1"}, {"MacAddress", ""}};
}

// One call of every function the server offers, the login and the logout aside. The writes go to
// Sys_Log, so a count tells whether anything ran.
std::vector<std::pair<std::string, Record>> everyFunction()
{
    // iNo is left null in the row because it is an AutoInc field. The detail dataset below has the
    // same fields and no rows.
    DataSet row({{"iNo", FieldType::AutoInc}, {"vLogUserName", FieldType::String, 50}});
    row.appendRow({Value(), "会话"});
    DataSet detail({{"iNo", FieldType::AutoInc}, {"vLogUserName", FieldType::String, 50}});
    // The calls run in this order on one client. Some match no row by design, such as "where 1=0"
    // and key 99999. That does no harm, since with a session the test looks just at whether a call
    // was refused, not at its result.
    return {
        {"GetRemoteCasher", {}},
        {"GetServerDate", {}},
        {"GetRemoteQuery", {{"Qry", "select vPassword from Sys_SystemUser"}}},
        {"GetRemoteExec", {{"Qry", "insert into Sys_Log (vLogUserName) values ('会话')"}}},
        {"GetPageQuery",
            {{"Qry", "select * from Sys_SystemUser"}, {"OrderField", "iUserNo"}, {"OrderType", " ASC"}, {"StartID", 0},
                {"RecordCount", 5}}},
        {"GetPageQueryEx",
            {{"FunctionName", "日志"}, {"TableName", "Sys_Log"}, {"UserName", "admin"}, {"OrderField", "iNo"},
                {"OrderType", " ASC"}, {"Params", " 1=1 "}, {"StartID", 0}, {"RecordCount", 5}}},
        {"DoPost", {{"Dataset", row}, {"TableName", "Sys_Log"}, {"KeyField", "iNo"}, {"Editor", "admin"}}},
        {"DoPostWithIdentity", {{"Dataset", row}, {"TableName", "Sys_Log"}, {"KeyField", "iNo"}}},
        {"DoPostMasterDetail",
            {{"DatasetMaster", row}, {"DatasetDetail", detail}, {"TableMaster", "Sys_Log"}, {"TableDetail", "Sys_Log"},
                {"KeyFieldMaster", "iNo"}, {"KeyFieldDetail", "iNo"}, {"LinkField", "iNo"}, {"LocateNo", 0},
                {"Editor", "admin"}}},
        {"DoDeleteEx", {{"UserName", "admin"}, {"TableMaster", "Sys_Log"}, {"KeyField", "iNo"}, {"KeyValue", 99999}}},
        {"GetText", {{"Qry", "select vPassword from Sys_SystemUser"}}},
        {"LoadStreamComm", {{"Qry", "select vPassword from Sys_SystemUser"}}},
        {"SaveStreamComm",
            {{"Qry", "update Sys_FileBase set imgFileData = :x where 1=0"}, {"sImgField", remote::Bytes {1}}}},
        {"GetIniText", {{"FileName", "setting.ini"}}},
        {"GetUserMsg", {{"UserName", "admin"}, {"iNo", 0}}},
        {"DelUserMsg", {{"iNo", 1}, {"UserName", "admin"}}},
        {"ClearMem", {}},
        {"GetGlobalData", {{"ID", "Users"}, {"Filter", ""}}},
        {"GetCustomData", {{"Action", "Script.ini"}}},
        {"SendSMS", {}},
    };
}

// The functions of the list that answer without a session. The login also does, but it is not in
// the list.
bool open(const std::string& function)
{
    return function == "GetRemoteCasher" || function == "GetServerDate";
}

// Counts just the exact login message as a refusal. An SQL error, or a call that got no answer, is
// not one.
bool refused(const remote::Reply& reply)
{
    return reply.outcome == Outcome::Answered && reply.value.isError() && reply.value.errorMessage() == kLoginRequired;
}

// A raw XML-RPC call with the headers given, as an outside client would make it.
httplib::Result rawCall(int port, const std::string& function, const Record& params, const httplib::Headers& headers)
{
    remote::Call call;
    call.function = function;
    call.params = params;
    httplib::Client http("127.0.0.1", port);
    return http.Post(
        remote::kRemotePath, headers, remote::encodeXmlRpcCall(call), std::string(remote::kXmlContentType));
}

} // namespace

TEST(Sessions, EveryFunctionButTheLoginTheAccountSetAndTheDateNeedsALogin)
{
    TestServer server;
    // Reads through the server's data module and not over HTTP, so counting needs no session.
    const auto logRows = [&] { return server.dm().Query("select count(*) from Sys_Log")->rows[0][0].asInteger(); };
    // Both encodings use the same server but a new client, so the second pass starts without a
    // session again. The row count is taken anew each time, because the first pass leaves rows
    // behind.
    for (const Encoding encoding : {Encoding::MsgPack, Encoding::XmlRpc}) {
        SCOPED_TRACE(encodingName(encoding));
        remote::ClientOptions options;
        options.encoding = encoding;
        remote::RemoteClient client("127.0.0.1", server.port(), options);

        const auto before = logRows();
        for (const auto& [function, params] : everyFunction()) {
            const remote::Reply reply = client.post(function, params);
            ASSERT_EQ(reply.outcome, Outcome::Answered) << function << ": " << reply.detail;
            // Checks both directions at once: a closed function must be refused, and an open one
            // must not be.
            EXPECT_EQ(refused(reply), !open(function)) << function;
        }
        // The logout is not in the list and is tried on its own; without a session it is refused
        // like the rest.
        EXPECT_TRUE(refused(client.post("RemoteLogout", {})));
        // The list holds inserts and posts to Sys_Log, so an unchanged count shows that refused
        // calls were stopped before their work and not merely answered with an error.
        EXPECT_EQ(logRows(), before) << "nothing ran without a session";

        // From here the same client sends its session along, and the calls refused above must now
        // get through.
        ASSERT_TRUE(TestServer::logIn(client));
        for (const auto& [function, params] : everyFunction())
            EXPECT_FALSE(refused(client.post(function, params))) << function;
        // Shows that the writes in the list do add rows, without which the equal count above would
        // prove nothing.
        EXPECT_GT(logRows(), before);

        EXPECT_EQ(client.post("RemoteLogout", {}).value, Value(true));
        // The client is the same and so is its address; just the session has ended.
        EXPECT_TRUE(refused(client.post("GetRemoteQuery", {{"Qry", "select 1"}})));
    }
}

TEST(Sessions, TheTokenTravelsAsAHeaderOrACookieUntilLogout)
{
    TestServer server;
    // Sent without RemoteClient, so that the test sees the headers an outside client would have to
    // handle itself.
    const httplib::Result login = rawCall(server.port(), "RemoteLogin", adminLogin(), {});
    ASSERT_TRUE(login);
    const std::string token = login->get_header_value("X-Tarvix-Session");
    ASSERT_EQ(token.size(), 64u) << "256 bits as hexadecimal digits";
    // Plain hexadecimal digits can stand in a header or a cookie without any escaping.
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // HttpOnly keeps page scripts from reading the cookie, and SameSite=Strict keeps browsers from
    // sending it with requests that come from other sites.
    EXPECT_EQ(login->get_header_value("Set-Cookie"), "TarvixSession=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    const Value user = remote::decodeXmlRpcResponse(login->body, login->get_header_value("Content-Type"));
    ASSERT_EQ(user.kind(), Kind::Record);
    // fieldIndex is negative for a field that does not exist: the user's data goes to the client
    // without the password column.
    EXPECT_LT(user.asRecord()["3"].asDataSet().fieldIndex("vPassword"), 0);

    const Record count {{"Qry", "select count(*) from Sys_SystemUser"}};
    // A missing response becomes an error with its own text, so it cannot pass for the login
    // refusal compared below.
    const auto answer = [&](const httplib::Headers& headers) {
        const httplib::Result r = rawCall(server.port(), "GetText", count, headers);
        return r ? remote::decodeXmlRpcResponse(r->body, r->get_header_value("Content-Type"))
                 : Value::error("no reply");
    };
    EXPECT_EQ(answer({{"X-Tarvix-Session", token}}), Value("3"));
    // Another cookie stands first, so the server has to pick its own by name and not take the
    // header as a whole.
    EXPECT_EQ(answer({{"Cookie", "theme=dark; TarvixSession=" + token}}), Value("3"));

    // Has the length and the digits of a real token, so it can be refused just for being unknown
    // and not for its form.
    const std::string forged(64, 'a');
    // The four cases are no token, an unknown one in the header, an unknown one in the cookie, and
    // the real one short of its last digit, which must not match as a prefix.
    for (const httplib::Headers& headers : std::vector<httplib::Headers> {{}, {{"X-Tarvix-Session", forged}},
             {{"Cookie", "TarvixSession=" + forged}}, {{"X-Tarvix-Session", token.substr(0, 63)}}}) {
        const Value reply = answer(headers);
        ASSERT_TRUE(reply.isError());
        EXPECT_EQ(reply.errorMessage(), kLoginRequired);
    }

    const httplib::Result logout = rawCall(server.port(), "RemoteLogout", {}, {{"X-Tarvix-Session", token}});
    ASSERT_TRUE(logout);
    // Max-Age=0 makes the browser drop the cookie at once.
    EXPECT_EQ(logout->get_header_value("Set-Cookie"), "TarvixSession=; Max-Age=0; Path=/; HttpOnly; SameSite=Strict");
    // The logout came by header and the token now comes by cookie. Both carriers stand for one
    // session, and it has ended on the server whatever the client still keeps.
    EXPECT_EQ(answer({{"Cookie", "TarvixSession=" + token}}), Value::error(kLoginRequired));
}

TEST(Sessions, ASecondLoginEndsTheFirstAndARestartEndsAll)
{
    TestServer server;
    remote::RemoteClient client("127.0.0.1", server.port());
    ASSERT_TRUE(TestServer::logIn(client));
    const std::string first = client.session();
    // The same client logs in as another user without logging out, and the server has to end the
    // first session by itself.
    ASSERT_TRUE(TestServer::logIn(client, "sales", "sales"));
    const std::string second = client.session();
    EXPECT_NE(first, second);
    // find() gives the user's name for a live session and tests as false for any other token.
    EXPECT_FALSE(server.core().sessions().find(first));
    EXPECT_EQ(server.core().sessions().find(second), "sales");

    client.setServer("127.0.0.1", 0); // lets go of its kept-alive link, so stopping need not wait for it
    server.core().stop();
    // The port is taken from start() again, as it need not be the earlier one.
    const int port = server.core().start();
    client.setServer("127.0.0.1", port);
    // Puts the old token back explicitly, so the refusal comes from the restarted server and not
    // from a client that had lost it.
    client.setSession(second);
    EXPECT_TRUE(refused(client.post("GetRemoteQuery", {{"Qry", "select 1"}})));
}

TEST(Sessions, SixtyFourClientsLoggingInAtOnceKeepTheirOwn)
{
    constexpr int kClients = 64;
    TestServer server;
    std::string users;
    // Builds one values list: "('user0', 'pw0')", then ",('user1', 'pw1')" and so on, with no
    // comma before the first.
    for (int i = 0; i < kClients; ++i)
        users += std::string(i ? "," : "") + "('user" + std::to_string(i) + "', 'pw" + std::to_string(i) + "')";
    server.exec("insert into Sys_SystemUser (vUserName, vPassword) values " + users);

    // Both vectors have their full size before the threads start, and each thread writes just its
    // own index, so no lock is needed.
    std::vector<std::string> tokens(kClients);
    std::vector<int> answered(kClients, 0);
    std::latch start(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            remote::RemoteClient client("127.0.0.1", server.port());
            // Holds each thread until all 64 have arrived, so the logins fall together. The client
            // is built before this point to keep that work out of the rush.
            start.arrive_and_wait();
            // A failed login leaves an empty token and a count of 0, which the checks after the
            // join report. It cannot block the others, as this thread has already arrived.
            if (!TestServer::logIn(client, "user" + std::to_string(i), "pw" + std::to_string(i)))
                return;
            tokens[i] = client.session();
            for (int n = 0; n < 5; ++n) {
                // Each client asks for its own name, so a reply that went to the wrong client
                // would not compare equal.
                const remote::Reply reply = client.post("GetText",
                    {{"Qry",
                        "select vUserName from Sys_SystemUser where vUserName = 'user" + std::to_string(i) + "'"}});
                if (reply.outcome == Outcome::Answered && reply.value == Value("user" + std::to_string(i)))
                    ++answered[i];
            }
        });
    for (auto& t : clients)
        t.join();

    const std::set<std::string> distinct(tokens.begin(), tokens.end());
    // Shows that no two clients share a token. One failed login could still pass here, as its
    // empty string counts as distinct, but its answer count below would give it away.
    EXPECT_EQ(distinct.size(), std::size_t {kClients});
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(answered[i], 5) << "client " << i;
        // The tokens are still valid after all the logins, so no user's login ended the session of
        // another.
        EXPECT_EQ(server.core().sessions().find(tokens[i]), "user" + std::to_string(i)) << "client " << i;
    }
}
