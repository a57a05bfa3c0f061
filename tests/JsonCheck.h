// A strict little JSON reader for the tests: what /status /json prints must parse, as any script's
// parser would take it.
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <vector>

// Parses JSON text by recursive descent into a tree of values the tests can look through. The
// reader goes over the text once with a single position that its methods share: a value's first
// character picks the method that reads it, and arrays and objects come back for what they hold. A
// failure is handed up as an empty result without restoring the position, so the first one ends
// the whole parse.
struct JsonValue {
    // Tells which of the fields below holds the value; the others keep their defaults. A fresh
    // value is already a JSON null.
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::wstring text; // a string, its escapes decoded
    // A vector may be declared with a type that is not complete yet, which lets a value hold
    // values of its own kind.
    std::vector<JsonValue> items;
    std::vector<std::pair<std::wstring, JsonValue>> members; // in their order

    // Searches in the order of the text, so of two members with the same name the first is found.
    // Null when there is none, as for a value that is no object. The pointer leads into this value
    // and lasts only while it lives unchanged.
    const JsonValue* Member(const std::wstring& key) const {
        for (const auto& [name, value] : members)
            if (name == key)
                return &value;
        return nullptr;
    }
};

class JsonReader {
public:
    // The one value the text holds, with nothing but white space around it; nothing when it is no JSON.
    static std::optional<JsonValue> Parse(const std::string& text) {
        JsonReader reader(text);
        std::optional<JsonValue> value = reader.Value(0);
        // White space at the end has to go before the position is compared with the size: "1 " is
        // a value, while "1 x" stops at the x and is refused.
        reader.Space();
        if (!value || reader.at_ != text.size())
            return std::nullopt;
        return value;
    }

private:
    explicit JsonReader(const std::string& text) : text_(text) {}
    // Only a reference, which suffices because the reader lives no longer than the call to Parse.
    const std::string& text_;
    size_t at_ = 0;

    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // Skips white space even when the character then does not match; the character itself is
    // passed only on a match.
    bool Take(char c) {
        Space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Moves on only on a match, so the words can be tried one after another. What follows the word
    // is not looked at: in "nullx" the x is left over, and the caller refuses it.
    bool Word(const char* word) {
        const std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0)
            return false;
        at_ += w.size();
        return true;
    }
    // The outermost value has depth 0 and each array or object adds one. The limit bounds the
    // recursion: an array at depth 20 may still be empty, but an item in it would be at 21 and
    // fails the parse.
    std::optional<JsonValue> Value(int depth) {
        Space();
        if (at_ >= text_.size() || depth > 20)
            return std::nullopt;
        JsonValue value;
        const char c = text_[at_];
        // The bracket or quote is only looked at here; Object, Array and String step over it
        // themselves.
        if (c == '{')
            return Object(depth);
        if (c == '[')
            return Array(depth);
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text) ? std::optional(value) : std::nullopt;
        }
        if (Word("null"))
            return value;
        value.kind = JsonValue::Kind::Bool;
        if (Word("true")) {
            value.boolean = true;
            return value;
        }
        if (Word("false"))
            return value;
        // Whatever starts like nothing above ends up here, and is refused there unless it begins
        // with a digit or a minus.
        return Number();
    }
    // Reads whole numbers: an optional minus, then digits. It stops at the first other character,
    // so of "1.5" it takes the 1, and the point left over fails the parse.
    std::optional<JsonValue> Number() {
        const size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        const size_t digits = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
            ++at_;
        // Refuses a minus without digits and a leading zero: "-01" has two digits starting with 0,
        // while "0" and "-0" have just the one and pass.
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1))
            return std::nullopt;
        JsonValue value;
        value.kind = JsonValue::Kind::Number;
        value.number = std::stod(text_.substr(start, at_ - start));
        return value;
    }
    // Expects the position on the opening quote, which it does not check, and leaves it behind the
    // closing one. Decoded characters are appended to `out`.
    bool String(std::wstring& out) {
        ++at_; // the opening quote
        while (at_ < text_.size() && text_[at_] != '"') {
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c < 0x20 || c >= 0x80)
                return false; // raw control characters are no JSON; raw bytes above ASCII are not printed
            if (c != '\\') {
                out += static_cast<wchar_t>(c);
                continue;
            }
            if (at_ >= text_.size())
                return false;
            // The character after the backslash is consumed together with it, so an escaped quote
            // never reaches the loop's test for the closing one.
            const char e = text_[at_++];
            // The two strings pair up by position: n is at index 5 in the first, and the line feed
            // at 5 in the second. A new escape needs the same place in both.
            const std::string named = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (const size_t n = named.find(e); n != std::string::npos) {
                out += static_cast<wchar_t>(meant[n]);
            } else if (e == 'u' && at_ + 4 <= text_.size() &&
                       text_.find_first_not_of("0123456789abcdefABCDEF", at_) >= at_ + 4) {
                // Four hexadecimal digits are certain here, so the conversion cannot fail: 0041
                // gives 0x41, the letter A. A surrogate pair comes as two escapes and becomes two
                // units, which is how UTF-16 holds it in a wide string on Windows.
                out += static_cast<wchar_t>(std::stoul(text_.substr(at_, 4), nullptr, 16));
                at_ += 4;
            } else {
                return false;
            }
        }
        // The loop ends at the closing quote or at the end of the text. The comparison uses the
        // position before the step, so it is true only for the quote, which is then passed.
        return at_++ < text_.size();
    }
    std::optional<JsonValue> Array(int depth) {
        ++at_;
        JsonValue value;
        value.kind = JsonValue::Kind::Array;
        // The empty array is settled first because the loop wants a value on every round; that is
        // also why "[1,]" is refused.
        if (Take(']'))
            return value;
        do {
            std::optional<JsonValue> item = Value(depth + 1);
            if (!item)
                return std::nullopt;
            value.items.push_back(*item);
        } while (Take(','));
        return Take(']') ? std::optional(value) : std::nullopt;
    }
    std::optional<JsonValue> Object(int depth) {
        ++at_;
        JsonValue value;
        value.kind = JsonValue::Kind::Object;
        if (Take('}'))
            return value;
        do {
            std::wstring key;
            // Take skips the white space and makes sure of the quote, but also passes it; the step
            // back puts the position where String expects it. The order of the three conditions is
            // the order of the text.
            if (!Take('"') || (--at_, !String(key)) || !Take(':'))
                return std::nullopt;
            std::optional<JsonValue> member = Value(depth + 1);
            if (!member)
                return std::nullopt;
            // Appended without looking for the name, so duplicates are all kept, in the order
            // read.
            value.members.emplace_back(key, *member);
        } while (Take(','));
        return Take('}') ? std::optional(value) : std::nullopt;
    }
};
