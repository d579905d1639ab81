// What the LibreOffice helper reads in a deck's file itself: whether its structure holds any
// slide at all (LibreOffice gives a deck without slides a blank one of its own) and
// encryption markers; and that crafted files cost it neither a crash nor more than a little
// memory.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>

#include "StoredZip.h"
#include "office/DeckContents.h"
#include "support/TempFolder.h"

namespace dw::office {
namespace {

using test::putLittleEndian;
using test::storedZip;

QString fixture(const QString& name) {
    return QDir(QStringLiteral(DW_FIXTURES_DIR)).filePath(name);
}

QByteArray fixtureBytes(const QString& name) {
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const std::string kFlatHead =
    "<?xml version=\"1.0\"?><office:document "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
    "<office:presentation>";
const std::string kFlatTail = "</office:presentation></office:body></office:document>";

TEST(DeckContentsTest, TellsADeckWithoutSlidesInEveryForm) {
    test::TempFolder temp;
    // A PowerPoint 97 deck whose slide list container is turned into a record of another type.
    QByteArray ppt = fixtureBytes(QStringLiteral("deck-4x3.ppt"));
    const QByteArray slideList("\x0F\x00\xF0\x0F", 4);
    ASSERT_EQ(ppt.count(slideList), 1);
    ppt.replace(slideList, QByteArray("\x0F\x00\xEF\x0F", 4));
    const auto flat = [](const std::string& body) {
        return QByteArray::fromStdString(kFlatHead + body + kFlatTail);
    };

    const struct {
        QString path;
        bool noSlides;
    } cases[] = {
        {fixture(QStringLiteral("deck-no-slides.fodp")), true},
        {fixture(QStringLiteral("deck-no-slides.odp")), true},
        {fixture(QStringLiteral("deck-no-slides.pptx")), true},
        {temp.write(QStringLiteral("no-list.ppt"), ppt), true},
        {temp.write(QStringLiteral("thumbnail.fodp"),
                    flat("<presentation:notes><draw:page-thumbnail/></presentation:notes>")),
         true},
        {temp.write(QStringLiteral("other-page.fodp"), flat("<x:page xmlns:x=\"urn:x\"/>")), true},
        // The names a deck gives its parts and prefixes do not matter, only what they are.
        {fixture(QStringLiteral("deck-pages-part.pptx")), false},
        {fixture(QStringLiteral("deck-default-ns.fodp")), false},
        {temp.write(
             QStringLiteral("odd-prefix.fodp"),
             flat("<d:page\nxmlns:d=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"/>")),
         false},
        {fixture(QStringLiteral("deck-16x9.fodp")), false},
        {fixture(QStringLiteral("deck-16x9.odp")), false},
        {fixture(QStringLiteral("deck-16x9.pptx")), false},
        {fixture(QStringLiteral("deck-16x9.ppt")), false},
        {fixture(QStringLiteral("deck-4x3.ppt")), false},
        {fixture(QStringLiteral("deck-big.fodp")), false},
        // Cannot tell: never "no slides".
        {temp.write(QStringLiteral("cut.odp"),
                    fixtureBytes(QStringLiteral("deck-16x9.odp")).left(300)),
         false},
        {temp.write(QStringLiteral("cut.fodp"), flat("").chopped(20)), false},
        {temp.write(QStringLiteral("doctype.fodp"),
                    "<!DOCTYPE x [<!ENTITY p \"<draw:page/>\">]>" + flat("&p;")),
         false},
        {temp.write(QStringLiteral("cut.ppt"), ppt.left(4096)), false},
        {temp.write(QStringLiteral("empty.pptx")), false},
        {temp.write(QStringLiteral("notes.txt"), "just words"), false},
        {temp.file(QStringLiteral("gone.odp")), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holdsNoSlides(test::nativePath(c.path)), c.noSlides) << c.path.toStdString();
    }
}

std::string relationships(const std::string& items) {
    return "<?xml version=\"1.0\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           items + "</Relationships>";
}

std::string relationship(const std::string& type, const std::string& target,
                         const std::string& more = {}) {
    return "<Relationship Id=\"r" + target + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
           more + "/>";
}

const std::string kTransitional =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// A package whose presentation part is main, with this relationship part of its own (none:
// no relationship part at all).
std::string package(const std::string& main, const std::optional<std::string>& mainRelationships,
                    const std::string& types = kTransitional, bool zip64 = false) {
    const std::string name = main.starts_with('/') ? main.substr(1) : main;
    std::vector<std::pair<std::string, std::string>> parts{
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", relationships(relationship(types + "officeDocument", main))},
        {name, "<presentation/>"}};
    if (mainRelationships) {
        const std::size_t slash = name.rfind('/');
        parts.emplace_back(name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels",
                           *mainRelationships);
    }
    return storedZip(parts, zip64);
}

// PowerPoint 2007+ packages: slides are the presentation part's relationships of the slide
// type, transitional or strict, wherever the parts are.
TEST(DeckContentsTest, APackageHoldsTheSlidesItsPresentationRelatesTo) {
    const std::string slide = relationship(kTransitional + "slide", "pages/p1.xml");
    const std::string master = relationship(kTransitional + "slideMaster", "m/m1.xml");
    const auto related = [](const std::string& items) { return relationships(items); };
    const struct {
        const char* what;
        std::string bytes;
        bool noSlides;
    } cases[] = {
        {"a slide", package("deck/main.xml", related(master + slide)), false},
        {"no slide", package("deck/main.xml", related(master)), true},
        {"no relationships", package("deck/main.xml", std::nullopt), true},
        {"strict", package("p.xml", related(relationship(kStrict + "slide", "s.xml")), kStrict),
         false},
        {"strict without", package("p.xml", related(master), kStrict), true},
        {"an absolute name", package("/ppt/p.xml", related(slide)), false},
        {"an absolute name without", package("/ppt/p.xml", related(master)), true},
        {"an external slide",
         package("p.xml", related(relationship(kTransitional + "slide", "http://x",
                                               " TargetMode=\"External\""))),
         true},
        {"prefixed",
         package("p.xml",
                 "<r:Relationships xmlns:r=\"http://schemas.openxmlformats.org/package/"
                 "2006/relationships\"><r:Relationship Type=\"" +
                     kTransitional + "slide\" Target=\"s.xml\"/></r:Relationships>"),
         false},
        {"zip64", package("ppt/presentation.xml", related(master), kTransitional, true), true},
        {"zip64 with a slide", package("ppt/presentation.xml", related(slide), kTransitional, true),
         false},
        // Cannot tell.
        {"cut relationships", package("p.xml", related(master).substr(0, 120)), false},
        {"no presentation part",
         storedZip({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", relationships(master)}}),
         false},
        {"a missing presentation part",
         storedZip({{"[Content_Types].xml", "<Types/>"},
                    {"_rels/.rels",
                     relationships(relationship(kTransitional + "officeDocument", "gone.xml"))}}),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holdsNoSlides(DeckBytes(c.bytes)), c.noSlides) << c.what;
    }
}

// A compound file's header: 512-byte sectors, the allocation table's sectors listed in the
// header (table) and continued from continuation on, the directory from directory on.
std::string compoundHeader(std::uint32_t tableSectors, std::vector<std::uint32_t> table,
                           std::uint32_t continuation, std::uint32_t directory) {
    std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.resize(0x18, '\0');
    putLittleEndian(header, 0x3E, 2);
    putLittleEndian(header, 3, 2);
    putLittleEndian(header, 0xFFFE, 2);
    putLittleEndian(header, 9, 2);
    putLittleEndian(header, 6, 2);
    header.resize(0x2C, '\0');
    putLittleEndian(header, tableSectors, 4);
    putLittleEndian(header, directory, 4);
    putLittleEndian(header, 0, 4);
    putLittleEndian(header, 4096, 4);
    putLittleEndian(header, 0xFFFFFFFE, 4);
    putLittleEndian(header, 0, 4);
    putLittleEndian(header, continuation, 4);
    putLittleEndian(header, 0, 4);
    table.resize(109, 0xFFFFFFFF);
    for (const std::uint32_t id : table)
        putLittleEndian(header, id, 4);
    return header;
}

void putAt(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::string four;
    putLittleEndian(four, value, 4);
    bytes.replace(at, 4, four);
}

// Crafted compound files and markers: an answer, never a read past the end, a hang or memory
// out of proportion (bench/run sniff measures that on 16 MB files).
TEST(DeckContentsTest, CraftedCompoundFilesAreReadWithinTheirBounds) {
    // A current-user record's head two bytes before the end of a 1,030-byte file.
    std::string shortFile = compoundHeader(0, {}, 0xFFFFFFFE, 0);
    shortFile.resize(1030, '\0');
    shortFile.replace(1024, 4, std::string("\x00\x00\xF6\x0F", 4));
    // Continuation sectors of the table that name themselves next, forever.
    std::string loopingList = compoundHeader(0xFFFFFFFF, {}, 1, 0);
    loopingList.resize(64 * 1024, '\0');
    putAt(loopingList, 512 + 512 + 508, 1);
    // A directory whose chain comes back to itself.
    std::string loopingChain = compoundHeader(1, {0}, 0xFFFFFFFE, 1);
    loopingChain.resize(64 * 1024, '\0');
    putAt(loopingChain, 512 + 4, 1);
    // Tables naming sectors past the end.
    std::string pastTheEnd = compoundHeader(1, {0x7FFFFFFF}, 0xFFFFFFFE, 0x7FFFFFF0);
    pastTheEnd.resize(2048, '\0');
    for (const std::string* bytes : {&shortFile, &loopingList, &loopingChain, &pastTheEnd}) {
        EXPECT_FALSE(holdsNoSlides(DeckBytes(*bytes)));
        EXPECT_FALSE(looksEncrypted(DeckBytes(*bytes)));
    }
}

TEST(DeckContentsTest, EncryptionMarkersAreFoundWhereverTheyLie) {
    std::string wide;
    for (const char c : std::string("EncryptedPackage")) {
        wide += c;
        wide += '\0';
    }
    const std::string atom("\x00\x00\xF6\x0F\x1C\x00\x00\x00\x14\x00\x00\x00\xDF\xC4\xD1\xF3", 16);
    const std::string magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Across the pieces a file is read in (a megabyte), and at its very end.
    const std::size_t piece = 1024 * 1024;
    for (const std::string& marker : {wide, atom}) {
        for (const std::size_t at : {std::size_t{512}, piece - 5, piece + piece - marker.size()}) {
            std::string bytes = magic + std::string(at - magic.size(), '\0') + marker;
            EXPECT_TRUE(looksEncrypted(DeckBytes(bytes))) << at;
            bytes.pop_back();
            EXPECT_FALSE(looksEncrypted(DeckBytes(bytes))) << at;
        }
    }
    EXPECT_FALSE(looksEncrypted(test::nativePath(fixture(QStringLiteral("deck-16x9.ppt")))));
}

}  // namespace
}  // namespace dw::office
