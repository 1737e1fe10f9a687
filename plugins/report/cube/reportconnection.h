#pragma once

class IConnection;

// The connection a report reads through; without one the report cannot run at all.
IConnection& RequiredConnection(IConnection* Connection);
