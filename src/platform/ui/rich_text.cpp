/*
 * Turns marked-up text into styled runs, or into bare text, by way of the same tokens. Tokenise
 * cuts the text into plain stretches and known tags, then links closing tags to opening ones by
 * index. ParseRichText walks the tokens with a list of the tags in force; StripRichText drops the
 * linked tags. Tokens hold views into the caller's text, which must outlive them; the results are
 * copies.
 */
#include "platform/ui/rich_text.h"

#include <charconv>

#include "platform/text/html_color.h"

namespace Kestrel::Engine {
namespace {

enum class TagKind { Bold, Size, Color };

// A tag acts as markup only once `paired` is set; otherwise its source, brackets included, is
// text. `partner` indexes the token vector, so the order must not change after pairing.
struct Token {
    enum class Type { Text, Open, Close } type = Type::Text;
    TagKind kind = TagKind::Bold;
    std::string_view source;
    float size = 0;
    Color color;
    bool paired = false;
    int partner = -1;
};

// Parses the inside of `<...>`; false when it is not one of ours.
bool ParseTag(std::string_view body, Token& t) {
    if (!body.empty() && body.front() == '/') {
        body.remove_prefix(1);
        t.type = Token::Type::Close;
        if (body == "b") t.kind = TagKind::Bold;
        else if (body == "size") t.kind = TagKind::Size;
        else if (body == "color") t.kind = TagKind::Color;
        else return false;
        return true;
    }
    t.type = Token::Type::Open;
    if (body == "b") {
        t.kind = TagKind::Bold;
        return true;
    }
    if (body.starts_with("size=")) {
        std::string_view n = body.substr(5);
        float v = 0;
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
        // The whole number must be consumed, so `12px` fails. The form !(v > 0) also turns away
        // NaN, which from_chars can read.
        if (ec != std::errc() || end != n.data() + n.size() || !(v > 0) || v > 1000) return false;
        t.kind = TagKind::Size;
        t.size = v;
        return true;
    }
    if (body.starts_with("color=#")) {
        std::string_view hex = body.substr(6);
        if (hex.size() != 7 && hex.size() != 9) return false;  // #RRGGBB or #RRGGBBAA only
        if (!TryParseHtmlColor(hex, t.color)) return false;
        t.kind = TagKind::Color;
        return true;
    }
    return false;
}

std::vector<Token> Tokenise(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t textStart = 0, i = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textStart) tokens.push_back({Token::Type::Text, TagKind::Bold, text.substr(textStart, end - textStart)});
    };
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            const std::size_t nextOpen = text.find('<', i + 1);
            // A `<` that meets another `<` before any `>` cannot start a tag, so it stays text and
            // the search goes on to the next one.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
                Token t;
                if (ParseTag(text.substr(i + 1, close - i - 1), t)) {
                    flushText(i);
                    t.source = text.substr(i, close - i + 1);
                    tokens.push_back(t);
                    i = textStart = close + 1;
                    continue;
                }
            }
        }
        // An unknown tag gets here too: textStart stays put, so its characters join the
        // surrounding text token.
        ++i;
    }
    flushText(text.size());
    // Pair each closing tag with the nearest open tag of its kind.
    std::vector<int> open;
    for (int k = 0; k < static_cast<int>(tokens.size()); ++k) {
        Token& t = tokens[k];
        if (t.type == Token::Type::Open) {
            open.push_back(k);
        } else if (t.type == Token::Type::Close) {
            // Erasing from the middle leaves tags of other kinds open. For bold, size, x, end
            // bold, y, end size as tokens 0 to 5, token 3 pairs with 0 and token 5 with 1.
            for (int s = static_cast<int>(open.size()) - 1; s >= 0; --s) {
                Token& o = tokens[open[s]];
                if (o.kind != t.kind) continue;
                o.paired = t.paired = true;
                o.partner = k;
                t.partner = open[s];
                open.erase(open.begin() + s);
                break;
            }
        }
    }
    return tokens;
}

}  // namespace

std::vector<RichRun> ParseRichText(std::string_view text, bool markup) {
    std::vector<RichRun> runs;
    // Extends the last run while the style is unchanged, so neighbouring runs differ in style and
    // none is empty. Empty input gives no runs.
    auto append = [&runs](std::string_view s, const RichRun& style) {
        if (s.empty()) return;
        if (runs.empty() || !runs.back().SameStyle(style)) {
            runs.push_back(style);
            runs.back().text.clear();
        }
        runs.back().text.append(s);
    };
    if (!markup) {
        append(text, RichRun{});
        return runs;
    }
    const std::vector<Token> tokens = Tokenise(text);
    std::vector<int> active;  // open, paired tags in force, outermost first
    auto style = [&] {
        RichRun r;
        // Applied from the outside in, so an inner size wins and the outer one returns once it
        // closes: 20 nested in 40 gives 40, 20, 40.
        for (int k : active) {
            const Token& t = tokens[k];
            if (t.kind == TagKind::Bold) r.bold = true;
            else if (t.kind == TagKind::Size) r.size = t.size;
            else {
                r.hasColor = true;
                r.color = t.color;
            }
        }
        return r;
    };
    for (int k = 0; k < static_cast<int>(tokens.size()); ++k) {
        const Token& t = tokens[k];
        if (t.type == Token::Type::Text || !t.paired) {
            append(t.source, style());
        } else if (t.type == Token::Type::Open) {
            active.push_back(k);
        } else {
            // Removed by value, because with crossed tags the one that closes need not be the last
            // in the list.
            std::erase(active, t.partner);
        }
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const Token& t : Tokenise(text))
        if (t.type == Token::Type::Text || !t.paired) out.append(t.source);
    return out;
}

}  // namespace Kestrel::Engine
