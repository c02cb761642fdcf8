#pragma once

#include <QString>

#include <optional>

// What an operation that makes a value gives back: the value, and beside it why
// there is none, in words. An operation that makes nothing returns the failure
// alone, as std::optional<Failure>; either way, no failure means it worked.
template <typename Value, typename Failure = QString> struct [[nodiscard]] Result {
    Value value{};
    std::optional<Failure> failure = std::nullopt;
};
