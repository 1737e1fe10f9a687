#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tarvix::dataset {

// Any refused dataset operation: a missing field, a value that does not convert, a required
// field left empty, an operation in the wrong state. The text is shown to the user as it is.
class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A filter text that does not parse or does not fit the fields; position() is the 1-based
// character at which it goes wrong.
class FilterError : public DataSetError {
public:
    FilterError(std::size_t position, const std::string& reason)
        : DataSetError("过滤条件错误：第" + std::to_string(position) + "位，" + reason)
        , position_(position)
    { }
    std::size_t position() const { return position_; }

private:
    std::size_t position_;
};

} // namespace tarvix::dataset
