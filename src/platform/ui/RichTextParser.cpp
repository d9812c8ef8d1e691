/*
 * Splits markup into runs of text and sprites, each carrying its complete style. One pass collects
 * plain characters in pending and keeps a stack of open tags; the top entry is the style in force.
 * Text must be flushed before the stack changes, or it would take the style of the tag that
 * follows it. A tag that is unknown, malformed or closes nothing stays in the text as written, and
 * tags still open at the end simply apply to the rest.
 */
#include "RichTextParser.h"

#include <charconv>
#include <cstdlib>

namespace updraft {
namespace {

// One open tag. The span holds the whole style, including what the outer tags set, so reading the
// current style needs only the top of the stack.
struct Style {
    enum class Kind { Color, Bold, Italic, Size, Link } kind;
    TextSpan span; // the style in force after this tag opened
};

// Removes one pair of quotes, and only if both ends carry the same kind; a lone quote stays and
// makes the later number or colour parse fail.
std::string_view trimQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The whole text must be a number: "12px", an empty value and one too large for int give nothing.
// A minus sign is accepted, so callers check the range.
std::optional<int> parseInt(std::string_view v) {
    int value = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (error != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return value;
}

// Attribute `name=value` inside a tag body such as `sprite index=0 color="#1CEBFF"`.
std::optional<std::string_view> attribute(std::string_view body, std::string_view name) {
    size_t pos = 0;
    while ((pos = body.find(name, pos)) != std::string_view::npos) {
        // The name must open the body or follow a space, and be followed directly by '=', so the
        // tail of a longer word is not taken for the attribute.
        bool startsWord = pos == 0 || body[pos - 1] == ' ';
        size_t eq = pos + name.size();
        if (startsWord && eq < body.size() && body[eq] == '=') {
            size_t start = eq + 1, end = start;
            if (start < body.size() && (body[start] == '"' || body[start] == '\'')) {
                end = body.find(body[start], start + 1);
                // An opening quote without its partner makes the attribute count as absent.
                if (end == std::string_view::npos) return std::nullopt;
                return body.substr(start + 1, end - start - 1);
            }
            end = body.find(' ', start);
            return body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        }
        // Not a real match, so the search goes on behind it.
        pos = eq;
    }
    return std::nullopt;
}

} // namespace

std::optional<Color> parseHexColor(std::string_view text) {
    text = trimQuotes(text);
    // Seven characters are '#' and six colour digits; nine add two digits of alpha.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (text.size() == 7) return Color::fromHex(value);
    // The first pair of digits is red and the last is alpha: "#FF000080" gives red 255/255 = 1 and
    // alpha 128/255, about 0.5.
    return Color{((value >> 24) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                 (value & 0xFF) / 255.0f};
}

RichText parseRichText(std::string_view markup) {
    RichText out;
    std::vector<Style> stack;
    TextSpan base;
    auto current = [&]() -> const TextSpan& { return stack.empty() ? base : stack.back().span; };
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        // The span is a copy of the current style with the text put in; sprite -1 marks it as
        // text.
        TextSpan span = current();
        span.text = std::move(pending);
        span.sprite = -1;
        out.spans.push_back(std::move(span));
        pending.clear();
    };
    auto close = [&](Style::Kind kind) {
        // Closes the innermost open tag of this kind; false when none is open.
        for (size_t i = stack.size(); i-- > 0;)
            if (stack[i].kind == kind) {
                // The text so far was written under the closing tag, so it is emitted before the
                // stack shrinks.
                flush();
                // Tags opened inside it keep their own style but lose this one's: rebuild them.
                std::vector<Style> reopened(stack.begin() + static_cast<std::ptrdiff_t>(i) + 1, stack.end());
                stack.resize(i);
                // In "<color=#FF0000><b>x</color>y" the bold entry is rebuilt on the base style,
                // so y is bold but no longer red. Going from the outside in lets each entry build
                // on the one just pushed.
                for (auto& s : reopened) {
                    TextSpan span = current();
                    const TextSpan& was = s.span;
                    switch (s.kind) {
                    case Style::Kind::Color:
                        span.color = was.color;
                        span.hasColor = true;
                        break;
                    case Style::Kind::Bold: span.bold = true; break;
                    // Italic has no setting in the span; it is kept on the stack so that its
                    // closing tag finds a partner.
                    case Style::Kind::Italic: break;
                    case Style::Kind::Size:
                        span.sizeScale = was.sizeScale;
                        span.absoluteSize = was.absoluteSize;
                        break;
                    case Style::Kind::Link: span.link = was.link; break;
                    }
                    stack.push_back({s.kind, span});
                }
                return true;
            }
        return false;
    };

    size_t i = 0;
    while (i < markup.size()) {
        char c = markup[i];
        size_t end = c == '<' ? markup.find('>', i + 1) : std::string_view::npos;
        // A '<' is plain text if no '>' follows or another '<' comes first. In "a < b <b>c" the
        // first one is kept as a character and the second opens the tag.
        if (c != '<' || end == std::string_view::npos || markup.find('<', i + 1) < end) {
            pending += c;
            ++i;
            continue;
        }
        std::string_view tag = markup.substr(i + 1, end - i - 1);
        std::string_view whole = markup.substr(i, end - i + 1);
        bool understood = true;
        if (tag == "b" || tag == "i") {
            flush();
            TextSpan span = current();
            if (tag == "b") span.bold = true;
            stack.push_back({tag == "b" ? Style::Kind::Bold : Style::Kind::Italic, span});
        } else if (tag == "/b") {
            // When nothing of the kind is open, close() returns false and the tag is shown as
            // text.
            understood = close(Style::Kind::Bold);
        } else if (tag == "/i") {
            understood = close(Style::Kind::Italic);
        } else if (tag == "/color") {
            understood = close(Style::Kind::Color);
        } else if (tag == "/size") {
            understood = close(Style::Kind::Size);
        } else if (tag == "/link") {
            understood = close(Style::Kind::Link);
        } else if (tag.rfind("color=", 0) == 0) {
            if (auto color = parseHexColor(tag.substr(6))) {
                flush();
                TextSpan span = current();
                span.color = *color;
                span.hasColor = true;
                stack.push_back({Style::Kind::Color, span});
            } else {
                understood = false;
            }
        } else if (tag.rfind("size=", 0) == 0) {
            std::string_view value = trimQuotes(tag.substr(5));
            bool percent = !value.empty() && value.back() == '%';
            if (percent) value.remove_suffix(1);
            auto number = parseInt(value);
            // Zero, negative and unreadable sizes leave the tag in the text.
            if (number && *number > 0) {
                flush();
                TextSpan span = current();
                if (percent) {
                    // "150%" gives a scale of 1.5. It replaces an outer percentage instead of
                    // multiplying it, and drops an absolute size set outside.
                    span.sizeScale = static_cast<float>(*number) / 100.0f;
                    span.absoluteSize.reset();
                } else {
                    span.absoluteSize = static_cast<float>(*number);
                }
                stack.push_back({Style::Kind::Size, span});
            } else {
                understood = false;
            }
        } else if (tag.rfind("link=", 0) == 0) {
            std::string_view id = trimQuotes(tag.substr(5));
            flush();
            TextSpan span = current();
            // Taken before the id is appended, so the number is the id's index in links. Repeated
            // ids get separate entries.
            span.link = static_cast<int>(out.links.size());
            out.links.emplace_back(id);
            stack.push_back({Style::Kind::Link, span});
        } else if (tag.rfind("sprite", 0) == 0) {
            std::optional<int> index;
            // Two spellings are read: "sprite=3" and "sprite index=3". Other words that begin with
            // sprite leave the index empty and are kept as text.
            if (tag.size() > 7 && tag[6] == '=')
                index = parseInt(trimQuotes(tag.substr(7)));
            else if (tag.size() > 6 && tag[6] == ' ')
                if (auto v = attribute(tag, "index")) index = parseInt(trimQuotes(*v));
            if (index && *index >= 0) {
                flush();
                // A sprite needs no closing tag, so its span goes straight to the output and the
                // stack is untouched. It inherits the current style, and an unreadable colour
                // attribute leaves the inherited colour in place.
                TextSpan span = current();
                span.text.clear();
                span.sprite = *index;
                if (auto v = attribute(tag, "color"))
                    if (auto color = parseHexColor(*v)) {
                        span.color = *color;
                        span.hasColor = true;
                    }
                out.spans.push_back(span);
            } else {
                understood = false;
            }
        } else {
            understood = false;
        }
        // Added with its brackets and without a flush, so it joins the text around it in a single
        // span.
        if (!understood) pending += whole;
        i = end + 1;
    }
    flush();
    return out;
}

std::string stripRichText(std::string_view markup) {
    std::string plain;
    // Sprite spans have empty text and add nothing, while tags that were not understood remain
    // visible. The loop's reference to spans keeps the whole temporary result alive.
    for (auto& span : parseRichText(markup).spans) plain += span.text;
    return plain;
}

} // namespace updraft
