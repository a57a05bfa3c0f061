#include "ui/TextFit.h"

#include <vector>

namespace {

constexpr wchar_t kEllipsis = L'\x2026';

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where each tag ends, for a text that starts with one: the index past its '>'.
size_t TagEnd(const std::wstring& text, size_t start) {
    const size_t end = text.find(L'>', start);
    return end == std::wstring::npos ? text.size() : end + 1;
}

bool TagAt(const std::wstring& text, size_t i) {
    return text.compare(i, 2, L"<a") == 0 || text.compare(i, 3, L"</a") == 0;
}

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

// The pieces a line may break after: words with the spaces that follow them; a word too wide for a line
// is cut after each separator outside the markup.
std::vector<std::wstring> Words(const std::wstring& line) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (size_t i = 0; i < line.size();) {
        if (TagAt(line, i)) {
            const size_t end = TagEnd(line, i);
            word += line.substr(i, end - i);
            i = end;
            continue;
        }
        if (line[i] != L' ' && !word.empty() && word.back() == L' ') {
            words.push_back(word);
            word.clear();
        }
        word += line[i++];
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::wstring> PathPieces(const std::wstring& word) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (size_t i = 0; i < word.size();) {
        if (TagAt(word, i)) {
            const size_t end = TagEnd(word, i);
            piece += word.substr(i, end - i);
            i = end;
            continue;
        }
        piece += word[i];
        // A run of separators (\\server) stays together.
        if (IsSeparator(word[i]) && (i + 1 == word.size() || !IsSeparator(word[i + 1]))) {
            pieces.push_back(piece);
            piece.clear();
        }
        ++i;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// The longest start and end of the piece that fit around an ellipsis; the end a little the longer, for
// a file's name keeps its extension there.
std::wstring Shortened(const std::wstring& piece, int width, const Measure& measure) {
    size_t low = 0, high = piece.size();
    while (low < high) {
        const size_t keep = (low + high + 1) / 2;
        const std::wstring candidate = piece.substr(0, keep / 2) + kEllipsis + piece.substr(piece.size() - (keep - keep / 2));
        if (measure(candidate) <= width)
            low = keep;
        else
            high = keep - 1;
    }
    return piece.substr(0, low / 2) + kEllipsis + piece.substr(piece.size() - (low - low / 2));
}

} // namespace

std::wstring WithoutMarkup(const std::wstring& text) {
    std::wstring shown;
    for (size_t i = 0; i < text.size();) {
        if (TagAt(text, i)) {
            i = TagEnd(text, i);
            continue;
        }
        shown += text[i++];
    }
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
        for (const std::wstring& word : Words(text.substr(start, end - start))) {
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
