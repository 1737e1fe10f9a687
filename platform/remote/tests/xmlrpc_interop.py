"""Calls the XML-RPC peer through Python's standard XML-RPC client, as docs/protocol.md says a
client in another language would."""
import subprocess
import sys
import xmlrpc.client

peer = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
try:
    port = int(peer.stdout.readline())
    server = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/REMOTEQUERY", allow_none=True)

    echoed = server.Echo({"Qry": "select * from 客户", "StartID": 20, "Multi": True})
    assert echoed == {"Qry": "select * from 客户", "StartID": 20, "Multi": True}, echoed
    assert server.Echo("by position", 5) == {"Qry": "by position", "StartID": 5}

    table = server.Table({})
    assert set(table) == {"/dsfields", "/dsrows"}, table
    assert table["/dsfields"][0] == {"name": "iNo", "type": "AutoInc", "size": 0, "req": True}
    first, second = table["/dsrows"]
    assert first[1] == "客户甲" and first[2] == 12.3456, first
    assert first[3].value == "20261212T00:00:00" and first[4].data == b"\x00\x01\x00", first
    assert second[1] == "" and second[2] is None and second[4] is None, second
    assert second[3].value == "18991230T00:00:00", second

    for name, message in (("Fail", "对象名 'T' 无效。"), ("RemoteLogout", "远程函数不存在：RemoteLogout")):
        try:
            getattr(server, name)({})
            raise AssertionError(name + " did not fail")
        except xmlrpc.client.Fault as fault:
            assert fault.faultCode == 1 and fault.faultString == message, fault
    server("close")()  # an idle kept-alive connection would hold up the peer's stop
finally:
    peer.stdin.close()
    peer.wait(timeout=10)
print("ok")
