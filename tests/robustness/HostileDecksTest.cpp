// Decks made to attack the program that opens them, through dapplewick-cli with LibreOffice:
// an auto-run macro must never run, pictures linked from the network must never be fetched,
// and hostile file names reach LibreOffice intact.
//
// The decks (tests/fixtures/robustness, made by generate.sh) were checked against a plain
// LibreOffice with macros allowed: it runs the macro and fetches the pictures.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

#include "JpegTestSupport.h"
#include "RobustnessSupport.h"
#include "support/TempFolder.h"

namespace dw::test {
namespace {

using namespace Qt::StringLiterals;

// Every fixture path below is this build-time folder joined to a file name with "/", so the tests
// read the committed decks in place rather than copies.
const QString kFixtures = QStringLiteral(DW_ROBUSTNESS_FIXTURES);
constexpr int kLinkPort = 47391;  // fixed in linked.odp and linked.pptx (make_decks.py)

// A TCP listener on 127.0.0.1 that counts the connections it is offered.
class ConnectionCounter {
  public:
    // On a failed bind or listen the socket is closed and fd_ set to -1, so listening() is false
    // and no thread starts; a port of 0 lets the kernel pick one, read back into port_ by
    // getsockname.
    explicit ConnectionCounter(int port) {
        // SOCK_CLOEXEC keeps this descriptor out of the converter processes started while the
        // counter lives.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 16) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The accept thread polls in 50 ms slices so it notices stop_ within about 50 ms; each
        // connection is counted and closed at once, so nothing is ever served.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0) {
                    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0) {
                        ++count_;
                        ::close(client);
                    }
                }
            }
        });
    }
    // stop_ is set before the join and the socket closed only after it, so the thread never polls
    // a closed descriptor; after a failed bind no thread exists and joinable() is false.
    ~ConnectionCounter() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ConnectionCounter(const ConnectionCounter&) = delete;
    ConnectionCounter& operator=(const ConnectionCounter&) = delete;

    bool listening() const { return fd_ >= 0; }
    int port() const { return port_; }
    int count() const { return count_; }

    // Proves the counter counts: one connection of our own.
    bool selfTest() {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(c);
        // The count is raised on the accept thread, so this waits up to 100 × 10 ms = 1 s for it
        // to appear.
        for (int i = 0; i < 100 && count_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Exactly one connection must have been seen; count_ is then reset so later counts hold
        // only the converter's connections.
        const bool counted = count_ == 1;
        count_ = 0;
        return ok && counted;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    // stop_ and count_ are shared between the test thread and the accept thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::thread thread_;
};

// Each test gets a fresh work folder; work is declared before out and tmp, so it exists when their
// initializers call mkdir.
class HostileDecks : public ::testing::Test {
  protected:
    TempFolder work;
    QString out = work.mkdir(u"out"_s);
    QString tmp = work.mkdir(u"tmp"_s);

    // One job, the given mode, and "--" before the files so dashed names stay paths;
    // std::map::insert never overwrites, so extra cannot replace the backend or TMPDIR. Every run
    // must leave no process with this TMPDIR and an empty tmp.
    ProgramRun convert(const QStringList& files, const std::map<QString, QString>& extra = {},
                       const QString& mode = u"each"_s) {
        std::map<QString, QString> env = {{u"DW_OFFICE_BACKEND"_s, u"libreoffice"_s},
                                          {u"TMPDIR"_s, tmp}};
        env.insert(extra.begin(), extra.end());
        QStringList arguments = {u"--quiet"_s, u"-j"_s, u"1"_s, u"-m"_s,
                                 mode,         u"-o"_s, out,    u"--"_s};
        arguments << files;
        const ProgramRun r = runCli(arguments, work.path(), env);
        EXPECT_FALSE(r.crashed);
        EXPECT_TRUE(processesWithEnvironmentEntry(u"TMPDIR"_s, tmp).isEmpty());
        EXPECT_TRUE(entriesBelow(tmp).isEmpty()) << entriesBelow(tmp).join(u", "_s).toStdString();
        return r;
    }
};

// The deck must still convert, with slide 1 decoding as a JPEG, while no file appears at the
// marker path handed over in DW_MACRO_MARKER.
TEST_F(HostileDecks, AnAutoRunMacroNeverRuns) {
    const QString marker = work.file(u"the-macro-ran"_s);
    for (const QString& deck : {u"macro.fodp"_s, u"macro.odp"_s}) {
        SCOPED_TRACE(deck.toStdString());
        const ProgramRun r =
            convert({kFixtures + QLatin1Char('/') + deck}, {{u"DW_MACRO_MARKER"_s, marker}});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(decodeJpeg(out + u"/macro_Slide1.jpg"_s).isNull());
        EXPECT_FALSE(QFileInfo::exists(marker)) << "the deck's macro ran";
    }
}

// The free port is checked with selfTest first, so a zero count afterwards means no fetch rather
// than a listener that cannot count.
TEST_F(HostileDecks, PicturesLinkedFromTheNetworkAreNeverFetched) {
    // The committed decks link the fixed port; a flat deck is also written for a free port.
    ConnectionCounter fixed(kLinkPort);
    ConnectionCounter free(0);
    ASSERT_TRUE(free.listening());
    ASSERT_TRUE(free.selfTest());

    QFile source(kFixtures + u"/linked.fodp"_s);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    const QByteArray fixedAddress = "127.0.0.1:" + QByteArray::number(kLinkPort);
    const QByteArray freeAddress = "127.0.0.1:" + QByteArray::number(free.port());
    text.replace(fixedAddress, freeAddress);
    const QString flat = work.write(u"linked-free-port.fodp"_s, text);
    const ProgramRun own = convert({flat});
    EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
    EXPECT_EQ(free.count(), 0) << "connections to 127.0.0.1:" << free.port();

    // With the port held elsewhere, a zero count would prove nothing, so the committed forms are
    // skipped; the free-port check above has already run by then.
    if (!fixed.listening() || !fixed.selfTest()) {
        GTEST_SKIP() << "port " << kLinkPort << " is taken: the .odp and .pptx forms not tried";
    }
    for (const QString& deck : {u"linked.odp"_s, u"linked.pptx"_s, u"linked.fodp"_s}) {
        SCOPED_TRACE(deck.toStdString());
        // Taken once per deck, so the difference covers both the "each" and the "all" run.
        const int before = fixed.count();
        for (const QString& mode : {u"each"_s, u"all"_s}) {
            const ProgramRun r = convert({kFixtures + QLatin1Char('/') + deck}, {}, mode);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
        EXPECT_EQ(fixed.count() - before, 0) << "connections to 127.0.0.1:" << kLinkPort;
    }
}

// A flat deck whose one shape is filled, through a style, with the picture at url.
QByteArray deckFilledFrom(const QString& url) {
    // The url is placed between the two literal halves as UTF-8, inside the fill image's
    // xlink:href.
    return QByteArrayLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <draw:fill-image draw:name="Secret" xlink:href=")") +
           url.toUtf8() +
           QByteArrayLiteral(R"(" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>
  <style:style style:name="secret" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="bitmap" draw:fill-image-name="Secret" style:repeat="stretch"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:background-size="full" draw:fill="solid" draw:fill-color="#ffffff"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Deck" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="Slide 1" draw:style-name="dp1" draw:master-page-name="Deck">
   <draw:rect draw:style-name="secret" svg:x="4cm" svg:y="3cm" svg:width="20cm" svg:height="10cm"/>
  </draw:page>
 </office:presentation></office:body>
</office:document>
)");
}

// The jail and mounts both off serve as the baseline: if even then the picture is not drawn, the
// other two runs could not tell anything and the test is skipped.
TEST_F(HostileDecks, APictureLinkedFromTheUsersFilesIsNeverDrawnEvenWithoutLandlock) {
    // A picture of the user's, which a deck's style names by its file URL.
    QImage secret(64, 64, QImage::Format_RGB32);
    secret.fill(qRgb(0xe0, 0x10, 0x10));
    const QString picture = work.file(u"home/secret.png"_s);
    QDir().mkpath(work.file(u"home"_s));
    ASSERT_TRUE(secret.save(picture));
    const QString deck =
        work.write(u"filled.fodp"_s, deckFilledFrom(QUrl::fromLocalFile(picture).toString()));
    const auto drawn = [&](const std::map<QString, QString>& env) {
        const ProgramRun r = convert({deck}, env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image = decodeJpeg(out + u"/filled_Slide1.jpg"_s);
        // Removed so the next call of drawn never decodes an earlier run's picture.
        QFile::remove(out + u"/filled_Slide1.jpg"_s);
        if (image.isNull())
            return false;
        // The shape spans 4–24 cm of the 28 cm width and 3–13 cm of the 15.75 cm height, so the
        // slide centre (14 cm, 7.9 cm) lies inside it; the loose thresholds around 0xe0, 0x10,
        // 0x10 allow for JPEG loss.
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        return qRed(centre) > 0xb0 && qGreen(centre) < 0x50 && qBlue(centre) < 0x50;
    };
    const bool open = drawn({{u"DW_OFFICE_JAIL"_s, u"off"_s}, {u"DW_OFFICE_MOUNTS"_s, u"off"_s}});
    if (!open) {
        GTEST_SKIP() << "this LibreOffice does not draw such a picture even without the jail";
    }
    // The empty map leaves both DW_OFFICE_JAIL and DW_OFFICE_MOUNTS at their defaults; the next
    // call turns off only the jail.
    EXPECT_FALSE(drawn({})) << "drawn by a jailed helper";
    EXPECT_FALSE(drawn({{u"DW_OFFICE_JAIL"_s, u"off"_s}})) << "drawn with Landlock off";
}

TEST_F(HostileDecks, AMissingLinkedPictureIsLookedForBesideTheDeck) {
    // The placeholder drawn for a missing linked picture names where it was looked for. That
    // must be beside the user's deck: the helper's private folder has a new random name in
    // every run, which would change the picture from run to run and show our folder to anyone
    // who sees the slide.
    for (const QString& deck :
         {u"missing-link.pptx"_s, u"missing-link.odp"_s, u"missing-link.fodp"_s}) {
        SCOPED_TRACE(deck.toStdString());
        QFile fixture(kFixtures + QLatin1Char('/') + deck);
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        // Writes the same fixture bytes into the given subfolder of work, converts it and deletes
        // the picture after decoding, so each call returns its own rendering.
        const auto render = [&](const QString& folder) {
            const ProgramRun r = convert({work.write(folder + QLatin1Char('/') + deck, bytes)});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QString picture = out + u"/missing-link_Slide1.jpg"_s;
            const QImage image = decodeJpeg(picture);
            QFile::remove(picture);
            return image;
        };
        const QImage first = render(u"here"_s);
        ASSERT_FALSE(first.isNull());
        // Two runs from one folder must match pixel for pixel; a random helper folder in the
        // placeholder's text would make them differ.
        EXPECT_EQ(render(u"here"_s), first) << "the placeholder names a folder of the helper's";
        // Moving the deck to another folder must change the picture, showing that the placeholder
        // names the deck's own folder.
        EXPECT_NE(render(u"tree"_s), first) << "the placeholder does not name the deck's folder";
    }
}

// The 240-character name gives a 245-character file and slide pictures of 251 characters, under
// the 255-byte limit.
TEST_F(HostileDecks, HostileNamesReachLibreOfficeIntact) {
    // The names that stress a file URL and LibreOffice's own name handling.
    const QStringList names = {
        u"with space"_s,          u"-o"_s,
        u"say \"cheese\" it's"_s, u"line\nbreak"_s,
        u"%20 percent %2F"_s,     u"hash#frag?q=1"_s,
        u"back\\slash"_s,         u"Ελληνικά русский"_s,
        u"日本語 עברית"_s,        u"e\u0301 🎉"_s,
        QString(240, u'a'),
    };
    QFile fixture(QStringLiteral(DW_SOURCE_DIR "/tests/fixtures/deck-4x3.pptx"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    QStringList files;
    for (const QString& name : names) {
        files << work.write(u"decks/"_s + name + u".pptx"_s, bytes);
    }
    // All decks go through one run; the "--" added by convert keeps "-o.pptx" a file.
    const ProgramRun r = convert(files);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList expected;
    for (const QString& name : names) {
        // Two pictures are expected for each name, one per slide of deck-4x3.pptx.
        expected << name + u"_Slide1.jpg"_s << name + u"_Slide2.jpg"_s;
    }
    expected.sort();
    EXPECT_EQ(entriesBelow(out), expected);
}

}  // namespace
}  // namespace dw::test
