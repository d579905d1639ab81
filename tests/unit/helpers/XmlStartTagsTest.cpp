// The XML the helper reads of a deck's parts: start tags with their namespaces resolved
// (default namespaces too), the same however the bytes come, and "cannot tell" for anything
// it cannot be sure of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/XmlStartTags.h"

namespace dw::office {
namespace {

using Status = XmlStartTags::Status;

// "{namespace}local" of each start tag and the attribute "a" where it has one, and the status
// the document ends in, fed piece bytes at a time.
std::pair<std::vector<std::string>, Status> read(const std::string& xml, std::size_t piece) {
    // Each entry is "{ns}local", with "=value" appended only when attribute a is present and
    // non-empty.
    std::vector<std::string> seen;
    XmlStartTags tags([&](const XmlStartTag& tag) {
        std::string name = "{" + std::string(tag.ns) + "}" + std::string(tag.local);
        if (const std::string_view a = tag.attribute("a"); !a.empty())
            name += "=" + std::string(a);
        seen.push_back(name);
        // Returning false for a tag named stop asks the reader to end, which the status then
        // reports as Stopped.
        return tag.local != "stop";
    });
    // Feeding stops as soon as the status leaves Reading, so no bytes are passed after Done,
    // Stopped or Broken. The last piece may be shorter than piece.
    for (std::size_t at = 0; at < xml.size() && tags.status() == Status::Reading; at += piece)
        tags.feed(std::string_view(xml).substr(at, piece));
    // finish is called only while the status is still Reading, to settle whether the input ended
    // cleanly; otherwise the status already reached is kept.
    return {seen, tags.status() == Status::Reading ? tags.finish() : tags.status()};
}

TEST(XmlStartTagsTest, ResolvesNamespacesWhateverPiecesTheBytesComeIn) {
    using Names = std::vector<std::string>;
    const struct {
        const char* what;
        std::string xml;
        Names names;
        Status status;
    } cases[] = {
        {"prefixes and defaults",
         "<?xml version='1.0'?><!-- <x:no/> --><r xmlns='urn:d' xmlns:p='urn:p'><p:a/>"
         "<b xmlns='urn:e'><c/></b><d xmlns=''/><![CDATA[<p:no/>]]></r>",
         {"{urn:d}r", "{urn:p}a", "{urn:e}b", "{urn:e}c", "{}d"},
         Status::Done},
        {"a prefix bound again inside",
         "<p:r xmlns:p='urn:1'><p:a xmlns:p='urn:2'><p:b/></p:a><p:c/></p:r>",
         {"{urn:1}r", "{urn:2}a", "{urn:2}b", "{urn:1}c"},
         Status::Done},
        {"attribute values with entities, quotes and '>'",
         "<r a=\"x&amp;y&lt;\"><s a='1>2' b=\"it's\"/></r>",
         {"{}r=x&y<", "{}s=1>2"},
         Status::Done},
        {"spaces in tags", "<r\n a = 'v' \t><e\n/></r >", {"{}r=v", "{}e"}, Status::Done},
        {"stopped by the visitor", "<r><stop/><after/></r>", {"{}r", "{}stop"}, Status::Stopped},
        {"cut short", "<r><a/>", {"{}r", "{}a"}, Status::Broken},
        {"a tag cut short", "<r><a b='", {"{}r"}, Status::Broken},
        {"a document type", "<!DOCTYPE r [<!ENTITY e 'x'>]><r/>", {}, Status::Broken},
        {"an unbound prefix", "<r><q:a/></r>", {"{}r"}, Status::Broken},
        {"end tags that do not match", "<r><a></b></r>", {"{}r", "{}a"}, Status::Broken},
        {"a second root", "<r/><s/>", {"{}r"}, Status::Done},
        {"'<' in a value", "<r a='<'/>", {}, Status::Broken},
        {"an attribute without a value", "<r a/>", {}, Status::Broken},
    };
    for (const auto& c : cases) {
        // Each case runs in pieces of one byte, three bytes and the whole text, so a tag, entity
        // or namespace declaration split at any point must give the same names and status.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, c.xml.size()}) {
            EXPECT_EQ(read(c.xml, piece), std::pair(c.names, c.status))
                << c.what << ", in pieces of " << piece;
        }
    }
}

TEST(XmlStartTagsTest, ATagLongerThanAnyDeckHasIsNotReadToItsEnd) {
    XmlStartTags tags([](const XmlStartTag&) { return true; });
    // An attribute value is opened and never closed, then fed 1 MiB at a time for up to eight
    // pieces. The reader is expected to give up as Broken within those 8 MiB rather than keep
    // buffering.
    const std::string piece(1024 * 1024, 'x');
    tags.feed("<r a='");
    Status status = Status::Reading;
    for (int i = 0; i < 8 && status == Status::Reading; ++i)
        status = tags.feed(piece);
    EXPECT_EQ(status, Status::Broken);
}

}  // namespace
}  // namespace dw::office
