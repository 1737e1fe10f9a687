#pragma once

// The message a call fails with, for tables of refused inputs.

#include <functional>
#include <stdexcept>
#include <string>

inline std::string thrownBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}
