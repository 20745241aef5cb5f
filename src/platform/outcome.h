// What an operation returns when its failure is told to a person: its value,
// or the German message (CP1252, as every text of the engine) that says why
// it failed. The front ends show the message, prefixed as they need.
#pragma once
#include <string>
#include <utility>
#include <variant>

namespace valorix {

/// Why an operation failed, in words for the person who asked for it (CP1252).
struct Failure {
    std::string message;
};

template <class T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return Ok(); }
    /// The value; only when Ok().
    T& Value() { return std::get<0>(m_state); }
    const T& Value() const { return std::get<0>(m_state); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    /// Why it failed; only when !Ok().
    const std::string& Message() const { return std::get<1>(m_state).message; }

private:
    std::variant<T, Failure> m_state;
};

/// An operation without a value: done, or the message why not.
template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : m_failed(true), m_message(std::move(failure.message)) {}

    bool Ok() const { return !m_failed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Message() const { return m_message; }

private:
    bool m_failed = false;
    std::string m_message;
};

}  // namespace valorix
