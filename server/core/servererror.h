#pragma once

#include <stdexcept>

namespace tarvix::server {

// A refusal of the server's own making; its text goes back to the caller as the Error reply.
class ServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvix::server
