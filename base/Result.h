#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A failure on its way into a Result. Named, so that a Result whose value and
// failure are of one type (a text, say) is never built as the wrong one.
template <typename Failure> struct Failed { Failure failure; };
template <typename Failure> Failed(Failure) -> Failed<Failure>;

// What an operation that makes a value gives back: the value, or why there is
// none, never both. Asked with ok(), not by a conversion to bool: a value that
// is itself a yes or no, or an optional, would read one way and mean the other.
template <typename Value, typename Failure = QString> class [[nodiscard]] Result final {
public:
    Result(Value value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename Given>
    Result(Failed<Given> failed)
        : m_state(std::in_place_index<1>, std::move(failed.failure)) {}

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    // Asked for only once ok() says which.
    [[nodiscard]] const Value& value() const& { return std::get<0>(m_state); }
    [[nodiscard]] Value& value() & { return std::get<0>(m_state); }
    [[nodiscard]] Value&& value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<Value, Failure> m_state;
};

// An operation that makes nothing: it worked, or why it did not. Left for each
// function to mark [[nodiscard]], since closing a port, say, cannot fail.
template <typename Failure> class Result<void, Failure> final {
public:
    Result() = default;
    template <typename Given>
    Result(Failed<Given> failed)
        : m_failure(std::move(failed.failure)) {}

    [[nodiscard]] bool ok() const { return !m_failure; }
    [[nodiscard]] const Failure& failure() const { return m_failure.value(); }

private:
    std::optional<Failure> m_failure;
};
