/*
 * Sets environment variables and Qt's test mode for the test process; TestMain calls it before
 * building QGuiApplication so the platform choice takes effect.
 */
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>

namespace dw::test {

void prepareTestEnvironment() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray home = DW_TEST_HOME;
    // The configuration folder is made before HOME and XDG_CONFIG_HOME point at it.
    QDir().mkpath(QString::fromLocal8Bit(home + "/.config"));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    // A value the caller has already set wins over the build's default.
    if (qEnvironmentVariableIsEmpty("DW_TEST_FIXTURES")) {
        qputenv("DW_TEST_FIXTURES", DW_TEST_FIXTURES_DIR);
    }
    if (qEnvironmentVariableIsEmpty("DW_BIN_DIR")) {
        qputenv("DW_BIN_DIR", DW_TEST_BIN_DIR);
    }
    QStandardPaths::setTestModeEnabled(true);
}

}  // namespace dw::test
