#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dw::office {

// One start tag: its element's namespace and local name, and its attributes as written
// (name with its prefix, value with the predefined entities replaced).
struct XmlStartTag {
    std::string_view ns;  // empty: in no namespace
    std::string_view local;
    std::vector<std::pair<std::string_view, std::string>> attributes;

    // The value of the attribute of that name as written; empty when it has none.
    std::string_view attribute(std::string_view name) const;
};

// The start tags of an XML document with their names resolved against the namespaces in
// scope (default namespaces too), read as its bytes come: enough XML to tell which elements a
// document part holds, in memory bounded by its longest tag and its depth. Anything it cannot
// be sure of (a DOCTYPE, which may declare entities; an unbound prefix; tags that do not
// match) makes the document Broken: a caller then cannot tell.
class XmlStartTags {
  public:
    enum class Status { Reading, Stopped, Broken, Done };
    // Called for each start tag; false stops the reading.
    using Visitor = std::function<bool(const XmlStartTag&)>;

    explicit XmlStartTags(Visitor visitor) : visitor_(std::move(visitor)) {}

    // Reads more of the document; Done once its root element has ended.
    Status feed(std::string_view bytes);
    // The bytes have ended: Done when the root element had, else Broken.
    Status finish();
    Status status() const { return status_; }

  private:
    struct ParsedTag {
        std::string_view name;
        std::vector<std::pair<std::string_view, std::string>> attributes;
        bool empty = false;
    };
    // The inside of a start tag ("p:sldId id='256' r:id='rId2'/"); nothing when it is not one.
    static std::optional<ParsedTag> parseTag(std::string_view tag);

    // One construct at the front of pending_ from at; how many bytes it took, or 0 when more
    // bytes are needed.
    std::size_t construct(std::size_t at);
    std::size_t startTag(std::size_t at);
    std::size_t endTag(std::size_t at);
    // A start tag's element opened (and closed again when it is empty); false when it cannot
    // be (a second root, too deep, an unbound prefix).
    bool enter(ParsedTag tag);
    void leave();
    std::optional<std::string_view> namespaceOf(std::string_view prefix) const;

    Visitor visitor_;
    Status status_ = Status::Reading;
    std::string pending_;
    bool rootSeen_ = false;
    std::vector<std::string> open_;  // the qualified names of the elements open
    // The namespaces declared, innermost last, and how many each open element declared.
    std::vector<std::pair<std::string, std::string>> bindings_;
    std::vector<std::size_t> declared_;
};

}  // namespace dw::office
