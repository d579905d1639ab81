#include "office/DeckContents.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "office/CompoundFile.h"
#include "office/LittleEndian.h"
#include "office/XmlStartTags.h"
#include "office/ZipPackage.h"

namespace dw::office {
namespace {

const std::string_view kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const std::string_view kZipMagic("PK\x03\x04", 4);

constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kDrawNs = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// Relationship types, transitional and strict.
constexpr std::string_view kTransitionalTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kStrictTypes =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// A document part unpacked to more than this is not looked at further: cannot tell.
constexpr std::uint64_t kMostPartBytes = 256u * 1024 * 1024;

std::string head(const DeckBytes& bytes) {
    std::string buffer;
    return std::string(bytes.read(0, 8, buffer));
}

// Whether a relationship is one of that type (its last word: "slide", "officeDocument").
bool isRelationship(const XmlStartTag& tag, std::string_view type) {
    if (tag.ns != kRelationshipsNs || tag.local != "Relationship" ||
        tag.attribute("TargetMode") == "External")
        return false;
    const std::string_view given = tag.attribute("Type");
    for (const std::string_view base : {kTransitionalTypes, kStrictTypes}) {
        if (given.size() == base.size() + type.size() && given.starts_with(base) &&
            given.ends_with(type))
            return true;
    }
    return false;
}

// Reads a part of the package through tags; the reader's status when it is done with it.
XmlStartTags::Status readPart(const ZipPackage& zip, std::string_view name, XmlStartTags& tags) {
    const ZipPackage::Read read = zip.read(
        name,
        [&](std::string_view piece) { return tags.feed(piece) == XmlStartTags::Status::Reading; },
        kMostPartBytes);
    if (read == ZipPackage::Read::Failed)
        return XmlStartTags::Status::Broken;
    return read == ZipPackage::Read::Whole ? tags.finish() : tags.status();
}

// The package's presentation part: the target of its officeDocument relationship.
std::optional<std::string> mainPart(const ZipPackage& zip) {
    std::optional<std::string> target;
    XmlStartTags tags([&](const XmlStartTag& tag) {
        if (isRelationship(tag, "officeDocument"))
            target = std::string(tag.attribute("Target"));
        return !target;
    });
    readPart(zip, "_rels/.rels", tags);
    if (target && target->starts_with('/'))
        target->erase(0, 1);
    return target;
}

// A PowerPoint 2007+ package holds slides where its presentation part has a relationship of
// the slide type: the part's name does not matter. Nothing when it cannot tell.
std::optional<bool> ooxmlHoldsNoSlides(const ZipPackage& zip) {
    const std::optional<std::string> part = mainPart(zip);
    if (!part || part->empty() || !zip.has(*part))
        return std::nullopt;
    const std::size_t slash = part->rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : part->substr(0, slash + 1);
    const std::string relationships = folder + "_rels/" + part->substr(folder.size()) + ".rels";
    if (!zip.has(relationships))
        return true;  // a presentation part that names no other part: no slide either
    bool slide = false;
    XmlStartTags tags([&](const XmlStartTag& tag) {
        slide = isRelationship(tag, "slide");
        return !slide;
    });
    const XmlStartTags::Status status = readPart(zip, relationships, tags);
    if (slide)
        return false;
    return status == XmlStartTags::Status::Done ? std::optional<bool>(true) : std::nullopt;
}

// An OpenDocument presentation's body, read as it comes: whether it has a page.
struct OdfPages {
    bool presentation = false;
    bool page = false;
    XmlStartTags tags{[this](const XmlStartTag& tag) {
        presentation = presentation || (tag.ns == kOfficeNs && tag.local == "presentation");
        page = tag.ns == kDrawNs && tag.local == "page";
        return !page;
    }};

    // Only a presentation read to its end without a page holds none.
    bool holdsNone(XmlStartTags::Status status) const {
        return status == XmlStartTags::Status::Done && presentation && !page;
    }
};

bool odfHoldsNoPages(const ZipPackage& zip) {
    OdfPages pages;
    return pages.holdsNone(readPart(zip, "content.xml", pages.tags));
}

bool flatOdfHoldsNoPages(const DeckBytes& bytes) {
    OdfPages pages;
    bytes.find(0, [&](std::string_view piece) {
        return pages.tags.feed(piece) != XmlStartTags::Status::Reading;
    });
    return pages.holdsNone(pages.tags.finish());
}

// A PowerPoint 97 deck holds no slide when its document stream has a document container but
// no slide list: the SlideListWithText container for slides (version 15, instance 0, type
// 0x0FF0) with at least one record inside. A file written for PowerPoint 95 and 97 at once
// keeps a stream of each format; it has slides when any has a slide list. Sectors come one at
// a time; the end of the one before is kept so that a record header cut in two is found.
bool pptHoldsNoSlideList(const CompoundFile& file) {
    const std::string_view documentHead("\x0F\x00\xE8\x03", 4);
    const std::string_view slideListHead("\x0F\x00\xF0\x0F", 4);
    bool document = false;
    for (const CompoundFile::Stream& stream : file.streams("PowerPoint Document")) {
        std::string window;
        const auto search = file.findIn(stream, [&](std::string_view sector) {
            window.append(sector);
            document = document || window.find(documentHead) != std::string::npos;
            for (std::size_t at = window.find(slideListHead); at != std::string::npos;
                 at = window.find(slideListHead, at + 1)) {
                if (at + 8 <= window.size() && littleEndian32(window, at + 4) >= 8)
                    return true;
            }
            window.erase(0, window.size() - std::min<std::size_t>(window.size(), 7));
            return false;
        });
        if (search != CompoundFile::Search::Absent)
            return false;  // a slide list, or a stream that cannot be told
    }
    return document;
}

}  // namespace

bool looksEncrypted(const DeckBytes& bytes) {
    if (!head(bytes).starts_with(kOleMagic))
        return false;
    std::string wide;  // "EncryptedPackage" as a UTF-16 directory name
    for (const char c : std::string_view("EncryptedPackage")) {
        wide += c;
        wide += '\0';
    }
    // CurrentUserAtom: record type 0x0FF6, its length, then size 0x14 and the token 0xF3D1C4DF
    // of an encrypted document.
    const std::string_view atomHead("\x00\x00\xF6\x0F", 4);
    const std::string_view token("\x14\x00\x00\x00\xDF\xC4\xD1\xF3", 8);
    return bytes.find(wide.size() - 1, [&](std::string_view piece) {
        if (piece.find(wide) != std::string_view::npos)
            return true;
        for (std::size_t at = piece.find(atomHead); at != std::string_view::npos;
             at = piece.find(atomHead, at + 1)) {
            if (piece.size() >= at + 8 + token.size() &&
                piece.substr(at + 8, token.size()) == token)
                return true;
        }
        return false;
    });
}

bool looksEncrypted(const std::string& path) {
    const std::optional<DeckBytes> bytes = DeckBytes::ofFile(path);
    return bytes && looksEncrypted(*bytes);
}

bool holdsNoSlides(const DeckBytes& bytes) {
    const std::string start = head(bytes);
    if (start.starts_with(kZipMagic)) {
        const std::optional<ZipPackage> zip = ZipPackage::open(bytes);
        if (!zip)
            return false;
        if (zip->has("[Content_Types].xml"))
            return ooxmlHoldsNoSlides(*zip).value_or(false);
        return odfHoldsNoPages(*zip);
    }
    if (start.starts_with(kOleMagic)) {
        const std::optional<CompoundFile> file = CompoundFile::open(bytes);
        return file && pptHoldsNoSlideList(*file);
    }
    return flatOdfHoldsNoPages(bytes);
}

bool holdsNoSlides(const std::string& path) {
    const std::optional<DeckBytes> bytes = DeckBytes::ofFile(path);
    return bytes && holdsNoSlides(*bytes);
}

}  // namespace dw::office
