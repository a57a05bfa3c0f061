#include "ui/TextFit.h"

#include <string_view>
#include <vector>

namespace {

constexpr wchar_t kEllipsis = L'\x2026';

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool TagAt(const std::wstring& text, size_t i) {
    return text.compare(i, 2, L"<a") == 0 || text.compare(i, 3, L"</a") == 0;
}

// The text in pieces no line breaks inside: a whole tag of the markup, or one character.
std::vector<std::wstring> Units(const std::wstring& text) {
    std::vector<std::wstring> units;
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        if (TagAt(text, i)) {
            end = text.find(L'>', i);
            end = end == std::wstring::npos ? text.size() : end + 1;
        }
        units.push_back(text.substr(i, end - i));
        i = end;
    }
    return units;
}

bool IsTag(const std::wstring& unit) { return unit.size() > 1; }

class Measure {
public:
    explicit Measure(HDC dc) : dc_(dc) {}
    int operator()(const std::wstring& text) const {
        const std::wstring shown = WithoutMarkup(text);
        SIZE size = {};
        ::GetTextExtentPoint32W(dc_, shown.c_str(), static_cast<int>(shown.size()), &size);
        return size.cx;
    }

private:
    HDC dc_;
};

// The text cut after each run of the characters `at` picks, never inside the markup.
template <typename At>
std::vector<std::wstring> CutAfterRuns(const std::wstring& text, At at) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (const std::wstring& unit : Units(text)) {
        if (!piece.empty() && at(piece.back()) && !(unit.size() == 1 && at(unit[0]))) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += unit;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// Kana and ideographs: Japanese and Chinese are written without spaces, and a line may end after any of
// them.
bool IsIdeographic(wchar_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

// What no line may begin with: closing marks, the prolonged sound mark and the small kana.
bool NoLineStartsWith(wchar_t c) {
    return std::wstring_view(L"、。，．・：；？！ー）」』】〉》〕…ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ)]}.,:;!?%").find(c) !=
           std::wstring_view::npos;
}

bool LineMayEndAfter(wchar_t c) { return IsIdeographic(c) || (c >= 0x3000 && c <= 0x303F && NoLineStartsWith(c)) ||
                                         (c >= 0xFF00 && c <= 0xFFEF && NoLineStartsWith(c)); }

// The pieces a line may break after: words with the spaces that follow them, and each kana or ideograph
// unless what follows may not begin a line. A word too wide for a line is cut after each run of
// separators (\\server stays together).
std::vector<std::wstring> Words(const std::wstring& line) {
    std::vector<std::wstring> words;
    std::wstring word;
    const std::vector<std::wstring> units = Units(line);
    for (size_t i = 0; i < units.size(); ++i) {
        word += units[i];
        if (i + 1 == units.size())
            break;
        const std::wstring& next = units[i + 1];
        const wchar_t last = word.back();
        if ((last == L' ' && !(next.size() == 1 && next[0] == L' ')) ||
            (!IsTag(units[i]) && LineMayEndAfter(last) && !(next.size() == 1 && NoLineStartsWith(next[0])))) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::wstring> PathPieces(const std::wstring& word) { return CutAfterRuns(word, IsSeparator); }

// The piece's first characters and its last, `keep` in all, around an ellipsis; the end a little the
// longer, for a file's name keeps its extension there. A character of two code units stays whole.
std::wstring AroundEllipsis(const std::wstring& piece, size_t keep) {
    size_t head = keep / 2, tail = piece.size() - (keep - head);
    if (head > 0 && IS_HIGH_SURROGATE(piece[head - 1]))
        --head;
    if (tail < piece.size() && IS_LOW_SURROGATE(piece[tail]))
        ++tail;
    return piece.substr(0, head) + kEllipsis + piece.substr(tail);
}

// The most of the piece that fits the width around an ellipsis.
std::wstring Shortened(const std::wstring& piece, int width, const Measure& measure) {
    size_t low = 0, high = piece.size();
    while (low < high) {
        const size_t keep = (low + high + 1) / 2;
        if (measure(AroundEllipsis(piece, keep)) <= width)
            low = keep;
        else
            high = keep - 1;
    }
    return AroundEllipsis(piece, low);
}

} // namespace

std::wstring WithoutMarkup(const std::wstring& text) {
    std::wstring shown;
    for (const std::wstring& unit : Units(text))
        if (!IsTag(unit))
            shown += unit;
    return shown;
}

FittedText FitToWidth(HDC dc, const std::wstring& text, int width) {
    const Measure measure(dc);
    FittedText fitted;
    std::wstring line; // the line being filled
    const auto endLine = [&] {
        fitted.text += line + L'\n';
        line.clear();
    };
    // Adds a piece to the line, or starts the next line with it.
    const auto place = [&](const std::wstring& piece) {
        if (!line.empty() && measure(line + piece) > width)
            endLine();
        line += piece;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring whole = text.substr(start, end - start);
        // Most lines fit as they are: one measurement instead of one per word (per letter, in Japanese).
        for (const std::wstring& word : measure(whole) <= width ? std::vector<std::wstring>{whole} : Words(whole)) {
            if (measure(word) <= width) {
                place(word);
                continue;
            }
            for (std::wstring piece : PathPieces(word)) {
                if (measure(piece) > width && piece.find(L'<') == std::wstring::npos) {
                    piece = Shortened(piece, width, measure);
                    fitted.shortened = true;
                }
                place(piece);
            }
        }
        fitted.text += line;
        line.clear();
        if (end == text.size())
            break;
        fitted.text += L'\n';
        start = end + 1;
    }
    return fitted;
}
