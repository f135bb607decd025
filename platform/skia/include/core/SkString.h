#pragma once
// A UTF-8 string value, as the text interfaces pass names.

#include <cstddef>
#include <string>

/// A small owned UTF-8 string. Allocates like std::string.
class SkString
{
public:
    SkString() = default;
    SkString(const char* text) : s_(text ? text : "") {}
    SkString(const char* text, size_t length) : s_(text ? std::string(text, length) : std::string()) {}
    explicit SkString(std::string text) : s_(std::move(text)) {}

    const char* c_str() const { return s_.c_str(); }
    size_t size() const { return s_.size(); }
    bool isEmpty() const { return s_.empty(); }
    bool equals(const char* text) const { return s_ == (text ? text : ""); }
    void set(const char* text) { s_ = text ? text : ""; }
    bool operator==(const SkString& o) const { return s_ == o.s_; }
    bool operator!=(const SkString& o) const { return s_ != o.s_; }

private:
    std::string s_;
};
