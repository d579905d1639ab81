// The LibreOffice helper in its jail while it renders: what the kernel here offers is in
// force, as the helper reports it and as the kernel shows it in /proc/<pid>/status (no
// capability, root's included), and it renders a deck from a folder it could not open itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>

#include <QFile>

#include "helpers/HelperPresentationApp.h"
#include "helpers/OfficeAppFactory.h"

namespace dw {
namespace {

using namespace Qt::StringLiterals;

TEST(LibreOfficeJailTest, AHelperRendersWithItsProtectionsInForce) {
    OfficeOptions options;
    options.backend = kLibreOfficeBackend;
    options.helperMemoryMB = 3000;
    OfficeAppFactory factory(options);
    auto app = factory.create(kPresentationClassName);
    auto& helper = dynamic_cast<HelperPresentationApp&>(*app);
    const QList<std::pair<QString, QString>> reported = helper.helperFacts();
    const std::map<QString, QString> facts(reported.begin(), reported.end());

    // The fixtures are in no folder the jail lets the helper read: the deck comes handed over.
    app->open(QStringLiteral(DW_FIXTURES_DIR "/deck-4x3.pptx"));
    EXPECT_EQ(app->exportSlide(2).size(), QSize(960, 720));
    QFile status(u"/proc/%1/status"_s.arg(helper.helperPid()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(status.readAll());

    EXPECT_EQ(facts.at(u"no-new-privileges"_s), u"yes"_s);
    EXPECT_TRUE(text.contains(u"\nNoNewPrivs:\t1\n"_s)) << text.toStdString();
    EXPECT_EQ(facts.at(u"memory"_s), u"3000 MB"_s);
    const auto inForceOrWhyNot = [&](const QString& key, const QString& inForce) {
        const QString value = facts.at(key);
        EXPECT_TRUE(value.startsWith(inForce) || value.startsWith(u"not available, because "_s))
            << key.toStdString() << ": " << value.toStdString();
        if (!value.startsWith(inForce))
            std::printf("note: %s %s\n", qPrintable(key), qPrintable(value));
        return value.startsWith(inForce);
    };
    const bool ownNamespace = inForceOrWhyNot(u"network"_s, u"own namespace"_s);
    // No capability, root's or the namespace's; the bounding set goes where it may be changed.
    EXPECT_EQ(facts.at(u"capabilities"_s), u"none"_s);
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
        EXPECT_TRUE(text.contains(u"\n%1:\t0000000000000000\n"_s.arg(QLatin1String(set))))
            << set << " in " << text.toStdString();
    }
    if (ownNamespace || geteuid() == 0) {
        EXPECT_TRUE(text.contains(u"\nCapBnd:\t0000000000000000\n"_s)) << text.toStdString();
    }
    inForceOrWhyNot(u"filesystem"_s, u"landlock ABI "_s);
    if (inForceOrWhyNot(u"syscalls"_s, u"seccomp filter"_s)) {
        EXPECT_TRUE(text.contains(u"\nSeccomp:\t2\n"_s)) << text.toStdString();
    }
    app->quit();
}

}  // namespace
}  // namespace dw
