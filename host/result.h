#pragma once

#include <QString>

#include <utility>

// How every host operation that can fail answers: a value, or the failure's own text. The session
// storage, the system actions and the shell all answer this way, so a caller never has to guess
// whether an empty text, a null text or an exception means success. Only start-up failures,
// which end the program, travel as exceptions.
template<typename T = void>
struct [[nodiscard]] Result
{
    bool ok = false;
    T value{};
    QString error;

    static Result success(T value) { return {true, std::move(value), {}}; }
    static Result failure(QString error) { return {false, T{}, std::move(error)}; }

    // The same failure, for a caller that answers with another kind of value.
    template<typename U>
    Result<U> failedAs() const
    {
        return Result<U>::failure(error);
    }
};

template<>
struct [[nodiscard]] Result<void>
{
    bool ok = false;
    QString error;

    static Result success() { return {true, {}}; }
    static Result failure(QString error) { return {false, std::move(error)}; }

    template<typename U>
    Result<U> failedAs() const
    {
        return Result<U>::failure(error);
    }
};

// The text of an operating-system error: the system's message for the error number followed by
// " (os error N)".
QString osErrorText(int code);
