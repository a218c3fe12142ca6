#pragma once
// The text a refused decode gives, for the tests and the fuzz targets alike.

#include "platform/jpeg.h"

#include <string>

namespace mv::test {

// Runs `f`; the text of the jpeg::Error it throws, empty when it returns.
template <typename F>
std::string jpegErrorOf(F &&f)
{
    try {
        f();
    } catch (const jpeg::Error &e) {
        return e.what();
    }
    return {};
}

} // namespace mv::test
