// The in-process row of the side-by-side comparison: one process that loads LibreOfficeKit once
// and, for each deck, renders every slide the way the helper does (the same render path, chosen
// the same way) and encodes it as JPG in the same thread, with nothing around it (no helper
// process, no protocol, no pool, no engine). A floor for one thread; dapplewick-cli -j 1 goes
// below it by encoding while its helper draws the next slide.
//   dw_lok_floor OUT_DIR DECK...
#include <cstdio>
#include <filesystem>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "SlideRows.h"
#include "office/LibreOfficeBackend.h"
#include "pictures/SaveAsJPG.h"
#include "report/Failure.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dw_lok_floor OUT_DIR DECK...\n");
        return 2;
    }
    QTemporaryDir profile;
    dw::office::LibreOfficeBackend office(dw::office::LibreOfficeBackend::findProgramFolder(),
                                          profile.path().toStdString());
    long slides = 0;
    for (int i = 2; i < argc; ++i) {
        const QFileInfo deck(QString::fromLocal8Bit(argv[i]));
        try {
            const std::string path = deck.absoluteFilePath().toStdString();
            office.open(path, path);
            const std::int64_t count = office.count();
            for (std::int64_t n = 1; n <= count; ++n) {
                const dw::office::RenderedSlide slide = office.render(n, office.extent(n));
                const auto* bytes = reinterpret_cast<const uchar*>(slide.bytes.data());
                const int width = static_cast<int>(slide.width);
                const int height = static_cast<int>(slide.height);
                QImage picture;
                if (slide.format == dw::office::ImageFormat::BgrRows) {
                    picture = dw::bench::bgrRowsImage(slide);
                } else if (slide.format == dw::office::ImageFormat::Bgra) {
                    picture = QImage(bytes, width, height, QImage::Format_RGB32);
                } else {
                    picture = QImage::fromData(bytes, static_cast<int>(slide.bytes.size()));
                }
                dw::savePictureAsJPG(picture,
                                     QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') +
                                         deck.completeBaseName() +
                                         QStringLiteral("_Slide%1.jpg").arg(n),
                                     85);
                ++slides;
            }
            office.close();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            office.close();
        }
    }
    std::printf("%ld slides\n", slides);
    std::fflush(stdout);
    profile.remove();
    std::_Exit(0);  // as the helper does: LibreOffice's own shutdown adds nothing here
}
