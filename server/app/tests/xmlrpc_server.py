"""Calls the real server program through Python's standard XML-RPC client, each function with one
struct of named parameters, as docs/protocol.md tells a client in another language to do."""
import sys
import xmlrpc.client

from staged_server import staged_server


class SessionTransport(xmlrpc.client.Transport):
    """Keeps the session token of the login reply and sends it with every later call, in the
    X-Tarvix-Session header or, with cookie=True, as the TarvixSession cookie."""

    def __init__(self, cookie=False):
        super().__init__()
        self.cookie = cookie
        self.token = None

    def send_headers(self, connection, headers):
        if self.token:
            headers = list(headers) + [("Cookie", f"TarvixSession={self.token}") if self.cookie
                                       else ("X-Tarvix-Session", self.token)]
        super().send_headers(connection, headers)

    def parse_response(self, response):
        self.token = response.getheader("X-Tarvix-Session") or self.token
        return super().parse_response(response)


program = sys.argv[1]
with staged_server(program) as port:
    url = f"http://127.0.0.1:{port}/REMOTEQUERY"
    s = xmlrpc.client.ServerProxy(url, transport=SessionTransport(), allow_none=True)

    assert s.GetRemoteCasher({}) == "DBName=Tarvix_Express;Casher=演示账套"
    assert isinstance(s.GetServerDate({}), xmlrpc.client.DateTime)
    try:
        s.GetRemoteQuery({"Qry": "select vPassword from Sys_SystemUser"})
        raise AssertionError("a query ran without a login")
    except xmlrpc.client.Fault as fault:
        assert fault.faultString == "未登录或登录已过期，请重新登录", fault

    refused = s.RemoteLogin({"UserName": "admin", "Password": "wrong", "ComputerName": "pc", "MacAddress": ""})
    assert refused["1"] is False and refused["2"], refused
    login = s.RemoteLogin({"UserName": "ADMIN", "Password": "admin", "ComputerName": "pc", "MacAddress": ""})
    assert login["1"] is True and login["2"] == "", login
    user = dict(zip((f["name"] for f in login["3"]["/dsfields"]), login["3"]["/dsrows"][0]))
    assert user["vUserName"] == "admin" and user["vGroup"] == "A0" and "vPassword" not in user, user

    # The same session as a cookie, from another client.
    jar = SessionTransport(cookie=True)
    jar.token = s("transport").token
    by_cookie = xmlrpc.client.ServerProxy(url, transport=jar, allow_none=True)
    assert by_cookie.GetRemoteQuery({"Qry": "select count(*) as n from Sys_SystemUser"})["/dsrows"] == [[3]]

    # A record written with a dataset parameter, then read back by page.
    row = {"/dsfields": [{"name": "iNo", "type": "AutoInc", "size": 0, "req": False},
                         {"name": "vLogUserName", "type": "String", "size": 50, "req": False},
                         {"name": "vOperation", "type": "String", "size": 50, "req": False}],
           "/dsrows": [[None, "张三", "查询"]]}
    for _ in range(25):
        assert s.DoPost({"Dataset": row, "TableName": "Sys_Log", "KeyField": "iNo", "Multi": False,
                         "Editor": "admin"}) is True
    page = s.GetPageQueryEx({"FunctionName": "日志", "TableName": "Sys_Log", "UserName": "admin", "Group": "A0",
                             "DepartCode": "01", "ControlDepart": "01", "OrderField": "iNo", "OrderType": " DESC",
                             "Params": " vLogUserName = '张三' ", "StartID": 0, "RecordCount": 20})
    assert page["2"] == 25 and len(page["1"]["/dsrows"]) == 20, page["2"]
    names = [f["name"] for f in page["1"]["/dsfields"]]
    assert "Row_numberID" in names and "vOperation" in names, names

    rows = s.GetRemoteQuery({"Qry": "select count(*) as n from Sys_Log where vOperation = '查询'"})
    assert rows["/dsrows"] == [[25]], rows
    assert s.GetRemoteQuery({"Qry": "select * from NoSuchTable"}) is None
    try:
        s.GetRemoteExec({"Qry": "delete from NoSuchTable"})
        raise AssertionError("a failing statement did not fail")
    except xmlrpc.client.Fault as fault:
        assert fault.faultCode == 1 and "NoSuchTable" in fault.faultString, fault

    assert s.RemoteLogout({"UserName": "admin"}) is True
    try:
        by_cookie.GetRemoteQuery({"Qry": "select 1"})
        raise AssertionError("an ended session still answered")
    except xmlrpc.client.Fault as fault:
        assert fault.faultString == "未登录或登录已过期，请重新登录", fault
    s("close")()
print("ok")
