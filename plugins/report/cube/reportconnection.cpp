/*
 * Turns a connection pointer into a reference, throwing std::logic_error when it is null.
 */
#include "plugins/report/cube/reportconnection.h"

#include <stdexcept>

IConnection& RequiredConnection(IConnection* Connection)
{
    if (!Connection)
        throw std::logic_error("报表没有数据库连接");
    return *Connection;
}
