/*
 * Scans XML fed in pieces and reports each start tag to a visitor, with its namespace resolved,
 * without building a tree. feed keeps unfinished bytes in pending_, and construct sends each '<'
 * to startTag or endTag, or skips a comment, processing instruction or CDATA section. enter and
 * leave keep the open names, the namespace bindings and the count each element declared. Status
 * leaves Reading for Done when the root closes, for Stopped when the visitor says so, or for
 * Broken, and after that it no longer changes.
 */
#include "office/XmlStartTags.h"

#include <optional>

namespace dw::office {

namespace {

// Past this, a tag, comment or processing instruction is taken for garbage: the document
// cannot be told. Callers feed pieces smaller than this, so a long tag is looked at a few
// times at most.
constexpr std::size_t kLongestConstruct = 4 * 1024 * 1024;
constexpr std::size_t kDeepest = 10000;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// An attribute's value with the five predefined entities replaced; other references stay as
// written.
std::string unescaped(std::string_view value) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(value.size());
    // Replacements are not scanned again: "&amp;lt;" becomes "&lt;", because i jumps to the
    // entity's last character before the loop's own step.
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (value.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += value[i];
    }
    return out;
}

}  // namespace

// A trailing '/' marks an empty element, and the name runs to the first space. Each attribute is a
// name, '=' and a quoted value, with spaces allowed around the '='. Example: a:b x = "1"/ gives
// the name a:b, empty, and x with the value 1.
std::optional<XmlStartTags::ParsedTag> XmlStartTags::parseTag(std::string_view tag) {
    ParsedTag parsed;
    if (!tag.empty() && tag.back() == '/') {
        parsed.empty = true;
        tag.remove_suffix(1);
    }
    std::size_t i = 0;
    while (i < tag.size() && !isSpace(tag[i]))
        ++i;
    parsed.name = tag.substr(0, i);
    if (parsed.name.empty())
        return std::nullopt;
    while (true) {
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i == tag.size())
            return parsed;
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !isSpace(tag[i]))
            ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (name.empty() || i + 1 >= tag.size() || tag[i] != '=')
            return std::nullopt;
        ++i;
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (i == tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return std::nullopt;
        const std::size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        parsed.attributes.emplace_back(name, unescaped(tag.substr(i + 1, close - i - 1)));
        i = close + 1;
        // A value must be followed by a space or the end, so x="1"y="2" is refused.
        if (i < tag.size() && !isSpace(tag[i]))
            return std::nullopt;
    }
}

std::string_view XmlStartTag::attribute(std::string_view name) const {
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return value;
    }
    return {};
}

// at counts the bytes used up; a construct whose end has not arrived (used 0) stays from its '<'
// on and is tried again with the next piece.
XmlStartTags::Status XmlStartTags::feed(std::string_view bytes) {
    if (status_ != Status::Reading)
        return status_;
    pending_.append(bytes);
    std::size_t at = 0;
    while (status_ == Status::Reading) {
        const std::size_t open = pending_.find('<', at);
        if (open == std::string::npos) {
            at = pending_.size();  // text: nothing in it matters here
            break;
        }
        const std::size_t used = construct(open);
        at = used == 0 ? open : open + used;
        if (used == 0)
            break;
    }
    pending_.erase(0, at);
    // Only the bytes still waiting count against the limit, so one unfinished tag or comment
    // longer than kLongestConstruct breaks the document.
    if (status_ == Status::Reading && pending_.size() > kLongestConstruct)
        status_ = Status::Broken;
    return status_;
}

XmlStartTags::Status XmlStartTags::finish() {
    if (status_ == Status::Reading)
        status_ = Status::Broken;  // the root element never ended
    return status_;
}

// Returns how many bytes from at the construct takes, or 0 when its end has not arrived yet; a
// construct that breaks the document returns 1.
std::size_t XmlStartTags::construct(std::size_t at) {
    const std::string_view rest = std::string_view(pending_).substr(at);
    const auto through = [&](std::string_view end, std::size_t from) -> std::size_t {
        const std::size_t found = rest.find(end, from);
        return found == std::string_view::npos ? 0 : found + end.size();
    };
    if (rest.size() < 2)
        return 0;
    if (rest[1] == '?')
        return through("?>", 2);
    if (rest[1] == '/')
        return endTag(at);
    if (rest[1] != '!')
        return startTag(at);
    for (const std::string_view opening :
         {std::string_view("<!--"), std::string_view("<![CDATA[")}) {
        // Example: "<!-" could still become "<!--", so it waits for more, while "<!x" matches
        // neither opening and breaks the document.
        if (rest.size() < opening.size() && opening.starts_with(rest))
            return 0;
        if (rest.starts_with(opening))
            return through(opening == "<!--" ? "-->" : "]]>", opening.size());
    }
    // A document type may declare entities that change what follows: cannot tell.
    status_ = Status::Broken;
    return 1;
}

// The tag ends at the first '>' that is not inside a quoted value; when there is none yet, 0 asks
// for more bytes.
std::size_t XmlStartTags::startTag(std::size_t at) {
    char quote = 0;
    for (std::size_t i = at + 1; i < pending_.size(); ++i) {
        const char c = pending_[i];
        if (c == '<') {
            status_ = Status::Broken;  // never inside a tag, not even in a value
            return 1;
        }
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            std::optional<ParsedTag> tag =
                parseTag(std::string_view(pending_).substr(at + 1, i - at - 1));
            if (!tag || !enter(std::move(*tag)))
                status_ = status_ == Status::Reading ? Status::Broken : status_;
            return i - at + 1;
        }
    }
    return 0;
}

std::size_t XmlStartTags::endTag(std::size_t at) {
    const std::size_t close = pending_.find('>', at + 2);
    if (close == std::string::npos)
        return 0;
    const std::string_view name =
        trimmed(std::string_view(pending_).substr(at + 2, close - at - 2));
    // The name must match the innermost open element as written, prefix included, once spaces are
    // trimmed; an end tag with nothing open also breaks the document.
    if (open_.empty() || open_.back() != name) {
        status_ = Status::Broken;
        return 1;
    }
    leave();
    return close - at + 1;
}

bool XmlStartTags::enter(ParsedTag tag) {
    if ((rootSeen_ && open_.empty()) || open_.size() >= kDeepest)
        return false;
    std::size_t declared = 0;
    for (const auto& [name, value] : tag.attributes) {
        // Bindings are added before the element's own prefix is resolved, so an element's
        // declarations apply to its own name. "xmlns" binds the empty prefix and "xmlns:p" binds
        // p.
        if (name == "xmlns" || name.starts_with("xmlns:")) {
            bindings_.emplace_back(name.size() > 5 ? std::string(name.substr(6)) : std::string(),
                                   value);
            ++declared;
        }
    }
    declared_.push_back(declared);
    open_.emplace_back(tag.name);
    rootSeen_ = true;
    const std::size_t colon = tag.name.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : tag.name.substr(0, colon);
    const std::optional<std::string_view> ns = namespaceOf(prefix);
    if (!ns)
        return false;  // an unbound prefix
    const XmlStartTag start{*ns,
                            colon == std::string_view::npos ? tag.name : tag.name.substr(colon + 1),
                            std::move(tag.attributes)};
    // A visitor that returns false stops the scan, but the tag still counts as entered.
    if (!visitor_(start))
        status_ = Status::Stopped;
    if (tag.empty)
        leave();
    return true;
}

// declared_ holds one count for each open element, so only the bindings this element added are
// removed; a Stopped scan stays Stopped.
void XmlStartTags::leave() {
    bindings_.resize(bindings_.size() - declared_.back());
    declared_.pop_back();
    open_.pop_back();
    if (open_.empty() && status_ == Status::Reading)
        status_ = Status::Done;
}

// The search runs from the latest binding, so the innermost one wins. The xml prefix is fixed, no
// prefix without a default binding gives the empty namespace, and an unbound prefix gives nothing.
std::optional<std::string_view> XmlStartTags::namespaceOf(std::string_view prefix) const {
    if (prefix == "xml")
        return std::string_view("http://www.w3.org/XML/1998/namespace");
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        if (it->first == prefix)
            return std::string_view(it->second);
    }
    if (prefix.empty())
        return std::string_view();  // no default namespace: in none
    return std::nullopt;
}

}  // namespace dw::office
