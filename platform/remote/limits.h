#pragma once

// Bounds every decoder keeps, so a hostile body costs at most about its own size.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace tarvix::remote {

struct DecodeLimits {
    std::size_t maxBody = 64u << 20; // bytes of one HTTP body
    std::size_t maxInflated = 256u << 20; // bytes a compressed body may inflate to
    std::size_t maxDepth = 32; // nesting of records, arrays and datasets
    std::size_t maxContainer = 16u << 20; // elements of one array, rows of one dataset
    std::size_t maxRecordFields = 4096; // names of one record, fields of one dataset
    std::size_t maxString = 64u << 20; // bytes of one text or byte stream
    // Memory the decoded values of one body may take: this many bytes per byte of the body as it
    // came (compressed), never less than the floor. A small compressed body of empty values would
    // otherwise take hundreds of times its inflated size.
    std::size_t decodedPerBodyByte = 64;
    std::size_t decodedFloor = 64u << 20;

    // An XML body is parsed into a tree before its values are read, and the tree alone can take
    // some twenty-five times the body. The tree and the values together may take this many bytes
    // per body byte (same floor), and the body itself no more than maxXmlBody, so one hostile call
    // stays under 16 x 16 MiB.
    std::size_t xmlPerBodyByte = 16;
    std::size_t maxXmlBody = 16u << 20;

    // What a caller without a session may send: the only functions it may call (the login, the
    // account set, the date) take a few KiB of parameters, so nothing larger of its is read,
    // inflated or decoded.
    static DecodeLimits withoutSession()
    {
        DecodeLimits limits;
        limits.maxBody = 16u << 10;
        limits.maxXmlBody = 16u << 10;
        limits.maxInflated = 64u << 10;
        limits.decodedFloor = 1u << 20;
        return limits;
    }

    std::size_t decodedBudget(std::size_t bodyBytes) const { return tiedBudget(bodyBytes, decodedPerBodyByte); }
    std::size_t xmlBudget(std::size_t bodyBytes) const { return tiedBudget(bodyBytes, xmlPerBodyByte); }

private:
    std::size_t tiedBudget(std::size_t bodyBytes, std::size_t perByte) const
    {
        const std::size_t tied = bodyBytes > SIZE_MAX / perByte ? SIZE_MAX : bodyBytes * perByte;
        return tied > decodedFloor ? tied : decodedFloor;
    }
};

// A body that cannot be decoded; the server answers it with 400.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvix::remote
