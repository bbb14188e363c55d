#pragma once
// The solver's results (a value or an error text), shortest decimal texts and UTF-8 helpers.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace trelvane {

// The text of an input error; the solver reports bad input this way instead of throwing.
struct Error {
    std::string message;
};

// A value, or the error text that prevented it. Reading the wrong side is a broken
// precondition and throws std::logic_error.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(checked_value()); }
    T& value() & { return std::get<0>(checked_value()); }
    T&& value() && { return std::get<0>(std::move(checked_value())); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const std::string& error() const {
        if (ok()) throw std::logic_error("Result holds a value, not an error");
        return std::get<1>(data_).message;
    }

  private:
    using Data = std::variant<T, Error>;
    const Data& checked_value() const {
        if (!ok()) throw std::logic_error("Result holds an error: " + std::get<1>(data_).message);
        return data_;
    }
    Data& checked_value() {
        if (!ok()) throw std::logic_error("Result holds an error: " + std::get<1>(data_).message);
        return data_;
    }

    Data data_;
};

// Success or an error text, for checks that produce no value.
using Status = Result<std::monostate>;
inline Status ok_status() {
    return Status(std::monostate{});
}

inline Error make_error(std::string message) {
    return Error{std::move(message)};
}

// The error of `result` with `prefix` put before it, e.g. "oop range: " + message.
template <class T>
Error prefixed_error(std::string_view prefix, const Result<T>& result) {
    return Error{std::string(prefix) + result.error()};
}

// Shortest decimal text that reads back to the same value, never in exponent form:
// 1.5, 0.33, 2, 100000000000000000000, NaN, inf, -inf.
std::string shortest_decimal(double value);
std::string shortest_decimal(float value);

// Splits off the next UTF-8 character of `cursor` (one byte when the bytes are not valid
// UTF-8); empty when the cursor is at the end.
std::string_view next_utf8_char(std::string_view& cursor);

// Unicode White_Space (the tab to carriage-return controls, U+0085 and the space separators).
bool is_unicode_space(char32_t c);

// `text` without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text);

} // namespace trelvane
