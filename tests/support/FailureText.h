#pragma once

#include "base/ProgramCommandLine.h"
#include "base/Result.h"
#include "serial/PortFailure.h"

#include <QString>

// What a failed Result says, for a test's message; empty when it worked.
template <typename Value> QString failureText(const Result<Value>& result) {
    return result.ok() ? QString() : result.failure();
}
template <typename Value> QString failureText(const Result<Value, PortFailure>& result) {
    return result.ok() ? QString() : result.failure().message();
}
template <typename Value> QString failureText(const Result<Value, ProgramMessage>& result) {
    return result.ok() ? QString() : result.failure().text;
}
