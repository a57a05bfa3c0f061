// The error type the window layer raises (a control or a picture that cannot be made) and only its default
// error handler catches.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& Message() const { return message_; }
    const char* what() const noexcept override { return "Brisvane exception"; }

private:
    std::wstring message_;
};
