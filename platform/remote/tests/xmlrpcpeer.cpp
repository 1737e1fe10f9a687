// A small server for the XML-RPC interoperability test: prints its port, serves until its
// standard input closes.

#include <iostream>
#include <string>

#include "platform/remote/remoteserver.h"

using namespace tarvix::remote;

// Registers an echo, a fixed two-row dataset and a function that throws, then starts the server
// and blocks until input ends.
int main()
{
    FunctionGroup group;
    group.add("Echo", {"Qry", "StartID", "Multi"}, [](const Params& p, CallContext&) { return Value(p.record()); });
    group.add("Table", {}, [](const Params&, CallContext&) {
        DataSet d({{"iNo", FieldType::AutoInc, 0, true}, {"vName", FieldType::WideString, 40, false},
            {"mMoney", FieldType::Currency, 0, false}, {"dDate", FieldType::DateTime, 0, false},
            {"imgData", FieldType::Blob, 0, false}});
        d.appendRow({Value(1), Value("客户甲"), Value(Currency {123456}),
            Value(DateTime {46368LL * DateTime::msPerDay}), Value(Bytes {0, 1, 0})});
        // Empty text sits beside null fields, so both cases cross the wire.
        d.appendRow({Value(2), Value(""), Value(), Value(DateTime {0}), Value()});
        return Value(std::move(d));
    });
    // The return type is explicit because a body that only throws deduces void.
    group.add("Fail", {}, [](const Params&, CallContext&) -> Value { throw std::runtime_error("对象名 'T' 无效。"); });
    RemoteServer server(group);
    // endl flushes, so a parent reading through a pipe gets the port before the loop blocks.
    std::cout << server.start() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) { }
    server.stop();
    return 0;
}
