#include "helpers/LibreOfficeVersion.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace dw {

namespace {

// The first value that is not empty of a <prop oor:name="NAME"><value>...</value></prop> in an
// .xcd file (the schema comes first, with an empty value).
QString propertyValue(const QString& file, const QString& name) {
    QFile xcd(file);
    if (!xcd.open(QIODevice::ReadOnly)) {
        return {};
    }
    QXmlStreamReader xml(&xcd);
    bool inProperty = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("prop")) {
            inProperty = xml.attributes().value(QLatin1String("oor:name")) == name;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("prop")) {
            inProperty = false;
        } else if (inProperty && xml.isStartElement() && xml.name() == QLatin1String("value")) {
            const QString value = xml.readElementText().trimmed();
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    return {};
}

}  // namespace

QString libreOfficeVersion(const QString& programFolder) {
    // Debian keeps the file under share/.registry and links share/registry to /etc.
    const QDir share(QDir(programFolder).filePath(QStringLiteral("../share")));
    for (const QString& folder : {QStringLiteral("registry"), QStringLiteral(".registry")}) {
        const QString version = propertyValue(share.filePath(folder + QStringLiteral("/main.xcd")),
                                              QStringLiteral("ooSetupVersionAboutBox"));
        if (!version.isEmpty()) {
            return version;
        }
    }
    return {};
}

}  // namespace dw
